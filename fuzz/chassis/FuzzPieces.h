// Splits one fuzz input into the frames or messages it carries, so that one run can drive a sequence:
// pieces are separated by PIECE_SEPARATOR (which the targets' dictionaries hold). An input longer than
// its target's cap is skipped whole, so that no run spends its time on more than a conversation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zel::fuzz {

inline constexpr std::string_view PIECE_SEPARATOR = "|~|~";
// A few frames of the largest size.
inline constexpr std::size_t MAX_FRAMES_INPUT = 4096;
// A learning conversation of the plug-in's (its interface stacks spell out every member name).
inline constexpr std::size_t MAX_REQUESTS_INPUT = 16384;

inline std::vector<std::span<const std::uint8_t>> Pieces(const std::uint8_t* data, std::size_t size,
                                                         std::size_t maxSize) {
    std::vector<std::span<const std::uint8_t>> pieces;
    if (size > maxSize) {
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
