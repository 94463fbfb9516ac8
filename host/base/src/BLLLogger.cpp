/*
 * Keeps the levels a logger lets through as a bit mask and hands each line that passes to the
 * factory, which holds the sinks. The methods named after a level only fix that level and go
 * through Log, so the decision whether to write is made in one place.
 */
#include <framework/BLLLogger.h>

#include <framework/BLLLoggerFactory.h>
#include <framework/LogLevel.h>

#include <utility>

namespace zel::framework {

BLLLogger::BLLLogger(BLLLoggerFactory& factory, std::string name, int thresholdLevel)
    : m_factory(factory), m_name(std::move(name)) {
    SetThreshold(thresholdLevel);
}

void BLLLogger::SetThreshold(int thresholdLevel) {
    // Worked out first: a number that is no level is rejected here, while the old mask is still in
    // place.
    const int threshold = LogSeverity(thresholdLevel);
    unsigned enabled = 0;
    // The level number picks the bit, but LogSeverity decides whether it is set, so the mask does
    // not depend on the numbers rising with severity.
    for (int level = LOG_DEBUG; level <= LOG_FATAL; ++level)
        if (LogSeverity(level) >= threshold) enabled |= 1u << level;
    m_enabledLevels = enabled;
}

bool BLLLogger::HasSinks() const { return !m_factory.GetSinks().empty(); }

void BLLLogger::Log(int level, const std::string& text, const char* file, int line) {
    // With no sink there is no one to hand the line to: its record is not made.
    if (!WillWrite(level)) return;
    m_factory.Dispatch(LogRecord{m_name, level, text, file ? file : "", line});
}

void BLLLogger::Debug(const std::string& text, const char* file, int line) { Log(LOG_DEBUG, text, file, line); }
void BLLLogger::Info(const std::string& text, const char* file, int line) { Log(LOG_INFO, text, file, line); }
void BLLLogger::Warn(const std::string& text, const char* file, int line) { Log(LOG_WARN, text, file, line); }
void BLLLogger::Error(const std::string& text, const char* file, int line) { Log(LOG_ERROR, text, file, line); }
void BLLLogger::Fatal(const std::string& text, const char* file, int line) { Log(LOG_FATAL, text, file, line); }

}  // namespace zel::framework
