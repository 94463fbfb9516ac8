/*
 * Writes each record as one newline-terminated line and flushes at once, so lines do not linger in
 * the buffer.
 */
#include <framework/StreamLogSink.h>

namespace zel::framework {

void StreamLogSink::Write(const LogRecord& record) {
    const std::string line = record.FormatLine();
    m_stream << line;
    if (line.empty() || line.back() != '\n') m_stream << '\n';
    m_stream.flush();
}

}  // namespace zel::framework
