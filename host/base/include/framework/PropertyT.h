// A single-valued property of type T, holding its value.
#pragma once

#include <framework/InPlaceValue.h>
#include <framework/Property.h>
#include <framework/ValueText.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace zel::framework {

template <typename T>
class PropertyT;

namespace detail {

struct NoInPlaceAccess {};

// The in-place access of a PropertyT<T>, through its own texts and checks.
template <typename T>
class InPlaceAccessOf : public InPlaceAccess {
public:
    std::string InPlaceText(const InPlaceValue& held) const override { return Self().TextOf(FromInPlace<T>(held)); }
    InPlaceValue InPlaceFromText(const std::string& text, const InPlaceValue& was) const override {
        const InPlaceValue held = ToInPlace(Self().Parse(text));
        if (held != was) Self().CheckValue(FromInPlace<T>(held));
        return held;
    }
    InPlaceValue InPlaceOwnValue() const override { return ToInPlace(Self().GetValue()); }

protected:
    ~InPlaceAccessOf() = default;

private:
    const PropertyT<T>& Self() const { return static_cast<const PropertyT<T>&>(*this); }
};

}  // namespace detail

template <typename T>
class PropertyT : public Property,
                  public std::conditional_t<HELD_IN_PLACE<T>, detail::InPlaceAccessOf<T>, detail::NoInPlaceAccess> {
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
    const InPlaceAccess* GetInPlaceAccess() const final {
        if constexpr (HELD_IN_PLACE<T>) return this;
        else return nullptr;
    }
    std::unique_ptr<Property> Clone() const override { return std::unique_ptr<Property>(new PropertyT(*this)); }
    std::string ToString() const final { return TextOf(m_value); }
    void FromString(const std::string& text) final { SetValue(Parse(text)); }

protected:
    PropertyT(const PropertyT&) = default;

    virtual void CheckValue(const T& value) const {
        if constexpr (std::is_arithmetic_v<T>) this->CheckNumber(value);
    }
    virtual std::string TextOf(const T& value) const { return valuetext::ToText(value); }
    // Null when text is not a value of the property.
    virtual std::optional<T> TryParse(const std::string& text) const { return valuetext::FromText<T>(text); }

private:
    // The object's write checks a value once, on the property it copies from.
    friend class CScriptable;
    friend class detail::InPlaceAccessOf<T>;
    void Assign(const T& value) {
        m_value = value;
        NotifyChange();
    }
    T Parse(const std::string& text) const {
        auto value = TryParse(text);
        if (!value) ThrowInvalidText(text);
        return std::move(*value);
    }

    T m_value;
};

}  // namespace zel::framework
