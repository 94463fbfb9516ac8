// A log call that names its level once and takes the text as a list of parts: Log(logger, LOG_WARN,
// "Bad port ", port). The call site's file and line come with the level; the text is built only when
// the logger exists and has the level enabled (LogLine).
#pragma once

#include "Logging.h"

#include <common/CMacAddress.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace zel::arp {

// A log call's level and the place it is made at. The builtins (which gcc and clang both have) take
// the caller's file and line where the default arguments are evaluated.
struct LogAt {
    LogAt(int level, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : level(level), file(file), line(line) {}
    int level;
    const char* file;
    int line;
};

template <typename Part, typename... Types>
constexpr bool kOneOf = (std::is_same_v<Part, Types> || ...);

// An integer type a stream writes as decimal digits: not bool, nor a character type (written as a character).
template <typename Part>
constexpr bool kPlainInteger =
    kOneOf<Part, short, unsigned short, int, unsigned, long, unsigned long, long long, unsigned long long>;

// A part whose text is written without a stream, as a stream with plain formatting would write it: a
// literal, a string, a MAC address, a character, an integer.
template <typename Part>
constexpr bool kPlainText = (std::is_array_v<Part> && std::is_same_v<std::remove_extent_t<Part>, char>) ||
                            kOneOf<Part, std::string, std::string_view, common::CMacAddress, char> ||
                            kPlainInteger<Part>;

// A plain part as it is written: text as a view, so that a literal's length is found where it is known.
inline std::string_view PlainPart(std::string_view text) { return text; }
template <typename Part>
    requires(kOneOf<Part, common::CMacAddress, char> || kPlainInteger<Part>)
const Part& PlainPart(const Part& part) {
    return part;
}

// The most characters a plain part's text takes.
inline std::size_t MostChars(std::string_view text) { return text.size(); }
inline std::size_t MostChars(const common::CMacAddress&) { return common::CMacAddress::TEXT_SIZE; }
template <typename Part>
    requires std::is_same_v<Part, char>
std::size_t MostChars(Part) {
    return 1;
}
template <typename Integer>
    requires kPlainInteger<Integer>
std::size_t MostChars(Integer) {
    return std::numeric_limits<Integer>::digits10 + 2;  // a digit more than digits10, and the sign
}

// Writes a plain part's text at out; returns its end.
inline char* WritePlain(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }
inline char* WritePlain(char* out, const common::CMacAddress& mac) { return mac.WriteText(out); }
template <typename Part>
    requires std::is_same_v<Part, char>
char* WritePlain(char* out, Part character) {
    *out = character;
    return out + 1;
}
template <typename Integer>
    requires kPlainInteger<Integer>
char* WritePlain(char* out, Integer value) {
    return std::to_chars(out, out + MostChars(value), value).ptr;
}

// The parts written straight into the line's string: sized once for the longest text they can have,
// then cut to what they took.
template <typename... Parts>
void AppendPlain(std::string& text, const Parts&... parts) {
    const std::size_t start = text.size();
    text.resize(start + (std::size_t{0} + ... + MostChars(parts)));
    char* end = text.data() + start;
    ((end = WritePlain(end, parts)), ...);
    text.resize(static_cast<std::size_t>(end - text.data()));
}

// Out of the caller's way: only an enabled line gets here.
template <typename... Parts>
[[gnu::noinline]] void WritePlainLine(framework::BLLLogger& logger, const LogAt& at, const Parts&... parts) {
    WriteLine<std::string>(logger, at.level, at.file, at.line, [&](std::string& text) { AppendPlain(text, parts...); });
}

// In line at the call, so that a line below the level costs only the check, and a literal's length is
// known there; a line of plain parts is put together in a string, as a stream's machinery costs more
// than the line.
template <typename... Parts>
[[gnu::always_inline]] inline void Log(framework::BLLLogger* logger, const LogAt& at, const Parts&... parts) {
    if (!IsEnabled(logger, at.level)) return;
    if constexpr ((kPlainText<Parts> && ...))
        WritePlainLine(*logger, at, PlainPart(parts)...);
    else
        WriteLine<std::ostringstream>(*logger, at.level, at.file, at.line,
                                      [&](std::ostream& text) { (text << ... << parts); });
}

// A component's log call on one named logger: constexpr LogTo<kDevLog> Dev; then Dev(LOG_WARN, "x ", n).
template <LoggerName Name>
struct LogTo {
    static framework::BLLLogger* Logger() { return NamedLogger<Name>(); }
    template <typename... Parts>
    [[gnu::always_inline]] void operator()(const LogAt& at, const Parts&... parts) const {
        Log(Logger(), at, parts...);
    }
};

// The same line on the developer logger, then on the user logger.
template <LoggerName DevName, LoggerName UserName>
struct LogToBoth {
    template <typename... Parts>
    [[gnu::always_inline]] void operator()(const LogAt& at, const Parts&... parts) const {
        LogTo<DevName>{}(at, parts...);
        LogTo<UserName>{}(at, parts...);
    }
};

}  // namespace zel::arp
