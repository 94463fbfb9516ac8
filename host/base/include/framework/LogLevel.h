// The host's log levels: the numbers callers pass, and the severity order the loggers compare.
//
// The numbers are fixed by the callers (1 debug, 2 info, 3 error, 4 warn, 5 fatal) and do not follow the
// severity order, so nothing compares them directly: IsEnabledFor and the level configuration go through
// LogSeverity. There is no "off" level; a test or the demo silences output by swapping the sinks.
#pragma once

#include <string>
#include <string_view>

namespace zel::framework {

constexpr int LOG_DEBUG = 1;
constexpr int LOG_INFO = 2;
constexpr int LOG_ERROR = 3;
constexpr int LOG_WARN = 4;
constexpr int LOG_FATAL = 5;

// The levels' numbers run from LOG_DEBUG to LOG_FATAL without a gap.
static_assert(LOG_FATAL - LOG_DEBUG == 4);

// CZelRunTimeError naming a number that is no level.
[[noreturn]] void ThrowUnknownLogLevel(int level);

// Rank of a level, debug 0 < info 1 < warn 2 < error 3 < fatal 4; CZelRunTimeError for any other number.
int LogSeverity(int level);

// "DEBUG", "INFO", "WARN", "ERROR", "FATAL"; CZelRunTimeError for any other number.
const char* LogLevelName(int level);

// The level of a name, either case ("debug", "Warn", ...); CZelRunTimeError for an unknown name.
int LogLevelFromName(std::string_view name);

}  // namespace zel::framework
