// Why the capture viewer cannot go on: an unreadable capture, a capture of another link type, or a
// decoder library that does not load.
#pragma once

#include <stdexcept>
#include <string>

class CCapviewError : public std::runtime_error {
public:
    explicit CCapviewError(const std::string& what) : std::runtime_error(what) {}
};
