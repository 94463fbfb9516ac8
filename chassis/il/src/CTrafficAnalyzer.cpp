/*
 * Counts received frames by the stream id in their signature. Each frame adds to the total and to
 * either its stream's count or the count without signature, so the total equals the sum of the
 * others.
 */
#include "chassis/il/CTrafficAnalyzer.h"

#include "chassis/il/CStreamSignature.h"

namespace zel::chassis {

void CTrafficAnalyzer::Receive(std::span<const std::uint8_t> frame) {
    ++m_total;
    if (const auto signature = CStreamSignature::ReadFrom(frame)) {
        ++m_perStream[signature->streamId];
    } else {
        ++m_withoutSignature;
    }
}

std::uint64_t CTrafficAnalyzer::Received(std::uint32_t streamId) const {
    const auto found = m_perStream.find(streamId);
    return found == m_perStream.end() ? 0 : found->second;
}

void CTrafficAnalyzer::Clear() {
    m_perStream.clear();
    m_withoutSignature = 0;
    m_total = 0;
}

}  // namespace zel::chassis
