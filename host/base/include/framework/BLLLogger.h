// A named logger of the host: the object the plug-in's logger getters keep and write through.
//
// Models the host logger's calls (level check, Log and the five per-level writers, each with the caller's
// file and line). Loggers are made only by BLLLoggerFactory, which owns them and keeps them for its own
// life, so a kept pointer stays valid. The logger caches the levels its threshold lets through; the factory
// refreshes them whenever the level configuration changes. Not thread-safe, like everything in the host.
#pragma once

#include <framework/LogLevel.h>

#include <string>

namespace zel::framework {

class BLLLoggerFactory;

class BLLLogger {
public:
    BLLLogger(const BLLLogger&) = delete;
    BLLLogger& operator=(const BLLLogger&) = delete;

    const std::string& GetName() const { return m_name; }

    // True when `level` is at least as severe as this logger's threshold; CZelRunTimeError for a number
    // that is no level. In line: every log call site asks first.
    bool IsEnabledFor(int level) const {
        if (level < LOG_DEBUG || level > LOG_FATAL) ThrowUnknownLogLevel(level);
        return (m_enabledLevels >> level & 1u) != 0;
    }
    // True when a line at `level` would reach a sink: it is enabled and the factory has a sink to hand it
    // to. A caller that builds a line's text asks this first, so that no text is made for no one.
    bool WillWrite(int level) const { return IsEnabledFor(level) && HasSinks(); }

    // Hands the line to the factory's sinks when the level is enabled; a null file is written as empty.
    void Log(int level, const std::string& text, const char* file, int line);
    void Debug(const std::string& text, const char* file, int line);
    void Info(const std::string& text, const char* file, int line);
    void Warn(const std::string& text, const char* file, int line);
    void Error(const std::string& text, const char* file, int line);
    void Fatal(const std::string& text, const char* file, int line);

private:
    friend class BLLLoggerFactory;
    BLLLogger(BLLLoggerFactory& factory, std::string name, int thresholdLevel);
    void SetThreshold(int thresholdLevel);
    bool HasSinks() const;

    BLLLoggerFactory& m_factory;
    std::string m_name;
    unsigned m_enabledLevels = 0;  // bit n set when level number n is let through
};

}  // namespace zel::framework
