// A learning request the simulated port refuses (an unknown handle, lists of different lengths); the
// RPC binding answers it with a fault carrying this text.
#pragma once

#include <stdexcept>
#include <string>

namespace zel::chassis {

class CIlRequestError : public std::runtime_error {
public:
    explicit CIlRequestError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zel::chassis
