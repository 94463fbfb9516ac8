// A log call that names its level once and takes the text as a list of parts: Log(logger, LOG_WARN,
// "Bad port ", port). The call site's file and line come with the level; the text is built only when
// the logger exists and has the level enabled (LogLine).
#pragma once

#include "Logging.h"

#include <common/CMacAddress.h>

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

// A part whose text a stream would write as it is: a literal, a string, a MAC address.
template <typename Part>
constexpr bool kPlainText = (std::is_array_v<Part> && std::is_same_v<std::remove_extent_t<Part>, char>) ||
                            std::is_same_v<Part, std::string> || std::is_same_v<Part, std::string_view> ||
                            std::is_same_v<Part, common::CMacAddress>;

inline void AppendPlain(std::string& text, std::string_view part) { text.append(part); }
inline void AppendPlain(std::string& text, const common::CMacAddress& mac) { mac.AppendTo(text); }

// A line of plain text parts is put together in a string: a stream's machinery costs more than the line.
template <typename... Parts>
void Log(framework::BLLLogger* logger, const LogAt& at, const Parts&... parts) {
    if constexpr ((kPlainText<Parts> && ...))
        WriteLine<std::string>(logger, at.level, at.file, at.line,
                               [&](std::string& text) { (AppendPlain(text, parts), ...); });
    else
        LogLine(logger, at.level, at.file, at.line, [&](std::ostream& text) { (text << ... << parts); });
}

// A component's log call on one named logger: constexpr LogTo<kDevLog> Dev; then Dev(LOG_WARN, "x ", n).
template <LoggerName Name>
struct LogTo {
    static framework::BLLLogger* Logger() { return NamedLogger<Name>(); }
    template <typename... Parts>
    void operator()(const LogAt& at, const Parts&... parts) const {
        Log(Logger(), at, parts...);
    }
};

// The same line on the developer logger, then on the user logger.
template <LoggerName DevName, LoggerName UserName>
struct LogToBoth {
    template <typename... Parts>
    void operator()(const LogAt& at, const Parts&... parts) const {
        LogTo<DevName>{}(at, parts...);
        LogTo<UserName>{}(at, parts...);
    }
};

}  // namespace zel::arp
