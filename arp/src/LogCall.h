// A log call that names its level once and takes the text as a list of parts: Log(logger, LOG_WARN,
// "Bad port ", port). The call site's file and line come with the level; the text is built only when
// the logger exists and has the level enabled (LogLine).
#pragma once

#include "Logging.h"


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

template <typename... Parts>
void Log(framework::BLLLogger* logger, const LogAt& at, const Parts&... parts) {
    LogLine(logger, at.level, at.file, at.line,
            [&](std::ostream& text) { (text << ... << parts); });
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
