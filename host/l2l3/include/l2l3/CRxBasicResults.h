// l2l3::CRxBasicResults ("RxBasicResults"): the frames a stream received.
#pragma once

#include <framework/CResult.h>

#include <cstdint>

namespace zel::l2l3 {

class CRxBasicResults : public framework::CResult {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04027000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint64_t GetFrameCount() const { return m_frameCount; }
    // Overwrites the count, so callers pass the total, not an increment.
    void SetFrameCount(std::uint64_t count) { m_frameCount = count; }

protected:
    // Protected, with no Create declared here; CRxStreamBlockResults derives from this and has
    // one.
    CRxBasicResults() = default;

private:
    // A plain member without a property id, so writes bypass Set.
    std::uint64_t m_frameCount = 0;
};

}  // namespace zel::l2l3
