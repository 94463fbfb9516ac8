/*
 * Fills numbered placeholders in a string resource with arguments collected beforehand.
 * AddArgument pads and stores each text, and ToString looks up the pattern and substitutes; a
 * missing resource yields a visible marker text instead of an error.
 */
#include <framework/ResourceFormatter.h>

#include <framework/CResourceManager.h>

#include <charconv>
#include <cstddef>
#include <optional>

namespace zel::framework {
namespace {

struct Placeholder {
    std::size_t number;  // 1 for "{1}"
    std::size_t end;     // one past the closing brace
};

// The placeholder whose opening brace is at `open`, if the braces hold a plain decimal number.
std::optional<Placeholder> ParsePlaceholder(const std::string& pattern, std::size_t open) {
    const std::size_t close = pattern.find('}', open + 1);
    if (close == std::string::npos) return std::nullopt;
    const char* first = pattern.data() + open + 1;
    const char* last = pattern.data() + close;
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // Refuses "{}", "{1a}", "{-1}" and numbers too large for size_t; the whole text between the
    // braces must be digits.
    if (first == last || error != std::errc() || end != last) return std::nullopt;
    return Placeholder{number, close + 1};
}

}  // namespace

void ResourceFormatter::AddArgument(std::string text) {
    const auto length = static_cast<std::ptrdiff_t>(text.size());
    // Pads on the left: width 5 turns "42" into three fill characters and "42". The signed
    // comparison makes a zero or negative width add nothing, and longer text is not cut.
    if (length < m_width) text.insert(0, static_cast<std::size_t>(m_width - length), m_fill);
    m_arguments.push_back(std::move(text));
}

std::string ResourceFormatter::ToString() const {
    const std::string* pattern = CResourceManager::Instance().FindStringResource(m_id);
    if (!pattern) return "<missing resource " + CResourceManager::FormatId(m_id) + ">";
    return Substitute(*pattern);
}

std::string ResourceFormatter::Substitute(const std::string& pattern) const {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t open = pattern.find('{'); open != std::string::npos; open = pattern.find('{', pos)) {
        out.append(pattern, pos, open - pos);
        const auto placeholder = ParsePlaceholder(pattern, open);
        if (placeholder && placeholder->number >= 1 && placeholder->number <= m_arguments.size()) {
            // The search resumes behind the placeholder, so braces inside an argument are not
            // expanded.
            out += m_arguments[placeholder->number - 1];
            pos = placeholder->end;
        } else {
            // Only the brace is copied, so a placeholder right behind it still counts: "{{1}" with
            // argument "x" gives "{x". A number without an argument, such as "{0}", stays in the
            // text.
            out += '{';
            pos = open + 1;
        }
    }
    out.append(pattern, pos);
    return out;
}

}  // namespace zel::framework
