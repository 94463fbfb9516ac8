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

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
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

template <typename S>
struct FieldBinding {
    framework::HostProperty property;
    // Empty for a property the IL structure does not carry.
    std::function<void(const framework::CScriptable&, S&)> copy;
};

template <typename S, typename F>
FieldBinding<S> Bind(F S::*member, framework::PropId id, std::string name,
                     typename HostField<F>::StoredType defaultValue = {}) {
    using Field = HostField<F>;
    return {framework::HostProperty::Single<typename Field::StoredType>(id, std::move(name), defaultValue),
            [member, id](const framework::CScriptable& object, S& s) {
                s.*member = Field::Convert(object.GetValue<typename Field::StoredType>(id));
            }};
}

template <typename S, typename E>
FieldBinding<S> Bind(std::vector<E> S::*member, framework::PropId id, std::string name) {
    using Field = HostField<E>;
    return {framework::HostProperty::Collection<typename Field::StoredType>(id, std::move(name)),
            [member, id](const framework::CScriptable& object, S& s) {
                const auto& values = object.GetCollection<typename Field::StoredType>(id);
                auto& list = s.*member;
                list.clear();
                list.reserve(values.Count());
                for (std::size_t i = 0; i < values.Count(); ++i) list.push_back(Field::Convert(values.GetAt(i)));
            }};
}

// A property of the host's own that the IL structure does not carry.
template <typename S, typename T>
FieldBinding<S> HostOnly(framework::PropId id, std::string name, T defaultValue) {
    return {framework::HostProperty::Single<T>(id, std::move(name), defaultValue), {}};
}

template <typename S, std::size_t N, std::size_t... I>
framework::HostClass MakeHostClass(framework::ClassId id, const char* name, const framework::CMetaClass& parent,
                                   framework::CMetaClass::Factory factory, const std::array<FieldBinding<S>, N>& bindings,
                                   std::index_sequence<I...>) {
    return framework::HostClass(id, name, parent, factory, {bindings[I].property...});
}

// The host class whose properties are the bindings' properties, in table order.
template <typename S, std::size_t N>
framework::HostClass MakeHostClass(framework::ClassId id, const char* name, const framework::CMetaClass& parent,
                                   framework::CMetaClass::Factory factory, const std::array<FieldBinding<S>, N>& bindings) {
    return MakeHostClass(id, name, parent, factory, bindings, std::make_index_sequence<N>{});
}

// A fresh structure filled from the layer's properties (its head from the layer itself).
template <typename S, std::size_t N>
S FillStruct(const framework::CScriptable& layer, const IFSETUP_1_bll::NetworkInterface_t& head,
             const std::array<FieldBinding<S>, N>& bindings) {
    S s;
    s.NetworkInterface = head;
    for (const FieldBinding<S>& binding : bindings)
        if (binding.copy) binding.copy(layer, s);
    return s;
}

// Appends the structure to its type's list and the layer's descriptor to the stack's layers.
template <typename S>
void AppendLayer(IFSETUP_1_bll::NetworkInterfaceStack_t& stack, std::vector<S>& list, IFSETUP_1_bll::IfType type,
                 S layer) {
    stack.ifDescriptors.push_back({type, static_cast<std::uint32_t>(list.size())});
    list.push_back(std::move(layer));
}

}  // namespace zel::core::il_binding
