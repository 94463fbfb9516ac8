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
#include <string>
#include <utility>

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

// Empties a line's buffer for the next line: a stream is also set back to plain formatting.
inline void Empty(std::ostringstream& text) {
    text.str({});
    text.clear();
    text.flags(std::ios_base::skipws | std::ios_base::dec);
    text.fill(' ');
}
inline void Empty(std::string& text) { text.clear(); }

inline std::string TextOf(const std::ostringstream& text) { return text.str(); }
inline const std::string& TextOf(const std::string& text) { return text; }

// The buffer (a text stream or a plain string) of the line being built. Making one costs more than most
// lines: one serves every line (all of them come on the one thread), emptied after each, and is never
// destroyed, so that lines logged while the library unloads still have it; a line built or written
// while another is (a part that logs) gets a buffer of its own.
template <typename Buffer>
class LineBuffer {
public:
    LineBuffer() : m_text(s_busy ? m_own.emplace() : Shared()), m_shares(!s_busy) { s_busy = true; }
    ~LineBuffer() {
        if (!m_shares) return;
        Empty(m_text);
        s_busy = false;
    }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    Buffer& Text() { return m_text; }

private:
    static Buffer& Shared() {
        static Buffer& shared = *new Buffer;
        return shared;
    }
    static inline bool s_busy = false;

    std::optional<Buffer> m_own;
    Buffer& m_text;
    bool m_shares;
};

// With no sink set there is no one to read a line: its text is not made, as the host makes no record of it.
inline bool IsEnabled(framework::BLLLogger* logger, int level) { return logger && logger->WillWrite(level); }

// Builds one line in a Buffer and writes it: the caller has found its level enabled (IsEnabled).
template <typename Buffer, typename BuildText>
void WriteLine(framework::BLLLogger& logger, int level, const char* file, int line, BuildText&& build) {
    LineBuffer<Buffer> buffer;
    build(buffer.Text());
    logger.Log(level, TextOf(buffer.Text()), file, line);
}

// A line built on a text stream, only when the logger exists and has the level enabled.
template <typename BuildText>
void LogLine(framework::BLLLogger* logger, int level, const char* file, int line, BuildText&& build) {
    if (IsEnabled(logger, level))
        WriteLine<std::ostringstream>(*logger, level, file, line, std::forward<BuildText>(build));
}

}  // namespace zel::arp
