// The text form of property values on the scripting path.
//
// Numbers are decimal (a "0x" prefix reads as hexadecimal), flags "true"/"false" (also "1"/"0", any
// case), texts are themselves, and value types with CopyFromString/ToString (addresses, locations) use
// those. A collection is a list of element texts separated by spaces; an element that is empty or holds
// a space is written in braces ("{a b}"), as the scripting path's lists are; an element cannot hold a brace.
#pragma once

#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zel::framework::valuetext {

std::optional<std::uint64_t> ParseUnsigned(std::string_view text);
std::optional<std::int64_t> ParseSigned(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);

std::string JoinList(const std::vector<std::string>& elements);
// Null when the braces do not balance.
std::optional<std::vector<std::string>> SplitList(std::string_view text);

template <typename T>
std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(+value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        std::ostringstream text;
        text << value;
        return text.str();
    } else {
        return value.ToString();
    }
}

// The value of text, or nothing when text is not a value of T.
template <typename T>
std::optional<T> FromText(const std::string& text) {
    if constexpr (std::is_same_v<T, std::string>) {
        return text;
    } else if constexpr (std::is_same_v<T, bool>) {
        return ParseBool(text);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        const auto value = ParseUnsigned(text);
        if (!value || *value > std::numeric_limits<T>::max()) return std::nullopt;
        return static_cast<T>(*value);
    } else if constexpr (std::is_integral_v<T>) {
        const auto value = ParseSigned(text);
        if (!value || *value < std::int64_t{std::numeric_limits<T>::min()} ||
            *value > std::int64_t{std::numeric_limits<T>::max()})
            return std::nullopt;
        return static_cast<T>(*value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        std::istringstream in(text);
        T value{};
        if (!(in >> value) || !(in >> std::ws).eof()) return std::nullopt;
        return value;
    } else {
        T value{};
        try {
            value.CopyFromString(text);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return value;
    }
}

}  // namespace zel::framework::valuetext
