/*
 * Converts between text and property values: numbers, booleans and space-separated lists whose
 * elements may stand in braces. The parsers take the whole text or return nullopt, so trailing
 * characters are refused rather than ignored.
 */
#include <framework/ValueText.h>

#include <cctype>
#include <charconv>

#include "TextCompare.h"

namespace zel::framework::valuetext {
namespace {

bool NeedsBraces(const std::string& element) {
    if (element.empty()) return true;
    for (const char c : element)
        if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}') return true;
    return false;
}

// The cast matters because isspace is undefined for negative values, which a signed char can hold.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    int base = 10;
    // A bare "0x" is too short for a prefix, so it is read as decimal and refused at the "x";
    // "0x1F" gives 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Decimal only, with an optional minus sign; "0x10" stops at the "x" and is refused.
std::optional<std::int64_t> ParseSigned(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(std::string_view text) {
    if (EqualsNoCase(text, "true") || text == "1") return true;
    if (EqualsNoCase(text, "false") || text == "0") return false;
    return std::nullopt;
}

std::string JoinList(const std::vector<std::string>& elements) {
    std::string text;
    for (const std::string& element : elements) {
        // An empty element is written as "{}", so the text is empty only before the first element
        // and no separator is lost.
        if (!text.empty()) text += ' ';
        text += NeedsBraces(element) ? "{" + element + "}" : element;
    }
    return text;
}

// Blank text gives an empty list, not nullopt. "a {b c} {}" gives "a", "b c" and an empty element.
std::optional<std::vector<std::string>> SplitList(std::string_view text) {
    std::vector<std::string> elements;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && IsSpace(text[at])) ++at;
        if (at == text.size()) return elements;
        if (text[at] == '{') {
            // The first closing brace ends the element; braces do not nest.
            const std::size_t close = text.find('}', at + 1);
            if (close == std::string_view::npos) return std::nullopt;
            elements.emplace_back(text.substr(at + 1, close - at - 1));
            at = close + 1;
            // An element must end at a space or the end of the text, so "{a}b" is refused.
            if (at < text.size() && !IsSpace(text[at])) return std::nullopt;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !IsSpace(text[end])) ++end;
        const std::string_view element = text.substr(at, end - at);
        // Braces count only around a whole element, so "a{b" is refused.
        if (element.find_first_of("{}") != std::string_view::npos) return std::nullopt;
        elements.emplace_back(element);
        at = end;
    }
}

}  // namespace zel::framework::valuetext
