/*
 * Advances a clock set by hand; a target already past leaves it unchanged.
 */
#include <framework/CVirtualClock.h>

#include <algorithm>

namespace zel::framework {

void CVirtualClock::AdvanceTo(std::uint64_t ms) { m_nowMs = std::max(m_nowMs, ms); }

}  // namespace zel::framework
