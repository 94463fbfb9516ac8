// Whether the configuration must be applied to the IL before a command runs; a flag attribute of
// command classes.
#pragma once

#include <framework/FlagAttribute.h>

#include <cstdint>

namespace zel::core {

class AttributeRequireApplyToIL : public framework::FlagAttribute {
public:
    static constexpr std::uint32_t TYPE_ID = 0x01000019;

    explicit AttributeRequireApplyToIL(bool value = true, const char* name = "RequireApplyToIL")
        : FlagAttribute(TYPE_ID, value, name) {}
};

}  // namespace zel::core
