// A stream definition the traffic generator cannot send (its frame, length, modifier or load).
#pragma once

#include <stdexcept>
#include <string>

namespace zel::chassis {

class CTrafficError : public std::runtime_error {
public:
    explicit CTrafficError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zel::chassis
