// Logging glue of the plug-in: the logger getters and the guarded line writer.
//
// A getter asks the host's factory for its logger on every call until the factory gives one, then keeps
// it: a logger that could not be had at first is not lost for good. Once kept, the pointer is returned
// without locking; the mutex only guards asking the factory.
#pragma once

#include <framework/BLLLogger.h>
#include <framework/BLLLoggerFactory.h>
#include <framework/CLock.h>
#include <framework/CMutex.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <sstream>

namespace zel::arp {

// A logger name usable as a template argument: NamedLogger<"content.arp">().
template <std::size_t N>
struct LoggerName {
    constexpr LoggerName(const char (&text)[N]) { std::copy_n(text, N, chars); }
    char chars[N];
};

template <LoggerName Name>
framework::BLLLogger* NamedLogger() {
    static std::atomic<framework::BLLLogger*> kept{nullptr};
    if (framework::BLLLogger* logger = kept.load(std::memory_order_acquire)) return logger;
    static framework::CMutex mutex;
    framework::CLock lock(mutex);
    if (!kept.load(std::memory_order_relaxed))
        kept.store(framework::BLLLoggerFactory::GetInstance()->GetLogger(Name.chars), std::memory_order_release);
    return kept.load(std::memory_order_relaxed);
}

// Builds and writes one line only when the logger exists and has the level enabled.
template <typename BuildText>
void LogLine(framework::BLLLogger* logger, int level, const char* file, int line, BuildText&& build) {
    if (!logger || !logger->IsEnabledFor(level)) return;
    std::ostringstream text;
    build(text);
    logger->Log(level, text.str(), file, line);
}

}  // namespace zel::arp
