// One port's traffic analyzer: it counts the frames the port receives per stream, by the signature the
// sending port's generator ended them with, and those that carry none. Not thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <span>

namespace zel::chassis {

class CTrafficAnalyzer {
public:
    void Receive(std::span<const std::uint8_t> frame);

    std::uint64_t Received(std::uint32_t streamId) const;
    // Per stream id, the streams received from at least once.
    const std::map<std::uint32_t, std::uint64_t>& ReceivedPerStream() const noexcept { return m_perStream; }
    std::uint64_t ReceivedWithoutSignature() const noexcept { return m_withoutSignature; }
    std::uint64_t ReceivedTotal() const noexcept { return m_total; }
    void Clear();

private:
    std::map<std::uint32_t, std::uint64_t> m_perStream;
    std::uint64_t m_withoutSignature = 0;
    std::uint64_t m_total = 0;
};

}  // namespace zel::chassis
