// The command's category ("Learning"), a text attribute of type 4.
#pragma once

#include <framework/TextAttribute.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zel::framework {

class AttributeCommandCategory : public TextAttribute {
public:
    static constexpr std::uint32_t TYPE_ID = 4;

    explicit AttributeCommandCategory(std::string value, const char* name = "CommandCategory")
        : TextAttribute(TYPE_ID, std::move(value), name) {}
};

}  // namespace zel::framework
