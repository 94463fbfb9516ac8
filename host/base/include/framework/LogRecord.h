// One line handed by a logger to the sinks.
#pragma once

#include <string>

namespace zel::framework {

struct LogRecord {
    std::string logger;
    int level = 0;
    std::string text;
    std::string file;  // empty when the caller passed no file name
    int line = 0;

    // "<LEVEL> <logger>: <text>", the one-line form every text sink writes.
    std::string FormatLine() const;
};

}  // namespace zel::framework
