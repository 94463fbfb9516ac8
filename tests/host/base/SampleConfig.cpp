/*
 * Builds the run-time description of one scriptable class: its metaclass, properties, enumeration,
 * parent relation, attributes and default values. The first call of GetMetaClassStatic runs
 * InitStaticMetaClass, and a constant at the end of the code makes that call at load. The tables
 * at the top feed the build, which registers the class and its relation with their managers. The
 * order matters: properties are added before the archetype, whose defaults look them up by id.
 * What the metaclass is given by reference is a function-local static, so it outlives the call.
 */
#include "SampleConfig.h"

#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributePropertyDescription.h>
#include <framework/CMetaClassManager.h>
#include <framework/ArchetypeDataStore.h>
#include <framework/CProject.h>
#include <framework/CRelationManager.h>
#include <framework/EnumProperty.h>
#include <framework/MetaClassInfo.h>
#include <framework/MetaPropertyInfo.h>
#include <framework/MetaRelationInfo.h>
#include <framework/NumericValidator.h>
#include <framework/PropertyT.h>
#include <framework/VectorProperty.h>

#include <iterator>
#include <new>

namespace zel::test {

using namespace zel::framework;

namespace {

// The table is passed as a bare pointer, so the pair of nulls marks its end. The tags repeat as
// text what the code sets as typed values, here CLASS_ID and the name; a change to one needs the
// same change to the other.
const ConstStrPtrPair kClassTags[] = {
    {"profile", "core"}, {"name", "SampleConfig"}, {"isReadOnly", "false"}, {"isInternal", "false"},
    {"noSave", "false"}, {"isSingleton", "false"}, {"idlMapped", "na"}, {"canCreate", "true"},
    {"baseClass", "framework.Scriptable"}, {"id", "0x7F001000"}, {"ilMapped", "na"}, {nullptr, nullptr}};

// The id, the class ends and the occurrence limits here match the fields of the MetaRelationInfo
// filled below.
const ConstStrPtrPair kRelationTags[] = {
    {"srcName", "none"}, {"dstClassRef", "SampleConfig"}, {"minOccurs", "1"}, {"dstName", "none"},
    {"srcClassRef", "framework.Project"}, {"maxOccurs", "1"}, {"saveAtSource", "true"},
    {"type", "framework.ParentChild"}, {"id", "0x7F001001"}, {"name", "ParentProject"}, {nullptr, nullptr}};

// The default of 3 is text only; the value an object reads comes from the archetype, where 3 is
// given again.
const ConstStrPtrPair kRetryCountTags[] = {{"category", "config"}, {"name", "RetryCount"}, {"default", "3"},
                                           {"type", "u32"}, {"id", "0x7F001002"}, {nullptr, nullptr}};
const ConstStrPtrPair kModeTags[] = {{"category", "config"}, {"name", "Mode"}, {"default", "MODE_A"},
                                     {"type", "u8"}, {"id", "0x7F001003"}, {nullptr, nullptr}};
const ConstStrPtrPair kLinesTags[] = {{"category", "output"}, {"name", "Lines"}, {"maxOccurs", "unbounded"},
                                      {"type", "string"}, {"id", "0x7F001004"}, {nullptr, nullptr}};
const ConstStrPtrPair kEnabledTags[] = {{"category", "config"}, {"name", "Enabled"}, {"default", "true"},
                                        {"type", "bool"}, {"id", "0x7F001005"}, {nullptr, nullptr}};
const ConstStrPtrPair kGatewayTags[] = {{"category", "config"}, {"name", "Gateway"}, {"default", "192.0.2.1"},
                                        {"type", "ip"}, {"id", "0x7F001006"}, {nullptr, nullptr}};

// The null name ends the list. The value 0 could not, since MODE_A has it.
const EnumNameValuePair kModes[] = {{"MODE_A", 0}, {"MODE_B", 1}, {"MODE_C", 2}, {nullptr, 0}};

// The typed half of a property's description, with a pointer to its tags. A property without an
// enumeration has an empty string there, not null, because the build loop reads its first
// character.
struct PropertyRow {
    PropId id;
    const char* name;
    std::uint32_t typeCode;
    const char* typeName;
    std::uint32_t maxOccurs;
    const char* enumeration;
    const ConstStrPtrPair* tags;
};

// Keep the order: attributes are attached below by position, 0 for RetryCount and 2 for Lines.
const PropertyRow kProperties[] = {
    {CSampleConfig::PROP_RETRY_COUNT, "RetryCount", MetaPropertyInfo::TYPE_U32, "u32", 1, "", kRetryCountTags},
    {CSampleConfig::PROP_MODE, "Mode", MetaPropertyInfo::TYPE_U8, "u8", 1, "EnumSampleMode", kModeTags},
    {CSampleConfig::PROP_LINES, "Lines", MetaPropertyInfo::TYPE_STRING, "string", MetaPropertyInfo::UNBOUNDED, "",
     kLinesTags},
    {CSampleConfig::PROP_ENABLED, "Enabled", MetaPropertyInfo::TYPE_BOOL, "bool", 1, "", kEnabledTags},
    {CSampleConfig::PROP_GATEWAY, "Gateway", MetaPropertyInfo::TYPE_IP, "ip", 1, "", kGatewayTags},
};

}  // namespace

// The destructor of CSampleConfig is protected, so the object is deleted as a CScriptable; the
// virtual destructor still runs the derived part.
void DestroySampleInstance(CScriptable* object) { delete object; }

// Gives null when no memory is left, as the allocation does not throw. It is a member because the
// constructor is protected.
CScriptable* CSampleConfig::Factory() { return new (std::nothrow) CSampleConfig; }

const CMetaClass& CSampleConfig::InitStaticMetaClass() {
    static bool built = false;
    static const CMetaClass* kept = nullptr;
    if (built) return *kept;
    built = true;

    MetaClassInfo classInfo;
    classInfo.id = CLASS_ID;
    classInfo.name = "SampleConfig";
    classInfo.InitializeTagInfo(kClassTags);
    MetaEnumerationInfo& modes = classInfo.enumerations["EnumSampleMode"];
    modes.SetIsFlags(false);
    modes.Initialize(kModes);

    // classInfo has to be complete by now, enumeration included. Asking for the parent's metaclass
    // as an argument makes sure that one exists first.
    static CMetaClass metaClass(classInfo, &CScriptable::GetMetaClassStatic(), &Factory, &DestroySampleInstance);
    CMetaClassManager::Instance().Register(metaClass);

    static AttributePropertyDescription retryDescription("How often a request is sent again");
    static core::AttributeValidHandleTypes lineHandleTypes("Port,StreamBlock");
    static CMetaProperty metaProperties[std::size(kProperties)];
    for (std::size_t i = 0; i < std::size(kProperties); ++i) {
        const PropertyRow& row = kProperties[i];
        // Made afresh for each row, so the enumeration of Mode or the validator of RetryCount does
        // not carry over to the next property.
        MetaPropertyInfo info;
        info.id = row.id;
        info.name = row.name;
        info.typeCode = row.typeCode;
        info.typeName = row.typeName;
        info.maxOccurs = row.maxOccurs;
        // A single value must be present, while a collection may be empty: Lines, with an
        // unbounded maximum, gets a minimum of 0.
        info.minOccurs = row.maxOccurs == 1 ? 1 : 0;
        info.notifyMode = MetaPropertyInfo::NOTIFY_PERIODIC;
        // The name has to equal the key used for classInfo.enumerations above; the class id says
        // which class holds it.
        if (*row.enumeration) info.enumeration = {CLASS_ID, row.enumeration};
        // Only RetryCount gets a range, 0 to 100; its default of 3 lies within it.
        if (row.id == PROP_RETRY_COUNT) info.validator.SetImpl(new NumericValidator<unsigned int>(0, 100));
        info.InitializeTagInfo(row.tags);
        metaProperties[i].SetMetaInfo(info);
        metaClass.AddProperty(metaProperties[i]);
    }
    metaProperties[0].AddAttribute(retryDescription);
    metaProperties[2].AddAttribute(lineHandleTypes);

    // The project is the source and this class the destination. With minimum and maximum both 1, a
    // sample has exactly one parent project.
    MetaRelationInfo relation;
    relation.id = REL_PARENT_PROJECT;
    relation.kind = MetaRelationInfo::KIND_PARENT_CHILD;
    relation.sourceClassId = CProject::CLASS_ID;
    relation.destinationClassId = CLASS_ID;
    relation.minOccurs = 1;
    relation.maxOccurs = 1;
    relation.name = "ParentProject";
    relation.typeName = "ParentChild";
    relation.saveAtSource = true;
    relation.InitializeTagInfo(kRelationTags);
    CRelationManager::Instance().AddRelation(relation);

    static core::AttributeSequenceable sequenceable(true);
    static AttributeCommandCategory category("Learning");
    metaClass.AddAttribute(sequenceable);
    metaClass.AddAttribute(category);

    // Each default is built with the CMetaProperty found by id, so this has to follow the loop
    // that added them. The values match the tags by hand: 0 is MODE_A, and the address is the one
    // in the Gateway tag.
    static ArchetypeDataStore archetype(metaClass);
    archetype.AddProperty(new PropertyT<unsigned int>(3, metaClass.FindProperty(PROP_RETRY_COUNT)), false);
    archetype.AddProperty(new EnumProperty<unsigned char>(0, metaClass.FindProperty(PROP_MODE)), false);
    archetype.AddProperty(new VectorProperty<std::string>("", metaClass.FindProperty(PROP_LINES)), false);
    archetype.AddProperty(new PropertyT<bool>(true, metaClass.FindProperty(PROP_ENABLED)), false);
    archetype.AddProperty(
        new PropertyT<common::CIpAddress>(common::CIpAddress(192, 0, 2, 1), metaClass.FindProperty(PROP_GATEWAY)),
        false);
    // Walks from the nearest parent up to the root, where GetParent gives null, and passes over
    // ancestors that have no archetype. The class's own defaults are already in place when theirs
    // are merged.
    for (const CMetaClass* ancestor = metaClass.GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (const ArchetypeDataStore* inherited = ancestor->GetArchetypeDataStore()) archetype.Merge(*inherited);
    metaClass.SetArchetypeDataStore(archetype);

    kept = &metaClass;
    return metaClass;
}

// The local static runs the build on the first call only; later calls just return the reference.
const CMetaClass& CSampleConfig::GetMetaClassStatic() {
    static const CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const CMetaClass& CSampleConfig::GetMetaClass() const { return GetMetaClassStatic(); }

// The owner is set before the collection is handed out, so a caller never gets it without this
// object as its owner. The cast to a reference throws std::bad_cast if the property is of another
// type.
CollectionProperty<std::string>& CSampleConfig::GetLines() {
    auto& lines = dynamic_cast<CollectionProperty<std::string>&>(*GetDataStore().GetProperty(PROP_LINES, this));
    lines.SetOwner(this);
    return lines;
}

// Uses the const look-up and sets no owner, so it suits callers that only read.
const CollectionProperty<std::string>& CSampleConfig::GetLines() const {
    return dynamic_cast<const CollectionProperty<std::string>&>(*GetDataStore().GetProperty(PROP_LINES));
}

namespace {
// Built at load, as a plug-in unit's start-up does.
const CMetaClass& kSampleConfigClass = CSampleConfig::GetMetaClassStatic();
}  // namespace

}  // namespace zel::test
