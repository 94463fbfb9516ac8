// A sink that keeps every record, for tests to look at what was logged.
//
// Lookups match the logger name and the level exactly and, where a text is given, the whole text.
#pragma once

#include <framework/LogSink.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zel::framework {

class CapturingLogSink : public LogSink {
public:
    void Write(const LogRecord& record) override { m_records.push_back(record); }

    const std::vector<LogRecord>& Records() const { return m_records; }
    void Clear() { m_records.clear(); }

    // The records of one logger at one level, in the order written.
    std::vector<LogRecord> Find(const std::string& logger, int level) const;
    std::size_t Count(const std::string& logger, int level, const std::string& text) const;
    bool Contains(const std::string& logger, int level, const std::string& text) const;
    // Every record in its one-line form, in the order written.
    std::vector<std::string> Lines() const;

private:
    std::vector<LogRecord> m_records;
};

}  // namespace zel::framework
