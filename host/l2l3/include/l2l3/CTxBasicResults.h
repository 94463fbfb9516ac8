// l2l3::CTxBasicResults ("TxBasicResults"): the frames a stream sent, with the stream block's index (its block id).
#pragma once

#include <framework/CResult.h>

#include <cstdint>

namespace zel::l2l3 {

class CTxBasicResults : public framework::CResult {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04026000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint32_t GetBlockId() const { return m_blockId; }
    void SetBlockId(std::uint32_t id) { m_blockId = id; }
    std::uint64_t GetFrameCount() const { return m_frameCount; }
    void SetFrameCount(std::uint64_t count) { m_frameCount = count; }

protected:
    CTxBasicResults() = default;

private:
    std::uint32_t m_blockId = 0;
    std::uint64_t m_frameCount = 0;
};

}  // namespace zel::l2l3
