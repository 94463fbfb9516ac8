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
#include <optional>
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

// The text stream of the line being built. Making a stream costs more than most lines: one serves every
// line (all of them come on the one thread), emptied and set back to plain formatting after each, and is
// never destroyed, so that lines logged while the library unloads still have it; a line built while
// another is being built (a part that logs) gets a stream of its own.
class LineStream {
public:
    LineStream() : m_text(s_busy ? m_own.emplace() : Shared()), m_shares(!s_busy) { s_busy = true; }
    ~LineStream() {
        if (!m_shares) return;
        m_text.str({});
        m_text.clear();
        m_text.flags(std::ios_base::skipws | std::ios_base::dec);
        m_text.fill(' ');
        s_busy = false;
    }
    LineStream(const LineStream&) = delete;
    LineStream& operator=(const LineStream&) = delete;

    std::ostringstream& Text() { return m_text; }

private:
    static std::ostringstream& Shared() {
        static std::ostringstream& shared = *new std::ostringstream;
        return shared;
    }
    static inline bool s_busy = false;

    std::optional<std::ostringstream> m_own;
    std::ostringstream& m_text;
    bool m_shares;
};

// Builds and writes one line only when the logger exists and has the level enabled.
template <typename BuildText>
void LogLine(framework::BLLLogger* logger, int level, const char* file, int line, BuildText&& build) {
    if (!logger || !logger->IsEnabledFor(level)) return;
    LineStream stream;
    build(stream.Text());
    logger->Log(level, stream.Text().str(), file, line);
}

}  // namespace zel::arp
