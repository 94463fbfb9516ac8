// Captures every log line of the host's logger factory for the life of the object, then puts the
// previous sinks and levels back.
#pragma once

#include <framework/BLLLoggerFactory.h>
#include <framework/CapturingLogSink.h>

#include <memory>

namespace zel::testsupport {

class ScopedLogCapture {
public:
    ScopedLogCapture()
        : m_sink(std::make_shared<framework::CapturingLogSink>()),
          m_previous(Factory().SetSinks({m_sink})) {}
    ~ScopedLogCapture() {
        Factory().SetSinks(m_previous);
        Factory().ResetLevels();
    }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    framework::CapturingLogSink& Sink() { return *m_sink; }
    static framework::BLLLoggerFactory& Factory() { return *framework::BLLLoggerFactory::GetInstance(); }

private:
    std::shared_ptr<framework::CapturingLogSink> m_sink;
    framework::BLLLoggerFactory::Sinks m_previous;
};

}  // namespace zel::testsupport
