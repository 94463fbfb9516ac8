// Whether a command may run inside a command sequence; a flag attribute of command classes.
#pragma once

#include <framework/FlagAttribute.h>

#include <cstdint>

namespace zel::core {

class AttributeSequenceable : public framework::FlagAttribute {
public:
    static constexpr std::uint32_t TYPE_ID = 0x0100001B;

    explicit AttributeSequenceable(bool value = true, const char* name = "Sequenceable")
        : FlagAttribute(TYPE_ID, value, name) {}
};

}  // namespace zel::core
