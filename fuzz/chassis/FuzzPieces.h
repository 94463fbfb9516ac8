// Splits one fuzz input into the frames or messages it carries, so that one run can drive a sequence:
// pieces are separated by PIECE_SEPARATOR (which the targets' dictionaries hold), and an input longer
// than MAX_INPUT_SIZE is skipped whole, so that no run spends its time on bytes nobody reads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zel::fuzz {

inline constexpr std::string_view PIECE_SEPARATOR = "|~|~";
// Longer than any frame or request a chassis reads in one go, short enough to keep a run fast.
inline constexpr std::size_t MAX_INPUT_SIZE = 8192;

inline std::vector<std::span<const std::uint8_t>> Pieces(const std::uint8_t* data, std::size_t size) {
    std::vector<std::span<const std::uint8_t>> pieces;
    if (size > MAX_INPUT_SIZE) {
        return pieces;
    }
    const std::uint8_t* end = data + size;
    const auto* separator = reinterpret_cast<const std::uint8_t*>(PIECE_SEPARATOR.data());
    for (const std::uint8_t* at = data;;) {
        const std::uint8_t* next = std::search(at, end, separator, separator + PIECE_SEPARATOR.size());
        pieces.emplace_back(at, static_cast<std::size_t>(next - at));
        if (next == end) {
            return pieces;
        }
        at = next + PIECE_SEPARATOR.size();
    }
}

}  // namespace zel::fuzz
