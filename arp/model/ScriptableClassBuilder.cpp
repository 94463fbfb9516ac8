/*
 * Turns a declarative class spec into the host's runtime description of the class. The constructor
 * makes and registers the metaclass, adds properties and relations, and last builds the archetype,
 * the store of default values. Each fact is given twice, as typed fields and as text tags, both
 * derived from the same spec. The builder owns the metaclass, the metaproperties, the archetype
 * and the tag texts, so it must live as long as the class is in use. Mistakes in a spec, such as
 * an unknown type or a bad default, surface as std::logic_error.
 */
#include "ScriptableClassBuilder.h"

#include <common/CChassisSlotPort.h>
#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <framework/CMetaClassManager.h>
#include <framework/CRelationManager.h>
#include <framework/CScriptable.h>
#include <framework/EnumProperty.h>
#include <framework/MetaClassInfo.h>
#include <framework/MetaEnumerationInfo.h>
#include <framework/MetaPropertyInfo.h>
#include <framework/MetaRelationInfo.h>
#include <framework/NumericValidator.h>
#include <framework/PropertyT.h>
#include <framework/ValueText.h>
#include <framework/VectorProperty.h>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace zel::arp {
namespace {

using framework::MetaPropertyInfo;
using framework::MetaRelationInfo;
using framework::Property;

std::string IdText(std::uint32_t id) {
    // Exactly enough for "0x", eight hex digits and the terminator: 0x09006003 becomes
    // "0x09006003".
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

const char* FlagText(bool flag) { return flag ? "true" : "false"; }

// Finds a spec's word in a code table; what only serves the message. An unknown word is a mistake
// in the spec, hence logic_error and no fallback code.
std::uint32_t Code(const std::map<std::string, std::uint32_t>& codes, const char* name, const char* what) {
    const auto found = codes.find(name);
    if (found == codes.end()) throw std::logic_error(std::string("unknown ") + what + " \"" + name + "\"");
    return found->second;
}

// These type names must match the chain in MakeArchetypeProperty: a type added to one needs adding
// to the other. This lookup runs first, so an unknown name already fails here.
std::uint32_t TypeCode(const char* type) {
    static const std::map<std::string, std::uint32_t> codes = {
        {"string", MetaPropertyInfo::TYPE_STRING}, {"u8", MetaPropertyInfo::TYPE_U8},
        {"u16", MetaPropertyInfo::TYPE_U16},       {"u32", MetaPropertyInfo::TYPE_U32},
        {"bool", MetaPropertyInfo::TYPE_BOOL},     {"csp", MetaPropertyInfo::TYPE_CSP},
        {"ip", MetaPropertyInfo::TYPE_IP},         {"mac", MetaPropertyInfo::TYPE_MAC},
        {"handle", MetaPropertyInfo::TYPE_HANDLE}, {"ipv6", MetaPropertyInfo::TYPE_IPV6},
    };
    return Code(codes, type, "property type");
}

std::uint32_t NotifyCode(const char* mode) {
    static const std::map<std::string, std::uint32_t> codes = {
        {"none", MetaPropertyInfo::NOTIFY_NONE},
        {"instant", MetaPropertyInfo::NOTIFY_INSTANT},
        {"queued", MetaPropertyInfo::NOTIFY_QUEUED},
        {"periodic", MetaPropertyInfo::NOTIFY_PERIODIC},
    };
    return Code(codes, mode, "notify mode");
}

// The empty text stands for the type's zero value (the IPv6 default of the ARP cache is written so).
template <typename T>
T ParseDefault(const PropertySpec& property) {
    const std::string text = property.defaultText;
    if (text.empty()) return T{};
    // "1000" with T as a 32-bit integer gives 1000, while a text that cannot be read as T ends in
    // the throw below, which names the property.
    if (auto value = framework::valuetext::FromText<T>(text)) return *value;
    throw std::logic_error("default \"" + text + "\" of " + property.name + " is no value of its type");
}

template <typename T>
std::unique_ptr<Property> MakeProperty(const PropertySpec& property, const framework::CMetaProperty& meta) {
    const T defaultValue = ParseDefault<T>(property);
    // A collection property is given the default as a single value of T, the same argument a plain
    // property gets.
    if (property.collection) return std::make_unique<framework::VectorProperty<T>>(defaultValue, &meta);
    return std::make_unique<framework::PropertyT<T>>(defaultValue, &meta);
}

template <typename T>
std::unique_ptr<Property> MakeEnumProperty(const PropertySpec& property, const framework::CMetaProperty& meta,
                                           const framework::MetaClassInfo& info) {
    // Searches only the enumerations declared by the class itself, so a row cannot borrow one from
    // another class by name.
    const auto enumeration = info.enumerations.find(property.enumeration);
    if (enumeration == info.enumerations.end())
        throw std::logic_error(std::string("enumeration ") + property.enumeration + " of " + property.name + " is not declared");
    // The default of an enumerated row is an enumerator's name, not a number: "USE_TX_ENCAP" is
    // found in the table and stored as 0.
    const auto value = enumeration->second.FindValue(property.defaultText);
    if (!value) throw std::logic_error(std::string("default of ") + property.name + " is no enumerator");
    return std::make_unique<framework::EnumProperty<T>>(static_cast<T>(*value), &meta);
}

std::unique_ptr<Property> MakeArchetypeProperty(const PropertySpec& property, const framework::CMetaProperty& meta,
                                                const framework::MetaClassInfo& info) {
    const std::string type = property.type;
    // Every u8 row is taken as enumerated and so must name an enumeration. A u16 row may go either
    // way, which is why it is tested twice, the enumerated case first.
    if (type == "u8") return MakeEnumProperty<std::uint8_t>(property, meta, info);
    if (type == "u16" && property.enumeration) return MakeEnumProperty<std::uint16_t>(property, meta, info);
    if (type == "u16") return MakeProperty<std::uint16_t>(property, meta);
    // Handles are stored as plain 32-bit numbers; only the type code in the metadata tells them
    // from u32.
    if (type == "u32" || type == "handle") return MakeProperty<std::uint32_t>(property, meta);
    if (type == "bool") return MakeProperty<bool>(property, meta);
    if (type == "string") return MakeProperty<std::string>(property, meta);
    if (type == "ip") return MakeProperty<common::CIpAddress>(property, meta);
    if (type == "ipv6") return MakeProperty<common::CIpv6Address>(property, meta);
    if (type == "mac") return MakeProperty<common::CMacAddress>(property, meta);
    if (type == "csp") return MakeProperty<common::CChassisSlotPort>(property, meta);
    throw std::logic_error("unknown property type \"" + type + "\"");
}

}  // namespace

// The order matters: tags and enumerations go into info before the metaclass is made from it,
// properties and relations need the metaclass, and the archetype needs the properties.
ScriptableClassBuilder::ScriptableClassBuilder(const ScriptableClassSpec& spec) {
    framework::MetaClassInfo info;
    info.id = spec.id;
    info.name = spec.name;
    info.InitializeTagInfo(ClassTags(spec));
    for (const auto& enumeration : spec.enumerations) {
        // Creates the entry on first use; a name declared twice would reach the same entry again.
        auto& entry = info.enumerations[enumeration.name];
        entry.SetIsFlags(false);
        entry.Initialize(enumeration.table);
    }
    // Factory and destroyer are passed as a pair: objects made with new in Create are given back
    // through delete. The parent is passed by address and must outlive this class.
    m_metaClass = std::make_unique<framework::CMetaClass>(info, &spec.parent, spec.factory, &DestroyScriptableInstance);
    framework::CMetaClassManager::Instance().Register(*m_metaClass);
    for (const auto& property : spec.properties) AddProperty(spec, property);
    for (const auto& relation : spec.relations) AddRelation(spec, relation);
    for (const auto* attribute : spec.classAttributes) m_metaClass->AddAttribute(*attribute);
    // Last, since it looks up each metaproperty that AddProperty has put into the metaclass.
    BuildArchetype(spec);
}

// Turns key and text pairs into a null-terminated table of C strings that stays valid with the
// builder. The texts move into m_texts and the table points at them; the keys are kept as bare
// pointers and so must be literals or live as long.
const framework::ConstStrPtrPair* ScriptableClassBuilder::KeepTable(std::vector<std::pair<const char*, std::string>> tags) {
    TagTable& table = m_tagTables.emplace_back();
    // Relies on m_texts leaving its elements in place as it grows, because the pointers of earlier
    // texts are already in tables.
    for (auto& [key, value] : tags) table.push_back({key, m_texts.emplace_back(std::move(value)).c_str()});
    table.push_back({nullptr, nullptr});
    // Taken only after the last push_back, which could have moved the table's storage.
    return table.data();
}

const framework::ConstStrPtrPair* ScriptableClassBuilder::ClassTags(const ScriptableClassSpec& spec) {
    std::vector<std::pair<const char*, std::string>> tags = {{"profile", spec.profile}};
    // A class may have no display name, as CL2LearningConfig has none. The tag is then left out,
    // since a std::string cannot be made from a null pointer.
    if (spec.displayName) tags.emplace_back("displayName", spec.displayName);
    tags.insert(tags.end(), {
        {"name", spec.name}, {"isReadOnly", "false"}, {"isInternal", "false"}, {"noSave", "false"},
        {"isSingleton", "false"}, {"idlMapped", "na"}, {"canCreate", "true"}, {"baseClass", spec.baseClass},
        {"id", IdText(spec.id)}, {"ilMapped", "na"},
    });
    return KeepTable(std::move(tags));
}

// Unlike a class, a property needs a non-null display name, and its default text must be non-null
// too. The occurrence tags follow collection: "0" and "unbounded" for a collection, "1" and "1"
// for a single value, matching the numbers AddProperty sets.
const framework::ConstStrPtrPair* ScriptableClassBuilder::PropertyTags(const PropertySpec& property) {
    return KeepTable({
        {"category", property.category}, {"collectionType", "vector"}, {"displayName", property.displayName},
        {"name", property.name}, {"minOccurs", property.collection ? "0" : "1"}, {"format", "number"},
        {"default", property.defaultText}, {"isInternal", FlagText(property.isInternal)},
        {"isDeprecated", "false"}, {"isDataStream", "false"}, {"noSave", FlagText(property.noSave)},
        {"isReadOnly", FlagText(property.isReadOnly)}, {"nullable", "false"},
        {"maxOccurs", property.collection ? "unbounded" : "1"}, {"idlMapped", "true"},
        {"onModifyNotifyMode", property.notifyMode}, {"type", property.type}, {"id", IdText(property.id)},
        {"ilMapped", "true"},
    });
}

// The class being built is the destination, the child end, and the spec's source class is the
// parent. Only a result link names its two ends; for a parent-child link both are "none".
const framework::ConstStrPtrPair* ScriptableClassBuilder::RelationTags(const ScriptableClassSpec& spec,
                                                                       const RelationSpec& relation) {
    const bool result = relation.kind == RelationSpec::Kind::ResultChild;
    return KeepTable({
        {"srcName", result ? "ResultParent" : "none"}, {"dstClassRef", spec.name},
        {"minOccurs", std::to_string(relation.minOccurs)}, {"dstName", result ? "ResultChild" : "none"},
        {"isInternal", "false"}, {"embedDstInIlClass", "false"}, {"allowDuplicate", "false"},
        {"embedSrcInIlClass", "false"}, {"srcClassRef", relation.sourceClassRef},
        {"maxOccurs", relation.maxOccurs ? std::to_string(*relation.maxOccurs) : "unbounded"},
        {"saveAtSource", "true"}, {"type", result ? "framework.ResultChild" : "framework.ParentChild"},
        {"id", IdText(relation.id)}, {"name", relation.name},
    });
}

void ScriptableClassBuilder::AddProperty(const ScriptableClassSpec& spec, const PropertySpec& property) {
    MetaPropertyInfo info;
    info.id = property.id;
    info.name = property.name;
    info.typeCode = TypeCode(property.type);
    info.typeName = property.type;
    info.isInternal = property.isInternal;
    info.isReadOnly = property.isReadOnly;
    info.noSave = property.noSave;
    info.minOccurs = property.collection ? 0 : 1;
    info.maxOccurs = property.collection ? MetaPropertyInfo::UNBOUNDED : 1;
    info.notifyMode = NotifyCode(property.notifyMode);
    // An enumeration is referred to by class id and name, with the id of the class being built, so
    // it has to be declared in the same spec.
    if (property.enumeration) info.enumeration = {spec.id, property.enumeration};
    // The validator works on unsigned int whatever the row's type, so a range makes sense for
    // unsigned numeric rows only.
    if (property.range)
        info.validator.SetImpl(new framework::NumericValidator<unsigned int>(property.range->minimum, property.range->maximum));
    info.InitializeTagInfo(PropertyTags(property));

    // Made inside m_metaProperties and not as a local, so that the metaproperty given to the
    // metaclass lives on with the builder.
    framework::CMetaProperty& meta = m_metaProperties.emplace_back();
    meta.SetMetaInfo(info);
    for (const auto* attribute : property.attributes) meta.AddAttribute(*attribute);
    m_metaClass->AddProperty(meta);
}

void ScriptableClassBuilder::AddRelation(const ScriptableClassSpec& spec, const RelationSpec& relation) {
    const bool result = relation.kind == RelationSpec::Kind::ResultChild;
    MetaRelationInfo info;
    info.id = relation.id;
    info.kind = result ? MetaRelationInfo::KIND_RESULT_CHILD : MetaRelationInfo::KIND_PARENT_CHILD;
    info.sourceClassId = relation.sourceClassId;
    info.destinationClassId = spec.id;
    info.minOccurs = relation.minOccurs;
    // No maximum becomes the UNBOUNDED constant: "ResultParentPort" gets 0 to UNBOUNDED,
    // "ParentProject" 1 to 1.
    info.maxOccurs = relation.maxOccurs.value_or(MetaRelationInfo::UNBOUNDED);
    info.name = relation.name;
    info.typeName = result ? "ResultChild" : "ParentChild";
    info.saveAtSource = true;
    info.InitializeTagInfo(RelationTags(spec, relation));
    // Relations go to the global relation manager and not to the metaclass, tied to this class
    // only by destinationClassId.
    framework::CRelationManager::Instance().AddRelation(info);
}

// Gathers the default of each declared property, then those of the ancestors, and hands the
// finished store to the metaclass.
void ScriptableClassBuilder::BuildArchetype(const ScriptableClassSpec& spec) {
    m_archetype = std::make_unique<framework::ArchetypeDataStore>(*m_metaClass);
    for (const auto& property : spec.properties) {
        // Relies on AddProperty having run for each row of the same spec; the result is used
        // without a null check.
        const framework::CMetaProperty* meta = m_metaClass->FindProperty(property.id);
        m_archetype->AddProperty(MakeArchetypeProperty(property, *meta, m_metaClass->GetMetaInfo()).release(), false);
    }
    // Walks from the direct parent up to the root, passing over ancestors that have no archetype,
    // so inherited properties get defaults too.
    for (const framework::CMetaClass* ancestor = m_metaClass->GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (const framework::ArchetypeDataStore* inherited = ancestor->GetArchetypeDataStore())
            m_archetype->Merge(*inherited);
    m_metaClass->SetArchetypeDataStore(*m_archetype);
}

// Deletes through the base pointer: virtual dispatch reaches the derived destructor even where
// that is protected, as in CL2LearningConfig, whose destructor then withdraws its delegate.
void DestroyScriptableInstance(framework::CScriptable* object) { delete object; }

}  // namespace zel::arp
