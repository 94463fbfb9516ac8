// A single-valued property of type T, holding its value.
#pragma once

#include <framework/Property.h>
#include <framework/ValueText.h>

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace zel::framework {

template <typename T>
class PropertyT : public Property {
public:
    PropertyT(const T& defaultValue, const CMetaProperty* meta) : Property(meta), m_value(defaultValue) {}

    const T& GetValue() const { return m_value; }

    // Stores value and notifies when it differs from the current one; returns whether it changed.
    // CZelRunTimeError, value unchanged, when the property's validator refuses it.
    bool SetValue(const T& value) {
        if (value == m_value) return false;
        CheckValue(value);
        Assign(value);
        return true;
    }

    // CZelRunTimeError when value would be refused.
    void Validate(const T& value) const { CheckValue(value); }

    const std::type_info& GetAccessType() const final { return typeid(PropertyT); }
    std::unique_ptr<Property> Clone() const override { return std::unique_ptr<Property>(new PropertyT(*this)); }
    std::string ToString() const override { return valuetext::ToText(m_value); }
    void FromString(const std::string& text) override {
        const auto value = valuetext::FromText<T>(text);
        if (!value) ThrowInvalidText(text);
        SetValue(*value);
    }

protected:
    PropertyT(const PropertyT&) = default;

    virtual void CheckValue(const T& value) const {
        if constexpr (std::is_arithmetic_v<T>) this->CheckNumber(value);
    }

private:
    // The object's write checks a value once, on the property it copies from.
    friend class CScriptable;
    void Assign(const T& value) {
        m_value = value;
        NotifyChange();
    }

    T m_value;
};

}  // namespace zel::framework
