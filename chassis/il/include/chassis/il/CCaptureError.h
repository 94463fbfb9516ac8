// A capture file that cannot be written.
#pragma once

#include <stdexcept>
#include <string>

namespace zel::chassis {

class CCaptureError : public std::runtime_error {
public:
    explicit CCaptureError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zel::chassis
