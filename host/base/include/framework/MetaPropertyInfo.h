// The description of one property that a metaclass builder fills and hands to its CMetaProperty.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/MetaInfo.h>
#include <framework/PropValidator.h>

#include <cstdint>
#include <string>

namespace zel::framework {

struct MetaPropertyInfo : public MetaInfo {
    // Type codes of the "type" tag.
    static constexpr std::uint32_t TYPE_STRING = 0;
    static constexpr std::uint32_t TYPE_U8 = 1;
    static constexpr std::uint32_t TYPE_U16 = 3;
    static constexpr std::uint32_t TYPE_U32 = 4;
    static constexpr std::uint32_t TYPE_BOOL = 12;
    static constexpr std::uint32_t TYPE_CSP = 14;
    static constexpr std::uint32_t TYPE_IP = 15;
    static constexpr std::uint32_t TYPE_MAC = 16;
    static constexpr std::uint32_t TYPE_HANDLE = 17;
    static constexpr std::uint32_t TYPE_IPV6 = 18;

    // Codes of the "onModifyNotifyMode" tag. Every mode is notified at once here.
    static constexpr std::uint32_t NOTIFY_NONE = 0;
    static constexpr std::uint32_t NOTIFY_INSTANT = 1;
    static constexpr std::uint32_t NOTIFY_QUEUED = 2;
    static constexpr std::uint32_t NOTIFY_PERIODIC = 3;

    static constexpr std::uint32_t UNBOUNDED = 0xFFFFFFFF;

    // The enumeration a property takes its names from: (declaring class, enumeration name), or (0, "").
    struct EnumerationRef {
        ClassId classId = 0;
        std::string name;
    };

    PropId id = 0;
    std::string name;
    std::uint32_t typeCode = TYPE_STRING;
    std::string typeName;
    std::string description;
    bool isInternal = false;
    bool isReadOnly = false;
    bool noSave = false;
    bool isDeprecated = false;
    bool isDataStream = false;
    bool nullable = false;
    std::uint32_t minOccurs = 1;
    std::uint32_t maxOccurs = 1;
    std::uint32_t notifyMode = NOTIFY_NONE;
    EnumerationRef enumeration;
    PropValidator validator;
};

}  // namespace zel::framework
