// The command's description, a text attribute of type 3.
#pragma once

#include <framework/TextAttribute.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zel::framework {

class AttributeCommandDescription : public TextAttribute {
public:
    static constexpr std::uint32_t TYPE_ID = 3;

    explicit AttributeCommandDescription(std::string value, const char* name = "CommandDescription")
        : TextAttribute(TYPE_ID, std::move(value), name) {}
};

}  // namespace zel::framework
