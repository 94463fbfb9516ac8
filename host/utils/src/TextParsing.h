// Helpers shared by the text parsers of zel::common (private to the library).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace zel::common::detail {

// 0..15 for a hex digit of either case, -1 otherwise.
constexpr int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A decimal number without sign or leading zeros ("0" itself allowed) that fits in max.
bool ParseDecimal(std::string_view text, std::uint32_t max, std::uint32_t& out) noexcept;

// Four dotted decimal fields 0..255, without leading zeros.
bool ParseDottedQuad(std::string_view text, std::array<std::uint8_t, 4>& out) noexcept;

// "a.b.c.d".
std::string FormatDottedQuad(const std::uint8_t* bytes);

// A 64-bit mix (splitmix64's finaliser), so that hashes of close addresses spread over the buckets.
constexpr std::uint64_t Mix(std::uint64_t x) noexcept {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// operator>> of every type: one whitespace-delimited word through T::TryParse; failbit on bad text, the
// value then unchanged.
template <typename T>
std::istream& ReadWord(std::istream& is, T& value) {
    std::string word;
    if (!(is >> word)) return is;
    if (std::optional<T> parsed = T::TryParse(word)) {
        value = *parsed;
    } else {
        is.setstate(std::ios_base::failbit);
    }
    return is;
}

}  // namespace zel::common::detail
