// Big-endian (network order) reading and writing of fixed-width integers, one byte at a time.
//
// The one pair of helpers that every wire format of the tree uses (the wynrpc codec, the chassis frames):
// fields are written and read one by one, never by casting a packed struct onto a buffer. The pointer
// forms do no bounds checking: the caller has checked that sizeof(T) bytes are there.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace zel::common {

// Writes value into out[0 .. sizeof(T)-1], most significant byte first.
template <std::integral T>
constexpr void write_be(std::uint8_t* out, T value) noexcept {
    using U = std::make_unsigned_t<T>;
    auto bits = static_cast<U>(value);
    for (std::size_t i = sizeof(T); i-- > 0;) {
        out[i] = static_cast<std::uint8_t>(bits & 0xFFu);
        if constexpr (sizeof(T) > 1) {
            bits = static_cast<U>(bits >> 8);
        }
    }
}

// Reads sizeof(T) bytes at in, most significant byte first.
template <std::integral T>
constexpr T read_be(const std::uint8_t* in) noexcept {
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        if constexpr (sizeof(T) > 1) {
            bits = static_cast<U>(bits << 8);
        }
        bits = static_cast<U>(bits | in[i]);
    }
    return static_cast<T>(bits);
}

// Appends value to out in big-endian order.
template <std::integral T>
void append_be(std::vector<std::uint8_t>& out, T value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    write_be(out.data() + at, value);
}

}  // namespace zel::common
