// l2l3::CAnalyzerPortResults ("AnalyzerPortResults"): what a port's analyzer has received in all, the
// port's child: total frames and the frame rate (frames per second).
#pragma once

#include <framework/CResult.h>

#include <cstdint>

namespace zel::l2l3 {

class CAnalyzerPortResults : public framework::CResult {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0402F000;
    // A port's analyzer results, a default child.
    static constexpr framework::RelationId RELATION_PORT_ANALYZER_RESULTS = 0x0402F001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    // The port's analyzer results; null for none.
    static CAnalyzerPortResults* OfPort(const framework::CScriptable& port);

    std::uint64_t GetTotalFrameCount() const { return m_totalFrameCount; }
    void SetTotalFrameCount(std::uint64_t count) { m_totalFrameCount = count; }
    std::uint64_t GetTotalFrameRate() const { return m_totalFrameRate; }
    void SetTotalFrameRate(std::uint64_t rate) { m_totalFrameRate = rate; }

protected:
    CAnalyzerPortResults() = default;

private:
    static framework::CScriptable* Create();

    std::uint64_t m_totalFrameCount = 0;
    std::uint64_t m_totalFrameRate = 0;
};

}  // namespace zel::l2l3
