// How the fields of an IL interface structure are held as properties of the host's interface classes:
// one binding per field declares the property (id, name, default) and copies its value into the field,
// so that a class's property list and its filler come from one table.
#pragma once

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <core/IfSetupTypes.h>
#include <framework/CScriptable.h>
#include <framework/HostClass.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zel::core::il_binding {

// A field of type F as a host property of type Stored. The signed steps are held in the unsigned
// property of their width (the object model has no signed properties) and read back bit for bit.
template <typename Stored, typename F>
struct ScalarField {
    using StoredType = Stored;
    static F Convert(const Stored& value) { return static_cast<F>(value); }
};

template <typename Stored, typename F>
struct AddressField {
    using StoredType = Stored;
    static F Convert(const Stored& value) {
        F field;
        value.CopyTo(field.address);
        return field;
    }
};

template <typename F>
struct HostField;
template <>
struct HostField<bool> : ScalarField<bool, bool> {};
template <>
struct HostField<std::uint8_t> : ScalarField<std::uint8_t, std::uint8_t> {};
template <>
struct HostField<std::uint16_t> : ScalarField<std::uint16_t, std::uint16_t> {};
template <>
struct HostField<std::uint32_t> : ScalarField<std::uint32_t, std::uint32_t> {};
template <>
struct HostField<std::int16_t> : ScalarField<std::uint16_t, std::int16_t> {};
template <>
struct HostField<std::int32_t> : ScalarField<std::uint32_t, std::int32_t> {};
template <>
struct HostField<ifSetup_1_bll::MacAddress_t> : AddressField<common::CMacAddress, ifSetup_1_bll::MacAddress_t> {};
template <>
struct HostField<ifSetup_1_bll::Ipv4Address_t> : AddressField<common::CIpAddress, ifSetup_1_bll::Ipv4Address_t> {};
template <>
struct HostField<ifSetup_1_bll::Ipv6Address_t> : AddressField<common::CIpv6Address, ifSetup_1_bll::Ipv6Address_t> {};

// A field of S copied from the property of its binding.
template <typename S, typename F>
struct FieldBinding {
    framework::HostProperty property;
    F S::*member;

    void CopyInto(const framework::CScriptable& object, S& s) const {
        using Field = HostField<F>;
        s.*member = Field::Convert(object.GetValue<typename Field::StoredType>(property.id));
    }
};

// A list field of S copied element by element from the collection of its binding.
template <typename S, typename E>
struct ListBinding {
    framework::HostProperty property;
    std::vector<E> S::*member;

    void CopyInto(const framework::CScriptable& object, S& s) const {
        using Field = HostField<E>;
        const auto& values = object.GetCollection<typename Field::StoredType>(property.id);
        auto& list = s.*member;
        list.clear();
        list.reserve(values.Count());
        for (std::size_t i = 0; i < values.Count(); ++i) list.push_back(Field::Convert(values.GetAt(i)));
    }
};

// A property of the host's own that the IL structure does not carry.
template <typename S>
struct HostOnlyBinding {
    framework::HostProperty property;

    void CopyInto(const framework::CScriptable&, S&) const {}
};

template <typename S, typename F>
FieldBinding<S, F> Bind(F S::*member, framework::PropId id, std::string name,
                        typename HostField<F>::StoredType defaultValue = {}) {
    return {framework::HostProperty::Single<typename HostField<F>::StoredType>(id, std::move(name), defaultValue),
            member};
}

template <typename S, typename E>
ListBinding<S, E> Bind(std::vector<E> S::*member, framework::PropId id, std::string name) {
    return {framework::HostProperty::Collection<typename HostField<E>::StoredType>(id, std::move(name)), member};
}

template <typename S, typename T>
HostOnlyBinding<S> HostOnly(framework::PropId id, std::string name, T defaultValue) {
    return {framework::HostProperty::Single<T>(id, std::move(name), defaultValue)};
}

// The host class whose properties are the bindings' properties, in table order. The table is a tuple
// of bindings, so that filling a structure calls each field's copy directly.
template <typename... Bindings>
framework::HostClass MakeHostClass(framework::ClassId id, const char* name, const framework::CMetaClass& parent,
                                   framework::CMetaClass::Factory factory, const std::tuple<Bindings...>& bindings) {
    return std::apply(
        [&](const Bindings&... each) { return framework::HostClass(id, name, parent, factory, {each.property...}); },
        bindings);
}

// Appends the layer's structure, filled from its properties (its head from the layer itself), to its
// type's list, and the layer's descriptor to the stack's layers.
template <typename S, typename... Bindings>
void AppendLayer(IFSETUP_1_bll::NetworkInterfaceStack_t& stack, std::vector<S>& list, IFSETUP_1_bll::IfType type,
                 const framework::CScriptable& layer, const IFSETUP_1_bll::NetworkInterface_t& head,
                 const std::tuple<Bindings...>& bindings) {
    stack.ifDescriptors.push_back({type, static_cast<std::uint32_t>(list.size())});
    S& s = list.emplace_back();
    s.NetworkInterface = head;
    std::apply([&](const Bindings&... each) { (each.CopyInto(layer, s), ...); }, bindings);
}

}  // namespace zel::core::il_binding
