// The 16-bit settings of a stream block (fixed frame length, burst size): a value they cannot hold is
// the largest they hold, not its low 16 bits, so a 70,000-byte frame does not become a 4,464-byte one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zel::arp {

inline std::uint16_t Saturated16(std::uint64_t value) {
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint16_t>::max()));
}

}  // namespace zel::arp
