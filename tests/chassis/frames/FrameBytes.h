// Hex text <-> bytes for the frame tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel::chassis::test {

// A last odd digit is dropped: "abc" gives the single byte 0xab. Empty text gives no bytes.
inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Writes lower case, high half first, so expected hex must be lower case too: 0xA0 becomes "a0".
inline std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : bytes) {
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 0x0F];
    }
    return hex;
}

}  // namespace zel::chassis::test
