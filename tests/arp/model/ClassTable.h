// Checks of a plug-in class's description against its tables: class tags, properties, enumerations,
// relations, and the typed accessors over a fresh object.
//
// The expected type and notify codes are written here as numbers, apart from the host's constants, so
// that a wrong constant on either side shows.
#pragma once

#include <framework/CMetaClass.h>
#include <framework/CMetaClassManager.h>
#include <framework/CRelationManager.h>
#include <framework/CScriptable.h>
#include <framework/EnumProperty.h>
#include <framework/MetaEnumerationInfo.h>
#include <framework/NumericValidator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arptest {

using zel::framework::ClassId;
using zel::framework::CMetaClass;
using zel::framework::PropId;
using zel::framework::RelationId;

// The buffer holds exactly "0x", eight digits and the terminating zero. The digits are zero-padded
// and upper case, so 0x0900900A gives "0x0900900A"; the id tags are compared as text, so lower
// case or a shorter form would not match.
inline std::string IdText(std::uint32_t id) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

// The row names the parent twice: baseClass is the text expected in the tag, while parent is the
// description object itself, held by reference, so it must outlive the row.
struct ClassRow {
    ClassId id;
    const char* name;
    const char* baseClass;
    const char* profile;
    const CMetaClass& parent;
};

// The parent and the registered class are compared by address, so the manager must hand out this
// very object under the id, not an equal copy.
inline void ExpectClass(const CMetaClass& meta, const ClassRow& row) {
    EXPECT_EQ(meta.GetClassId(), row.id);
    EXPECT_EQ(meta.GetName(), row.name);
    EXPECT_EQ(meta.GetParent(), &row.parent);
    EXPECT_EQ(zel::framework::CMetaClassManager::Instance().GetClass(row.id), &meta);
    // The constants in this table restrict the helper to classes that are creatable, saved, not
    // internal and not singletons. Only the tags listed are compared; a test checks further ones,
    // such as displayName, itself.
    const std::map<std::string, std::string> tags = {
        {"profile", row.profile},  {"name", row.name},       {"isReadOnly", "false"}, {"isInternal", "false"},
        {"noSave", "false"},       {"isSingleton", "false"}, {"idlMapped", "na"},     {"canCreate", "true"},
        {"baseClass", row.baseClass}, {"id", IdText(row.id)}, {"ilMapped", "na"},
    };
    for (const auto& [key, value] : tags) EXPECT_EQ(meta.GetMetaInfo().GetTag(key), value) << key;
}

// Rows are filled by position. The last three fields have defaults, so a plain property stops
// after isReadOnly, but a collection without an enumeration must pass nullptr first so that its
// true lands on collection.
struct PropertyRow {
    PropId id;
    const char* name;
    const char* displayName;
    const char* type;
    const char* defaultText;
    const char* category;
    const char* notifyMode;
    bool isInternal;
    bool noSave;
    bool isReadOnly;
    const char* enumeration = nullptr;
    bool collection = false;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> range = std::nullopt;
};

// A type missing from the table makes at() throw, so a mistyped row fails its test instead of
// quietly getting code 0, which means string here. An enumerated property goes by its storage
// type: "u8" gives 1.
inline std::uint32_t TypeCode(const std::string& type) {
    static const std::map<std::string, std::uint32_t> codes = {
        {"string", 0}, {"u8", 1}, {"u16", 3}, {"u32", 4}, {"bool", 12}, {"csp", 14},
        {"ip", 15},    {"mac", 16}, {"handle", 17}, {"ipv6", 18},
    };
    return codes.at(type);
}

// As with the type codes, an unknown mode throws rather than passing for "none", which is 0.
inline std::uint32_t NotifyCode(const std::string& mode) {
    static const std::map<std::string, std::uint32_t> codes = {{"none", 0}, {"instant", 1}, {"queued", 2}, {"periodic", 3}};
    return codes.at(mode);
}

inline const char* FlagText(bool flag) { return flag ? "true" : "false"; }

// This checks the description in its text form, and ExpectPropertyInfo checks the same row in its
// typed form. A collection expects "0" and "unbounded" where a single value expects "1" and "1";
// collectionType is "vector" for both.
inline void ExpectPropertyTags(const zel::framework::MetaPropertyInfo& info, const PropertyRow& row) {
    const std::map<std::string, std::string> tags = {
        {"category", row.category},
        {"collectionType", "vector"},
        {"displayName", row.displayName},
        {"name", row.name},
        {"minOccurs", row.collection ? "0" : "1"},
        {"maxOccurs", row.collection ? "unbounded" : "1"},
        {"format", "number"},
        {"default", row.defaultText},
        {"isInternal", FlagText(row.isInternal)},
        {"noSave", FlagText(row.noSave)},
        {"isReadOnly", FlagText(row.isReadOnly)},
        {"isDeprecated", "false"},
        {"isDataStream", "false"},
        {"nullable", "false"},
        {"idlMapped", "true"},
        {"ilMapped", "true"},
        {"onModifyNotifyMode", row.notifyMode},
        {"type", row.type},
        {"id", IdText(row.id)},
    };
    for (const auto& [key, value] : tags) EXPECT_EQ(info.GetTag(key), value) << key;
}

inline void ExpectPropertyInfo(const CMetaClass& meta, const zel::framework::MetaPropertyInfo& info,
                               const PropertyRow& row) {
    EXPECT_EQ(info.name, row.name);
    EXPECT_EQ(info.typeCode, TypeCode(row.type));
    EXPECT_EQ(info.typeName, row.type);
    EXPECT_EQ(info.notifyMode, NotifyCode(row.notifyMode));
    EXPECT_EQ(info.isInternal, row.isInternal);
    EXPECT_EQ(info.noSave, row.noSave);
    EXPECT_EQ(info.isReadOnly, row.isReadOnly);
    EXPECT_EQ(info.minOccurs, row.collection ? 0u : 1u);
    // The typed form has no word for unbounded: the largest 32-bit value stands where the tag says
    // "unbounded".
    EXPECT_EQ(info.maxOccurs, row.collection ? 0xFFFFFFFFu : 1u);
    // An enumeration is referred to by the id of its owning class and its name. A row can
    // therefore only name an enumeration of the class under test, and a property without one must
    // carry id 0 and an empty name.
    EXPECT_EQ(info.enumeration.classId, row.enumeration ? meta.GetClassId() : 0u);
    EXPECT_EQ(info.enumeration.name, row.enumeration ? row.enumeration : "");
    // The cast gives null both for no validator and for one of another kind, so a row with a range
    // demands a numeric validator over unsigned int.
    const auto* validator = dynamic_cast<const zel::framework::NumericValidator<unsigned int>*>(info.validator.GetImpl());
    // This must stop the helper on a mismatch: past it, a non-null validator implies that the row
    // has a range, which the lines below dereference. It returns from this helper only, so the
    // caller still goes on to the tags.
    ASSERT_EQ(validator != nullptr, row.range.has_value());
    if (validator) {
        EXPECT_EQ(validator->GetMinimum(), row.range->first);
        EXPECT_EQ(validator->GetMaximum(), row.range->second);
    }
}

// The class's own properties are exactly the rows, in id order, each as its row describes it, and the
// archetype holds a default for each (an enumerated one as an enumeration property).
inline void ExpectProperties(const CMetaClass& meta, const std::vector<PropertyRow>& rows) {
    std::vector<PropId> expectedIds, actualIds;
    for (const auto& row : rows) expectedIds.push_back(row.id);
    for (const auto* property : meta.GetProperties()) actualIds.push_back(property->GetMetaInfo().id);
    // Comparing whole vectors catches a missing, extra, repeated or misplaced property, which
    // looking up each row by id below would not.
    EXPECT_EQ(actualIds, expectedIds);
    const auto* archetype = meta.GetArchetypeDataStore();
    ASSERT_NE(archetype, nullptr);
    for (const auto& row : rows) {
        // The helpers called below don't know which row they serve; the trace adds the property's
        // name to their failure messages.
        SCOPED_TRACE(row.name);
        const auto* property = meta.FindProperty(row.id);
        ASSERT_NE(property, nullptr);
        ExpectPropertyInfo(meta, property->GetMetaInfo(), row);
        ExpectPropertyTags(property->GetMetaInfo(), row);
        const auto* value = archetype->GetProperty(row.id);
        ASSERT_NE(value, nullptr);
        // Compared by address: the default must refer to the same property object that the class
        // returns for this id.
        EXPECT_EQ(&value->GetMetaProperty(), property);
        // The cast recognises only enumerations stored in one byte, so a row that names an
        // enumeration needs an 8-bit property.
        const bool enumerated = dynamic_cast<const zel::framework::EnumProperty<std::uint8_t>*>(value) != nullptr;
        EXPECT_EQ(enumerated, row.enumeration != nullptr);
    }
}

using EnumEntries = std::vector<std::pair<std::string, std::uint64_t>>;

// The entries are compared as an ordered list, so the same names and values in another order fail.
// The enumeration must also hold alternatives, not flags to be combined.
inline void ExpectEnumeration(const CMetaClass& meta, const std::string& name, const EnumEntries& expected) {
    SCOPED_TRACE(name);
    const auto* enumeration = meta.FindEnumeration(name);
    ASSERT_NE(enumeration, nullptr);
    EXPECT_FALSE(enumeration->IsFlags());
    EnumEntries actual;
    for (const auto& entry : enumeration->GetEntries()) actual.emplace_back(entry.name, entry.value);
    EXPECT_EQ(actual, expected);
}

struct RelationRow {
    RelationId id;
    const char* name;
    bool resultChild;
    ClassId sourceClassId;
    const char* sourceClassRef;
    std::uint32_t minOccurs;
    std::optional<std::uint32_t> maxOccurs;  // none: unbounded
};

// The class under test is the destination of each relation here. Relations are fetched from the
// manager by id, one per row, so those without a row are not compared.
inline void ExpectRelations(const CMetaClass& meta, const std::vector<RelationRow>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* relation = zel::framework::CRelationManager::Instance().GetRelation(row.id);
        ASSERT_NE(relation, nullptr);
        EXPECT_EQ(relation->kind, row.resultChild ? 2u : 1u);
        EXPECT_EQ(relation->sourceClassId, row.sourceClassId);
        EXPECT_EQ(relation->destinationClassId, meta.GetClassId());
        EXPECT_EQ(relation->minOccurs, row.minOccurs);
        // The same limit is checked as a number here and as text below: a maximum of 1 expects 1
        // and "1", while none expects 0xFFFFFFFF and "unbounded".
        EXPECT_EQ(relation->maxOccurs, row.maxOccurs.value_or(0xFFFFFFFFu));
        EXPECT_EQ(relation->name, row.name);
        EXPECT_EQ(relation->typeName, row.resultChild ? "ResultChild" : "ParentChild");
        EXPECT_TRUE(relation->saveAtSource);
        EXPECT_FALSE(relation->isInternal);
        EXPECT_FALSE(relation->allowDuplicate);
        const std::map<std::string, std::string> tags = {
            {"srcName", row.resultChild ? "ResultParent" : "none"},
            {"dstName", row.resultChild ? "ResultChild" : "none"},
            {"dstClassRef", meta.GetName()},
            {"srcClassRef", row.sourceClassRef},
            {"minOccurs", std::to_string(row.minOccurs)},
            {"maxOccurs", row.maxOccurs ? std::to_string(*row.maxOccurs) : "unbounded"},
            {"type", row.resultChild ? "framework.ResultChild" : "framework.ParentChild"},
            {"isInternal", "false"},
            {"embedDstInIlClass", "false"},
            {"allowDuplicate", "false"},
            {"embedSrcInIlClass", "false"},
            {"saveAtSource", "true"},
            {"id", IdText(row.id)},
            {"name", row.name},
        };
        for (const auto& [key, value] : tags) EXPECT_EQ(relation->GetTag(key), value) << key;
    }
}

// One property's typed accessor pair on a fresh object: the getter reads the default, the setter stores
// another value under the property's own id, and the getter reads it back.
template <typename C>
struct AccessorRow {
    // The check hides the property's value type, so rows for numbers, strings and other types fit
    // in one vector.
    PropId id;
    std::function<void(C&)> check;
};

// The getter, the default and the other value must all give the same T, so callers write 0u or
// std::uint8_t{...} instead of a bare 0. The setter's parameter has its own type S, as it may be a
// reference to T.
template <typename C, typename T, typename S>
AccessorRow<C> Accessor(PropId id, T (C::*get)() const, void (C::*set)(S), T defaultValue, T other) {
    // Everything is captured by copy because the check runs after this function has returned.
    return {id, [=](C& object) {
                EXPECT_EQ((object.*get)(), defaultValue) << "default";
                (object.*set)(other);
                // Reading by id goes round the getter, so a getter and setter that share a wrong
                // id are caught. The other value must differ from the default, or a setter that
                // does nothing would pass.
                EXPECT_EQ(object.template GetValue<T>(id), other) << "stored under its id";
                EXPECT_EQ((object.*get)(), other) << "read back";
            }};
}

// Every own property of the class has its row, and each row holds on a fresh object from make.
template <typename C>
void ExpectAccessors(const std::vector<AccessorRow<C>>& rows, const std::function<C&()>& make) {
    std::vector<PropId> covered, properties;
    for (const auto& row : rows) covered.push_back(row.id);
    for (const auto* property : C::GetMetaClassStatic().GetProperties()) properties.push_back(property->GetMetaInfo().id);
    // Order counts as well: the rows must follow the order in which the class lists its
    // properties.
    EXPECT_EQ(covered, properties);
    for (const auto& row : rows) {
        SCOPED_TRACE(IdText(row.id));
        // Each row gets an object of its own, so what one setter stores can't disturb the default
        // that the next row expects.
        row.check(make());
    }
}

}  // namespace arptest
