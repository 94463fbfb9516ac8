// A token bucket of packets: ratePps tokens a second, at most maxBurst whole tokens held, full at the
// start. Kept in thousandths of a token; the fraction of a token above a full bucket is kept too, so that
// sending on whole milliseconds keeps the average rate exact (300 pps: 0, 4, 7, 10 ms).
#pragma once

#include <cstdint>
#include <optional>

namespace zel::chassis {

class CRateLimiter {
public:
    // ratePps 0 sends without limit; maxBurst 0 counts as 1.
    void Configure(std::uint32_t ratePps, std::uint32_t maxBurst, std::uint64_t nowMs) noexcept;
    // Takes one token if one is there at nowMs.
    bool TryTake(std::uint64_t nowMs) noexcept;
    // When the next token is there, nowMs or later.
    std::uint64_t NextTokenMs(std::uint64_t nowMs) const noexcept;

private:
    void Refill(std::uint64_t nowMs) noexcept;
    std::uint64_t Capacity() const noexcept { return std::uint64_t{m_maxBurst} * 1000; }
    std::uint64_t RefillLimit() const noexcept { return Capacity() + 999; }

    std::uint32_t m_ratePps = 0;
    std::uint32_t m_maxBurst = 1;
    std::uint64_t m_milliTokens = 1000;
    std::uint64_t m_lastMs = 0;
};

}  // namespace zel::chassis
