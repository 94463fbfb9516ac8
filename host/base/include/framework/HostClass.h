// Builds and owns the metaclass of one host class: its identity under its parent, its properties with
// their defaults, and its archetype (the ancestors' defaults merged in).
//
// Host classes other than the framework's roots keep one as a function-local static of their
// InitStaticMetaClass. Tag tables beyond name and id, enumerations and relations are left out: the host
// classes declare only what the object model and the plug-in read.
#pragma once

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <framework/BaseTypes.h>
#include <framework/CMetaClass.h>
#include <framework/CMetaProperty.h>
#include <framework/ArchetypeDataStore.h>
#include <framework/MetaPropertyInfo.h>
#include <framework/PropertyT.h>
#include <framework/VectorProperty.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace zel::framework {

// One property of a host class: its description and how its archetype default is made.
struct HostProperty {
    PropId id;
    std::string name;
    std::uint32_t typeCode;
    std::string typeName;
    bool collection;
    std::function<std::unique_ptr<Property>(const CMetaProperty&)> makeDefault;

    template <typename T>
    static HostProperty Single(PropId id, std::string name, T defaultValue) {
        return {id, std::move(name), TypeOf<T>().first, TypeOf<T>().second, false,
                [defaultValue](const CMetaProperty& meta) { return std::make_unique<PropertyT<T>>(defaultValue, &meta); }};
    }
    template <typename T>
    static HostProperty Collection(PropId id, std::string name) {
        return {id, std::move(name), TypeOf<T>().first, TypeOf<T>().second, true,
                [](const CMetaProperty& meta) { return std::make_unique<VectorProperty<T>>(T{}, &meta); }};
    }

private:
    template <typename T>
    static std::pair<std::uint32_t, const char*> TypeOf() {
        if constexpr (std::is_same_v<T, std::string>) return {MetaPropertyInfo::TYPE_STRING, "string"};
        else if constexpr (std::is_same_v<T, bool>) return {MetaPropertyInfo::TYPE_BOOL, "bool"};
        else if constexpr (std::is_same_v<T, std::uint8_t>) return {MetaPropertyInfo::TYPE_U8, "u8"};
        else if constexpr (std::is_same_v<T, std::uint16_t>) return {MetaPropertyInfo::TYPE_U16, "u16"};
        else if constexpr (std::is_same_v<T, std::uint32_t>) return {MetaPropertyInfo::TYPE_U32, "u32"};
        else if constexpr (std::is_same_v<T, common::CIpAddress>) return {MetaPropertyInfo::TYPE_IP, "ip"};
        else if constexpr (std::is_same_v<T, common::CIpv6Address>) return {MetaPropertyInfo::TYPE_IPV6, "ipv6"};
        else if constexpr (std::is_same_v<T, common::CMacAddress>) return {MetaPropertyInfo::TYPE_MAC, "mac"};
        else static_assert(sizeof(T) == 0, "no host property type for T");
    }
};

class HostClass {
public:
    HostClass(ClassId id, const char* name, const CMetaClass& parent, CMetaClass::Factory factory,
              std::initializer_list<HostProperty> properties = {});
    HostClass(const HostClass&) = delete;
    HostClass& operator=(const HostClass&) = delete;

    const CMetaClass& MetaClass() const { return *m_metaClass; }

private:
    std::unique_ptr<CMetaClass> m_metaClass;
    std::deque<CMetaProperty> m_properties;
    std::unique_ptr<ArchetypeDataStore> m_archetype;
};

}  // namespace zel::framework
