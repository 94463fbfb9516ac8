// The host's exception hierarchy: everything the framework throws derives from CZelException.
#pragma once

#include <stdexcept>
#include <string>

namespace zel::framework {

class CZelException : public std::runtime_error {
public:
    explicit CZelException(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zel::framework
