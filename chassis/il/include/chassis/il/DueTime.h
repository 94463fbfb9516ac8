// Due times of the simulated port's parts, in virtual milliseconds; an empty one is never due.
#pragma once

#include <cstdint>
#include <optional>

namespace zel::chassis {

inline std::optional<std::uint64_t> Earliest(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return *a < *b ? a : b;
}

}  // namespace zel::chassis
