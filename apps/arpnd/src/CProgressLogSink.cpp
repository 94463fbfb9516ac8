/*
 * Passes log records from loggers under "user.arpnd." that are not at debug level to the output
 * stream, one line per record.
 */
#include "arpnd/CProgressLogSink.h"

#include <framework/LogLevel.h>

#include <string>
#include <string_view>

namespace zel::arpnd {

void CProgressLogSink::Write(const framework::LogRecord& record) {
    constexpr std::string_view kUserLoggers = "user.arpnd.";
    if (record.level == framework::LOG_DEBUG || !record.logger.starts_with(kUserLoggers)) return;
    const std::string line = record.FormatLine();
    // Adds the line end just when the formatted text lacks one, and flushes so that progress shows
    // at once.
    m_out << line << (line.ends_with('\n') ? "" : "\n") << std::flush;
}

}  // namespace zel::arpnd
