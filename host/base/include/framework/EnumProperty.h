// A property of an unsigned type whose values are those of an enumeration of its class.
//
// Its text form is the enumerator's name; text may give the name (any case) or the number. A value
// that is no enumerator is refused when the enumeration is known.
#pragma once

#include <framework/MetaEnumerationInfo.h>
#include <framework/MetaPropertyInfo.h>
#include <framework/PropertyT.h>
#include <framework/ValueText.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zel::framework {

template <typename T>
class EnumProperty : public PropertyT<T> {
public:
    using PropertyT<T>::PropertyT;

    std::unique_ptr<Property> Clone() const override { return std::unique_ptr<Property>(new EnumProperty(*this)); }

protected:
    EnumProperty(const EnumProperty&) = default;

    std::string TextOf(const T& value) const override {
        const MetaEnumerationInfo* enumeration = this->FindEnumeration();
        const char* name = enumeration ? enumeration->FindName(value) : nullptr;
        return name ? std::string(name) : valuetext::ToText(value);
    }
    // The enumerator's name, any case, or the number.
    std::optional<T> TryParse(const std::string& text) const override {
        const MetaEnumerationInfo* enumeration = this->FindEnumeration();
        if (const auto value = enumeration ? enumeration->FindValue(text) : std::nullopt) return static_cast<T>(*value);
        return PropertyT<T>::TryParse(text);
    }
    void CheckValue(const T& value) const override {
        PropertyT<T>::CheckValue(value);
        const MetaEnumerationInfo* enumeration = this->FindEnumeration();
        if (enumeration && !enumeration->FindName(value))
            this->ThrowRefused(valuetext::ToText(value), "not a value of " + this->GetMetaInfo().enumeration.name);
    }
};

}  // namespace zel::framework
