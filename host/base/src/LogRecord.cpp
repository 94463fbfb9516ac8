/*
 * Formats a record as one line, such as "WARN net: timed out".
 */
#include <framework/LogRecord.h>

#include <framework/LogLevel.h>

namespace zel::framework {

std::string LogRecord::FormatLine() const {
    return std::string(LogLevelName(level)) + " " + logger + ": " + text;
}

}  // namespace zel::framework
