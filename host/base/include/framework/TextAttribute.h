// An attribute whose value is an owned text (descriptions, categories, lists of class names).
#pragma once

#include <framework/AttributeType.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zel::framework {

class TextAttribute : public AttributeType {
public:
    TextAttribute(std::uint32_t typeId, std::string value, const char* name)
        : AttributeType(typeId, name), m_value(std::move(value)) {}

    const std::string& GetValue() const { return m_value; }

private:
    std::string m_value;
};

}  // namespace zel::framework
