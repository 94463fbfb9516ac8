// An attribute whose value is a flag.
#pragma once

#include <framework/AttributeType.h>

#include <cstdint>

namespace zel::framework {

class FlagAttribute : public AttributeType {
public:
    FlagAttribute(std::uint32_t typeId, bool value, const char* name) : AttributeType(typeId, name), m_value(value) {}

    bool GetValue() const { return m_value; }

private:
    bool m_value;
};

}  // namespace zel::framework
