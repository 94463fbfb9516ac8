// The log and failure calls of the learning code: a line is written as it is, or through one of the
// plug-in's string resources; a failure is logged on the developer logger and raised as
// CZelRunTimeError (text, true), the text without the format's prefix.
#pragma once

#include "LogCall.h"

#include <framework/CZelRunTimeError.h>
#include <framework/ResourceFormatter.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace zel::arp {

// The string resources a learning line goes through; Plain writes the line without one.
enum class Through : std::uint64_t {
    Plain = 0,
    Text = 0x09000000,       // "{1}"
    Error = 0x09000002,      // "Error: {1}"
    Failed = 0x09000003,     // "Failed: {1}"
    Succeeded = 0x09000004,  // "Succeeded: {1}"
};

template <typename... Parts>
void LogLearning(framework::BLLLogger* logger, const LogAt& at, Through format, const Parts&... parts) {
    if (format == Through::Plain) return Log(logger, at, parts...);
    LogLine(logger, at.level, at.file, at.line, [&](std::ostream& out) {
        std::ostringstream argument;
        (argument << ... << parts);
        framework::ResourceFormatter formatter(static_cast<std::uint64_t>(format));
        formatter << argument.str();
        out << formatter;
    });
}

[[noreturn]] inline void FailLearning(const LogAt& at, Through format, const std::string& text) {
    LogLearning(NamedLogger<"content.learning.arp">(), at, format, text);
    throw framework::CZelRunTimeError(text, true);
}

}  // namespace zel::arp
