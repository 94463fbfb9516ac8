// The host's resource formatter: a string resource with numbered placeholders and the arguments for them.
//
// Each argument streamed in is written through a fresh string stream and, when shorter than the width,
// right-aligned in it with the fill character (a width of 0 or less never pads). Streaming the formatter
// into a std::ostream writes the resource text with "{1}" replaced by the first argument, "{2}" by the
// second, and so on, in one pass: an argument's own text is not searched for placeholders, an argument
// with no placeholder shows nowhere, and a placeholder with no argument ("{0}", "{7}" of six) stays as
// written. A resource id with no text writes "<missing resource 0x...>" instead, so a log line never
// throws. A null character pointer is taken as the empty text.
#pragma once

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace zel::framework {

class ResourceFormatter {
public:
    explicit ResourceFormatter(std::uint64_t id) : m_id(id) {}

    std::uint64_t GetId() const { return m_id; }
    int GetWidth() const { return m_width; }
    char GetFill() const { return m_fill; }
    ResourceFormatter& SetWidth(int width) { m_width = width; return *this; }
    ResourceFormatter& SetFill(char fill) { m_fill = fill; return *this; }

    template <typename T>
        requires requires(std::ostream& os, const T& value) { os << value; }
    ResourceFormatter& operator<<(const T& argument) {
        std::ostringstream text;
        if constexpr (std::is_convertible_v<const T&, const char*>) {
            const char* chars = argument;
            text << (chars ? chars : "");
        } else {
            text << argument;
        }
        AddArgument(text.str());
        return *this;
    }

    const std::vector<std::string>& GetArguments() const { return m_arguments; }

    // The resource text with its placeholders replaced.
    std::string ToString() const;

    friend std::ostream& operator<<(std::ostream& stream, const ResourceFormatter& formatter) {
        return stream << formatter.ToString();
    }

private:
    void AddArgument(std::string text);
    std::string Substitute(const std::string& pattern) const;

    std::uint64_t m_id;
    int m_width = 0;
    char m_fill = ' ';
    std::vector<std::string> m_arguments;
};

}  // namespace zel::framework
