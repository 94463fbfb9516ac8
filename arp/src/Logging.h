// Logging glue of the plug-in: the logger getters and the guarded line writer.
//
// A logger is fetched from the host's factory once, on first use; a function-local static makes that
// first creation thread-safe without a hand-made once-flag, and every later call returns the kept
// pointer without locking.
#pragma once

#include <framework/BLLLogger.h>
#include <framework/BLLLoggerFactory.h>

#include <algorithm>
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
    static framework::BLLLogger* const logger = framework::BLLLoggerFactory::GetInstance()->GetLogger(Name.chars);
    return logger;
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
