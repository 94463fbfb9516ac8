// The check behind a property's validator: which numbers a property accepts.
#pragma once

#include <string>

namespace zel::framework {

class PropValidatorImpl {
public:
    virtual ~PropValidatorImpl() = default;

    // long double holds every 64-bit integer exactly.
    virtual bool Accepts(long double value) const = 0;
    // The accepted values as text, e.g. "[0, 100]".
    virtual std::string Describe() const = 0;
};

}  // namespace zel::framework
