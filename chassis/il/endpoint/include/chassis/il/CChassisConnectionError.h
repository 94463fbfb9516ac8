// A simulated chassis asked about a port it has no connection for, or to connect one twice.
#pragma once

#include <stdexcept>
#include <string>

namespace zel::chassis {

class CChassisConnectionError : public std::runtime_error {
public:
    explicit CChassisConnectionError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zel::chassis
