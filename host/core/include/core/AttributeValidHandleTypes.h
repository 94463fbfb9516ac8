// The classes whose handles a handle-list property accepts, comma-separated ("Port,StreamBlock").
#pragma once

#include <framework/TextAttribute.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zel::core {

class AttributeValidHandleTypes : public framework::TextAttribute {
public:
    static constexpr std::uint32_t TYPE_ID = 0x0100001C;

    explicit AttributeValidHandleTypes(std::string value, const char* name = "ValidHandleTypes")
        : TextAttribute(TYPE_ID, std::move(value), name) {}
};

}  // namespace zel::core
