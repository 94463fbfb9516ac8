// The host's logger factory: one logger per name, the level configuration, and the sinks.
//
// Levels are configured per logger name and inherited along dotted prefixes: a level set for
// "content.learning" applies to "content.learning.db" unless that name has its own, but not to
// "content.learningX". A name with no configured prefix takes the default level (info). Every enabled line
// goes to each sink in order; the process factory starts with one StreamLogSink over std::clog. Tests and
// the demo swap the sinks with SetSinks and put the old ones back afterwards. Loggers live as long as
// their factory; the process factory lives to the very end of the process. Not thread-safe, like
// everything in the host.
#pragma once

#include <framework/BLLLogger.h>
#include <framework/LogLevel.h>
#include <framework/LogSink.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zel::framework {

class BLLLoggerFactory {
public:
    using Sinks = std::vector<std::shared_ptr<LogSink>>;

    // The process factory, writing to std::clog until its sinks are swapped.
    static BLLLoggerFactory* GetInstance();

    // A factory of its own, with the given sinks and the default level info.
    explicit BLLLoggerFactory(Sinks sinks);
    BLLLoggerFactory(const BLLLoggerFactory&) = delete;
    BLLLoggerFactory& operator=(const BLLLoggerFactory&) = delete;

    // The logger of that name, made on first request; the same pointer on every later one. Null while the
    // name is withheld.
    BLLLogger* GetLogger(const std::string& name);
    // A withheld name gets no logger, as from a host that cannot make it, until it is released again; a
    // logger already handed out stays valid.
    void SetWithheld(const std::string& name, bool withheld);

    // Level configuration; unknown level numbers raise CZelRunTimeError and change nothing.
    void SetLevel(const std::string& name, int level);
    void ClearLevel(const std::string& name);
    void SetDefaultLevel(int level);
    int GetDefaultLevel() const { return m_defaultLevel; }
    // The level a logger of that name would use: its own, else its nearest dotted prefix's, else the default.
    int GetEffectiveLevel(const std::string& name) const;
    // Back to no configured names and the default level info.
    void ResetLevels();

    // Replaces the sinks and returns the ones replaced, so a caller can put them back.
    Sinks SetSinks(Sinks sinks);
    const Sinks& GetSinks() const { return m_sinks; }

private:
    friend class BLLLogger;
    void Dispatch(const LogRecord& record) const;
    void RefreshThresholds();

    Sinks m_sinks;
    int m_defaultLevel = LOG_INFO;
    std::map<std::string, int> m_levels;
    std::set<std::string> m_withheld;
    std::map<std::string, std::unique_ptr<BLLLogger>> m_loggers;
};

}  // namespace zel::framework
