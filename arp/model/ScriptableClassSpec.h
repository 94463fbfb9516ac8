// The description of one scriptable class of the plug-in, from which its metaclass is built.
//
// Every class of the plug-in (data, result and command classes) is described by one such value: its
// identity and tags, its enumerations, properties, relations and attributes. The fixed tags that every
// table of the plug-in shares are not repeated here; ScriptableClassBuilder writes them.
#pragma once

#include <framework/AttributeType.h>
#include <framework/BaseTypes.h>
#include <framework/CMetaClass.h>
#include <framework/EnumNameValuePair.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zel::arp {

struct EnumerationSpec {
    const char* name;                        // "EnumArpMode"
    const framework::EnumNameValuePair* table;  // ended by {nullptr, 0}
};

struct ValueRange {
    std::uint32_t minimum;
    std::uint32_t maximum;
};

struct PropertySpec {
    framework::PropId id;
    const char* name;
    const char* displayName;
    const char* type;         // "u32", "u8", "bool", "string", "mac", ...
    const char* defaultText;  // the default as the tag table writes it; an enumerator's name for enums
    const char* category;     // "config", "internal", "input", "output", "state", "result"
    const char* notifyMode;   // "none", "instant", "queued", "periodic"
    bool isInternal = false;
    bool noSave = false;
    bool isReadOnly = false;
    bool collection = false;            // minOccurs 0, maxOccurs "unbounded"
    const char* enumeration = nullptr;  // an enumeration of the declaring class
    std::optional<ValueRange> range{};  // a NumericValidator<unsigned int> over it
    std::vector<const framework::AttributeType*> attributes{};
};

struct RelationSpec {
    enum class Kind { ParentChild, ResultChild };

    framework::RelationId id;
    const char* name;            // "ParentProject", "ParentPort", "ResultParentPort"
    Kind kind;
    const char* sourceClassRef;  // "framework.Project", "core.Port"
    framework::ClassId sourceClassId;
    std::uint32_t minOccurs;
    std::optional<std::uint32_t> maxOccurs;  // none: "unbounded"
};

struct ScriptableClassSpec {
    framework::ClassId id;
    const char* name;         // "ArpNdConfig"
    const char* baseClass;    // "framework.Scriptable", "framework.Result", "framework.Command", ...
    const char* profile;      // "core" for data classes, "none" for the others
    const char* displayName;  // commands with a display name only, else null
    const framework::CMetaClass& parent;
    framework::CMetaClass::Factory factory;
    std::vector<EnumerationSpec> enumerations{};
    std::vector<PropertySpec> properties{};  // in id order
    std::vector<RelationSpec> relations{};    // in id order
    std::vector<const framework::AttributeType*> classAttributes{};  // in attachment order
};

}  // namespace zel::arp
