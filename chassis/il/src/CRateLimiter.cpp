/*
 * Grants sends from a token bucket counted in thousandths of a token, so that packets per second
 * times elapsed milliseconds adds up in whole numbers. TryTake refills by the clock and spends
 * 1000 per grant, and NextTokenMs does the same sum without changing anything. A rate of 0
 * switches the limit off.
 */
#include "chassis/il/CRateLimiter.h"

#include <algorithm>

namespace zel::chassis {

void CRateLimiter::Configure(std::uint32_t ratePps, std::uint32_t maxBurst, std::uint64_t nowMs) noexcept {
    m_ratePps = ratePps;
    m_maxBurst = std::max<std::uint32_t>(maxBurst, 1);
    m_milliTokens = Capacity();
    m_lastMs = nowMs;
}

void CRateLimiter::Refill(std::uint64_t nowMs) noexcept {
    if (nowMs > m_lastMs) {
        m_milliTokens = std::min(RefillLimit(), m_milliTokens + (nowMs - m_lastMs) * m_ratePps);
        m_lastMs = nowMs;
    }
}

bool CRateLimiter::TryTake(std::uint64_t nowMs) noexcept {
    if (m_ratePps == 0) {
        return true;
    }
    Refill(nowMs);
    if (m_milliTokens < 1000) {
        return false;
    }
    m_milliTokens -= 1000;
    return true;
}

std::uint64_t CRateLimiter::NextTokenMs(std::uint64_t nowMs) const noexcept {
    if (m_ratePps == 0) {
        return nowMs;
    }
    const std::uint64_t elapsed = nowMs > m_lastMs ? nowMs - m_lastMs : 0;
    const std::uint64_t held = std::min(RefillLimit(), m_milliTokens + elapsed * m_ratePps);
    if (held >= 1000) {
        return nowMs;
    }
    // Rounded up, since a wait one millisecond short would still be refused: with 400 held at 7
    // per second, 600 are missing and the wait is 86 ms, as 85 would bring only 595.
    return nowMs + (1000 - held + m_ratePps - 1) / m_ratePps;
}

}  // namespace zel::chassis
