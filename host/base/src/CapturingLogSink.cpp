/*
 * Answers queries on the log records held in memory, by exact match and in the order of m_records,
 * and hands the results out as copies.
 */
#include <framework/CapturingLogSink.h>

#include <algorithm>

namespace zel::framework {

std::vector<LogRecord> CapturingLogSink::Find(const std::string& logger, int level) const {
    std::vector<LogRecord> found;
    std::copy_if(m_records.begin(), m_records.end(), std::back_inserter(found),
                 [&](const LogRecord& r) { return r.logger == logger && r.level == level; });
    return found;
}

// The whole text must be equal: "disk" does not count a record with "disk full".
std::size_t CapturingLogSink::Count(const std::string& logger, int level, const std::string& text) const {
    return static_cast<std::size_t>(std::count_if(m_records.begin(), m_records.end(), [&](const LogRecord& r) {
        return r.logger == logger && r.level == level && r.text == text;
    }));
}

bool CapturingLogSink::Contains(const std::string& logger, int level, const std::string& text) const {
    return Count(logger, level, text) != 0;
}

std::vector<std::string> CapturingLogSink::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(m_records.size());
    // FormatLine throws for a level without a name, so one such record fails the whole call.
    for (const auto& record : m_records) lines.push_back(record.FormatLine());
    return lines;
}

}  // namespace zel::framework
