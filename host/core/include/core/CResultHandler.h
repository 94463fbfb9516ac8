// Base of the result handlers that plug-ins give the host's result module.
//
// For now a handler only names itself; subscription updates and requests are not modelled yet.
#pragma once

#include <string>

namespace zel::core {

class CResultHandler {
public:
    virtual ~CResultHandler() = default;
    virtual std::string GetName() const = 0;
};

}  // namespace zel::core
