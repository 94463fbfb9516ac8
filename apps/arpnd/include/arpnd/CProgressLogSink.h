// The progress a long run shows: the lines of the user loggers "user.arpnd.*" at info and above, one
// per line in the host's text form, written to a stream (the job's stderr). Other loggers' lines and
// debug lines are dropped.
#pragma once

#include <framework/LogSink.h>

#include <ostream>

namespace zel::arpnd {

class CProgressLogSink : public framework::LogSink {
public:
    explicit CProgressLogSink(std::ostream& out) : m_out(out) {}
    void Write(const framework::LogRecord& record) override;

private:
    std::ostream& m_out;
};

}  // namespace zel::arpnd
