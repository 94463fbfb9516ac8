/*
 * Strict number parsing and dotted-quad conversion for the address types. ParseDottedQuad cuts its
 * text at the points and hands each field to ParseDecimal; both write their output only on
 * success.
 */
#include "TextParsing.h"

namespace zel::common::detail {

bool ParseDecimal(std::string_view text, std::uint32_t max, std::uint32_t& out) noexcept {
    // Ten digits cover any 32-bit number, and even 9999999999 fits the 64-bit value, so it can't
    // wrap before the comparison with max.
    if (text.empty() || text.size() > 10) return false;
    if (text.size() > 1 && text[0] == '0') return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > max) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseDottedQuad(std::string_view text, std::array<std::uint8_t, 4>& out) noexcept {
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t dot = text.find('.');
        const bool last = i == 3;
        // Only the fourth field may lack a point after it, and it must: "1.2.3" fails at i = 2,
        // "1.2.3.4.5" at i = 3.
        if (last != (dot == std::string_view::npos)) return false;
        const std::string_view field = last ? text : text.substr(0, dot);
        std::uint32_t value = 0;
        if (field.size() > 3 || !ParseDecimal(field, 255, value)) return false;
        bytes[i] = static_cast<std::uint8_t>(value);
        if (!last) text.remove_prefix(dot + 1);
    }
    out = bytes;
    return true;
}

std::string FormatDottedQuad(const std::uint8_t* bytes) {
    std::string text;
    text.reserve(15);
    for (std::size_t i = 0; i < 4; ++i) {
        if (i != 0) text += '.';
        text += std::to_string(bytes[i]);
    }
    return text;
}

}  // namespace zel::common::detail
