// Where log lines go: the logger factory hands every enabled line to each of its sinks.
#pragma once

#include <framework/LogRecord.h>

namespace zel::framework {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
};

}  // namespace zel::framework
