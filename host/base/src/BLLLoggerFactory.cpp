#include <framework/BLLLoggerFactory.h>

#include <framework/StreamLogSink.h>

#include <iostream>
#include <utility>

namespace zel::framework {

// Never destroyed: plug-ins keep logger pointers and may log from their own static destructors at exit.
BLLLoggerFactory* BLLLoggerFactory::GetInstance() {
    static BLLLoggerFactory* const instance = new BLLLoggerFactory(Sinks{std::make_shared<StreamLogSink>(std::clog)});
    return instance;
}

BLLLoggerFactory::BLLLoggerFactory(Sinks sinks) : m_sinks(std::move(sinks)) {}

BLLLogger* BLLLoggerFactory::GetLogger(const std::string& name) {
    if (m_withheld.count(name)) return nullptr;
    auto found = m_loggers.find(name);
    if (found == m_loggers.end()) {
        std::unique_ptr<BLLLogger> logger(new BLLLogger(*this, name, GetEffectiveLevel(name)));
        found = m_loggers.emplace(name, std::move(logger)).first;
    }
    return found->second.get();
}

void BLLLoggerFactory::SetWithheld(const std::string& name, bool withheld) {
    if (withheld)
        m_withheld.insert(name);
    else
        m_withheld.erase(name);
}

void BLLLoggerFactory::SetLevel(const std::string& name, int level) {
    LogSeverity(level);  // rejects a number that is no level before anything changes
    m_levels[name] = level;
    RefreshThresholds();
}

void BLLLoggerFactory::ClearLevel(const std::string& name) {
    m_levels.erase(name);
    RefreshThresholds();
}

void BLLLoggerFactory::SetDefaultLevel(int level) {
    LogSeverity(level);
    m_defaultLevel = level;
    RefreshThresholds();
}

int BLLLoggerFactory::GetEffectiveLevel(const std::string& name) const {
    std::string prefix = name;
    while (true) {
        if (const auto found = m_levels.find(prefix); found != m_levels.end()) return found->second;
        const auto dot = prefix.rfind('.');
        if (dot == std::string::npos) return m_defaultLevel;
        prefix.resize(dot);
    }
}

void BLLLoggerFactory::ResetLevels() {
    m_levels.clear();
    m_defaultLevel = LOG_INFO;
    RefreshThresholds();
}

BLLLoggerFactory::Sinks BLLLoggerFactory::SetSinks(Sinks sinks) { return std::exchange(m_sinks, std::move(sinks)); }

// Over a copy, so a sink that logs or swaps the sinks does not disturb this line's delivery.
void BLLLoggerFactory::Dispatch(const LogRecord& record) const {
    const Sinks sinks = m_sinks;
    for (const auto& sink : sinks)
        if (sink) sink->Write(record);
}

void BLLLoggerFactory::RefreshThresholds() {
    for (auto& [name, logger] : m_loggers) logger->SetThreshold(GetEffectiveLevel(name));
}

}  // namespace zel::framework
