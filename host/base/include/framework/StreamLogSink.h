// A sink writing each line to a stream (the factory's default sink writes to std::clog).
//
// One line per record in the form "<LEVEL> <logger>: <text>"; a text that already ends in a newline gets
// no second one. The stream must outlive the sink. Each line is flushed, so a crash loses nothing.
#pragma once

#include <framework/LogSink.h>

#include <ostream>

namespace zel::framework {

class StreamLogSink : public LogSink {
public:
    explicit StreamLogSink(std::ostream& stream) : m_stream(stream) {}
    void Write(const LogRecord& record) override;

private:
    std::ostream& m_stream;
};

}  // namespace zel::framework
