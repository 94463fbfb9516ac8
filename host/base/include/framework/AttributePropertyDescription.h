// The property's description, a text attribute of type 5.
#pragma once

#include <framework/TextAttribute.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zel::framework {

class AttributePropertyDescription : public TextAttribute {
public:
    static constexpr std::uint32_t TYPE_ID = 5;

    explicit AttributePropertyDescription(std::string value, const char* name = "PropertyDescription")
        : TextAttribute(TYPE_ID, std::move(value), name) {}
};

}  // namespace zel::framework
