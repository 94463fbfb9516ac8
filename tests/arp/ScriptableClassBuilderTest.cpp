// The class pattern every scriptable class of the plug-in is built on, shown on a sample class.
#include "model/ScriptableClassBuilder.h"

#include <framework/AttributeCommandCategory.h>
#include <framework/CMetaClassManager.h>
#include <framework/CMetaProperty.h>
#include <framework/CProject.h>
#include <framework/CRelationManager.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <framework/MetaEnumerationInfo.h>
#include <framework/MetaPropertyInfo.h>
#include <framework/MetaRelationInfo.h>
#include <framework/NumericValidator.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zel;
using framework::CScriptable;
using framework::MetaPropertyInfo;
using Tags = std::vector<std::pair<std::string, std::string>>;

constexpr framework::ClassId kSampleClass = 0x090FF000;

// The entry with the null name ends the table and is not a value of its own, so four array
// elements give three enumeration entries.
const framework::EnumNameValuePair kEnumSampleMode[] = {{"MODE_A", 0}, {"MODE_B", 1}, {"MODE_C", 2}, {nullptr, 0}};
const framework::AttributeCommandCategory kCategory("Learning");

// The sample follows the pattern in full: a static accessor that builds the class description
// once, an override that gives it for an instance, and a protected constructor, so that outside
// code has to go through the factory handed to the builder.
class CSample : public CScriptable {
public:
    // The local static is initialised on the first call, and the language guarantees that this
    // happens once even with several threads. Later calls return the same reference, which the
    // tests compare by address.
    static const framework::CMetaClass& GetMetaClassStatic() {
        static const framework::CMetaClass& metaClass = InitStaticMetaClass();
        return metaClass;
    }
    const framework::CMetaClass& GetMetaClass() const override { return GetMetaClassStatic(); }

protected:
    CSample() = default;

private:
    // A member can reach the protected constructor. The new object is handed out as a raw pointer;
    // the fixture gets rid of such objects by marking them deleted and collecting.
    static CScriptable* Create() { return new CSample; }
    static const framework::CMetaClass& InitStaticMetaClass() {
        // The builder is static as well, so it lives as long as the reference taken from it.
        // Fields left out of a property take the defaults of the specification: Rate does not
        // mention isInternal, noSave or isReadOnly, and the tests expect all three to be false.
        static const arp::ScriptableClassBuilder builder({
            .id = kSampleClass,
            .name = "Sample",
            .baseClass = "framework.Scriptable",
            .profile = "core",
            .displayName = nullptr,
            .parent = CScriptable::GetMetaClassStatic(),
            .factory = &Create,
            .enumerations = {{"EnumSampleMode", kEnumSampleMode}},
            .properties = {
                {.id = 0x090FF002, .name = "Rate", .displayName = "Rate (fps)", .type = "u32", .defaultText = "250",
                 .category = "config", .notifyMode = "periodic", .range = arp::ValueRange{0, 100000}},
                {.id = 0x090FF003, .name = "Retries", .displayName = "Retry Count", .type = "u32", .defaultText = "3",
                 .category = "config", .notifyMode = "periodic", .range = arp::ValueRange{0, 100}},
                {.id = 0x090FF004, .name = "Enabled", .displayName = "Enabled", .type = "bool", .defaultText = "true",
                 .category = "config", .notifyMode = "instant"},
                {.id = 0x090FF005, .name = "Mode", .displayName = "Mode", .type = "u8", .defaultText = "MODE_B",
                 .category = "internal", .notifyMode = "queued", .isInternal = true, .noSave = true,
                 .enumeration = "EnumSampleMode"},
                {.id = 0x090FF006, .name = "Pattern", .displayName = "Pattern", .type = "u16", .defaultText = "2222",
                 .category = "config", .notifyMode = "periodic"},
                {.id = 0x090FF007, .name = "Lines", .displayName = "Lines", .type = "string", .defaultText = "",
                 .category = "output", .notifyMode = "instant", .noSave = true, .isReadOnly = true, .collection = true,
                 .attributes = {&kCategory}},
                {.id = 0x090FF008, .name = "Gateway", .displayName = "Gateway", .type = "ip", .defaultText = "192.0.2.1",
                 .category = "config", .notifyMode = "none"},
            },
            .relations = {{0x090FF001, "ParentProject", arp::RelationSpec::Kind::ParentChild, "framework.Project",
                           framework::CProject::CLASS_ID, 1, 1}},
            .classAttributes = {},
        });
        return builder.MetaClass();
    }
};

constexpr framework::PropId kRate = 0x090FF002, kRetries = 0x090FF003, kEnabled = 0x090FF004, kMode = 0x090FF005,
                            kPattern = 0x090FF006, kLines = 0x090FF007, kGateway = 0x090FF008;

// Keeps the order in which the tags are stored, so that comparing two results also checks the
// order of the keys.
Tags TagsOf(const framework::TagInfo& info) {
    Tags tags;
    for (const auto& tag : info.GetTags()) tags.emplace_back(tag.key, tag.value);
    return tags;
}

// Owns the objects a test creates. TearDown runs before the destructor, so the first collect
// happens while those objects are still unmarked, and the destructor's collect comes after they
// have been marked.
class ScriptableClassBuilderTest : public ::testing::Test {
protected:
    void TearDown() override { framework::CSafePoint::Collect(); }

    // Initialised with each fixture, which makes sure the class is built before a test body asks
    // the host to create an object by class id.
    const framework::CMetaClass& meta = CSample::GetMetaClassStatic();

    // The pointer is stored before the cast, so that the destructor still cleans up when the
    // object is of another type and the reference cast throws.
    CSample& NewSample() {
        auto* object = framework::CScriptableCreator::Create(kSampleClass);
        objects.push_back(object);
        return dynamic_cast<CSample&>(*object);
    }
    // All objects are marked before the one collect, so that it finds the whole set. References
    // returned by NewSample are not to be used after this.
    ~ScriptableClassBuilderTest() override {
        for (auto* object : objects) object->MarkDelete(true, true);
        framework::CSafePoint::Collect();
    }
    std::vector<CScriptable*> objects;
};

TEST_F(ScriptableClassBuilderTest, BuildsOnceAndRegistersWithTheHost) {
    // Compares addresses, not contents: a second build would give another object and fail. The
    // manager must hold that same object too.
    EXPECT_EQ(&CSample::GetMetaClassStatic(), &meta);
    EXPECT_EQ(framework::CMetaClassManager::Instance().GetClass(kSampleClass), &meta);
    EXPECT_EQ(meta.GetParent(), &CScriptable::GetMetaClassStatic());
    EXPECT_EQ(meta.GetName(), "Sample");
    // Counts only the properties the sample declares; those of its ancestors can be read on an
    // object but are not in this list.
    EXPECT_EQ(meta.GetProperties().size(), 7u);
    ASSERT_NE(meta.GetArchetypeDataStore(), nullptr);
}

TEST_F(ScriptableClassBuilderTest, ClassTagsInTheFixedKeyOrder) {
    // The display name is null in the specification and there is no displayName tag in the list,
    // so a null leaves the tag out rather than giving it an empty value.
    const Tags expected = {{"profile", "core"},   {"name", "Sample"},        {"isReadOnly", "false"},
                           {"isInternal", "false"}, {"noSave", "false"},       {"isSingleton", "false"},
                           {"idlMapped", "na"},     {"canCreate", "true"},     {"baseClass", "framework.Scriptable"},
                           {"id", "0x090FF000"},    {"ilMapped", "na"}};
    EXPECT_EQ(TagsOf(meta.GetMetaInfo()), expected);
}

TEST_F(ScriptableClassBuilderTest, PropertyTagsOfSingleAndCollectionProperties) {
    // Every tag of a single property in its fixed order. Most come from defaults; a single
    // property has minOccurs and maxOccurs of 1.
    const Tags retries = {{"category", "config"},  {"collectionType", "vector"}, {"displayName", "Retry Count"},
                          {"name", "Retries"},     {"minOccurs", "1"},           {"format", "number"},
                          {"default", "3"},        {"isInternal", "false"},      {"isDeprecated", "false"},
                          {"isDataStream", "false"}, {"noSave", "false"},        {"isReadOnly", "false"},
                          {"nullable", "false"},   {"maxOccurs", "1"},           {"idlMapped", "true"},
                          {"onModifyNotifyMode", "periodic"}, {"type", "u32"},   {"id", "0x090FF003"},
                          {"ilMapped", "true"}};
    EXPECT_EQ(TagsOf(meta.FindProperty(kRetries)->GetMetaInfo()), retries);
    // Marking the property as a collection changes the bounds from 1 and 1 to 0 and unbounded. An
    // empty default text reads back as an empty string.
    const auto& lines = meta.FindProperty(kLines)->GetMetaInfo();
    EXPECT_EQ(lines.GetTag("minOccurs"), "0");
    EXPECT_EQ(lines.GetTag("maxOccurs"), "unbounded");
    EXPECT_EQ(lines.GetTag("isReadOnly"), "true");
    EXPECT_EQ(lines.GetTag("default"), "");
}

TEST_F(ScriptableClassBuilderTest, PropertyDescriptionsCarryTypeFlagsAndNotifyMode) {
    struct Row {
        framework::PropId id;
        std::uint32_t typeCode;
        std::uint32_t notifyMode;
        bool isInternal, noSave, isReadOnly;
        std::uint32_t maxOccurs;
    };
    // The rows cover each type and each notify mode the sample uses, so that the texts in the
    // specification are seen to become the right codes: "queued" gives NOTIFY_QUEUED and "none"
    // gives NOTIFY_NONE.
    const Row rows[] = {
        {kRate, MetaPropertyInfo::TYPE_U32, MetaPropertyInfo::NOTIFY_PERIODIC, false, false, false, 1},
        {kEnabled, MetaPropertyInfo::TYPE_BOOL, MetaPropertyInfo::NOTIFY_INSTANT, false, false, false, 1},
        {kMode, MetaPropertyInfo::TYPE_U8, MetaPropertyInfo::NOTIFY_QUEUED, true, true, false, 1},
        {kPattern, MetaPropertyInfo::TYPE_U16, MetaPropertyInfo::NOTIFY_PERIODIC, false, false, false, 1},
        {kLines, MetaPropertyInfo::TYPE_STRING, MetaPropertyInfo::NOTIFY_INSTANT, false, true, true,
         MetaPropertyInfo::UNBOUNDED},
        {kGateway, MetaPropertyInfo::TYPE_IP, MetaPropertyInfo::NOTIFY_NONE, false, false, false, 1},
    };
    for (const auto& row : rows) {
        const auto& info = meta.FindProperty(row.id)->GetMetaInfo();
        // Names the property in a failure message, since the checks in the loop are the same for
        // all rows.
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.typeCode, row.typeCode);
        EXPECT_EQ(info.notifyMode, row.notifyMode);
        EXPECT_EQ(info.isInternal, row.isInternal);
        EXPECT_EQ(info.noSave, row.noSave);
        EXPECT_EQ(info.isReadOnly, row.isReadOnly);
        EXPECT_EQ(info.maxOccurs, row.maxOccurs);
    }
    // An enumeration is referred to by the declaring class and its name. A property without one
    // has class id 0, as Rate shows.
    const auto& mode = meta.FindProperty(kMode)->GetMetaInfo();
    EXPECT_EQ(mode.enumeration.classId, kSampleClass);
    EXPECT_EQ(mode.enumeration.name, "EnumSampleMode");
    EXPECT_EQ(meta.FindProperty(kRate)->GetMetaInfo().enumeration.classId, 0u);
    // The attribute is held by address and not copied, so an attribute object has to outlive the
    // class description; kCategory does so by being at namespace scope.
    EXPECT_EQ(meta.FindProperty(kLines)->FindAttribute<framework::AttributeCommandCategory>(), &kCategory);
}

TEST_F(ScriptableClassBuilderTest, ValidatorOnlyWhereARangeIsGiven) {
    // The cast also gives null when the property has no validator or one for another number type,
    // so the fatal check below covers both before the bounds are read.
    const auto* validator = dynamic_cast<const framework::NumericValidator<unsigned int>*>(
        meta.FindProperty(kRetries)->GetMetaInfo().validator.GetImpl());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->GetMinimum(), 0u);
    EXPECT_EQ(validator->GetMaximum(), 100u);
    EXPECT_EQ(meta.FindProperty(kEnabled)->GetMetaInfo().validator.GetImpl(), nullptr);
}

TEST_F(ScriptableClassBuilderTest, EnumerationsAreDeclaredByName) {
    const auto* enumeration = meta.FindEnumeration("EnumSampleMode");
    ASSERT_NE(enumeration, nullptr);
    // Names and values are looked up in both directions: MODE_C gives 2, and 0 gives MODE_A, the
    // first entry and not the terminator that also carries 0.
    EXPECT_EQ(enumeration->FindValue("MODE_C"), 2u);
    EXPECT_STREQ(enumeration->FindName(0), "MODE_A");
    EXPECT_EQ(enumeration->GetEntries().size(), 3u);
}

TEST_F(ScriptableClassBuilderTest, RelationIsRegisteredWithItsTags) {
    // The relation is declared on the sample but points the other way: the project named in the
    // specification is the source, and the sample, as the child, is the destination.
    const auto* relation = framework::CRelationManager::Instance().GetRelation(0x090FF001);
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(relation->kind, framework::MetaRelationInfo::KIND_PARENT_CHILD);
    EXPECT_EQ(relation->sourceClassId, framework::CProject::CLASS_ID);
    EXPECT_EQ(relation->destinationClassId, kSampleClass);
    EXPECT_EQ(relation->minOccurs, 1u);
    EXPECT_EQ(relation->maxOccurs, 1u);
    EXPECT_EQ(relation->name, "ParentProject");
    EXPECT_EQ(relation->typeName, "ParentChild");
    EXPECT_TRUE(relation->saveAtSource);
    // The type tag has the "framework." prefix that typeName lacks, and the class references are
    // names where the fields above hold ids.
    const Tags expected = {{"srcName", "none"},        {"dstClassRef", "Sample"},       {"minOccurs", "1"},
                           {"dstName", "none"},        {"isInternal", "false"},         {"embedDstInIlClass", "false"},
                           {"allowDuplicate", "false"}, {"embedSrcInIlClass", "false"}, {"srcClassRef", "framework.Project"},
                           {"maxOccurs", "1"},         {"saveAtSource", "true"},        {"type", "framework.ParentChild"},
                           {"id", "0x090FF001"},       {"name", "ParentProject"}};
    EXPECT_EQ(TagsOf(*relation), expected);
}

TEST_F(ScriptableClassBuilderTest, FreshObjectReadsTheDefaultsAndItsAncestorsProperties) {
    CSample& sample = NewSample();
    // Each default is given as text and has to arrive converted to the property's type: "250"
    // reads as the number 250, and "MODE_B" as 1 through the enumeration, while Get turns the 1
    // back into its name.
    EXPECT_EQ(sample.GetU32(kRate), 250u);
    EXPECT_EQ(sample.GetU32(kRetries), 3u);
    EXPECT_TRUE(sample.GetBool(kEnabled));
    EXPECT_EQ(sample.GetU8(kMode), 1u);
    EXPECT_EQ(sample.Get("Mode"), "MODE_B");
    EXPECT_EQ(sample.GetU16(kPattern), 2222u);
    EXPECT_EQ(sample.GetIp(kGateway).ToString(), "192.0.2.1");
    EXPECT_TRUE(sample.GetCollection<std::string>(kLines).IsEmpty());
    // This property belongs to the base class, so the read works only if the lookup goes on to the
    // parent description.
    EXPECT_NO_THROW(sample.GetString(CScriptable::PROP_NAME));
    EXPECT_FALSE(sample.IsSingleton());
    EXPECT_EQ(&sample.GetMetaClass(), &meta);
}

TEST_F(ScriptableClassBuilderTest, RangeIsEnforcedOnTheScriptingPath) {
    // Both ends of the range 0 to 100 are allowed. The value 101 throws, and the read after it
    // shows that the rejected set left the earlier 100 untouched.
    CSample& sample = NewSample();
    sample.Set("Retries", "100");
    EXPECT_EQ(sample.GetU32(kRetries), 100u);
    EXPECT_THROW(sample.Set("Retries", "101"), framework::CZelRunTimeError);
    EXPECT_EQ(sample.GetU32(kRetries), 100u);
    sample.Set("Retries", "0");
    EXPECT_EQ(sample.GetU32(kRetries), 0u);
}

TEST_F(ScriptableClassBuilderTest, ProjectGetsItsDefaultChildFromTheRelation) {
    // Only the project is created here. The relation has 1 for both bounds, so one sample is
    // expected to come with it. The fixture's meta member has registered the sample class before
    // this point, which the project needs to find it.
    auto* project = framework::CScriptableCreator::Create(framework::CProject::CLASS_ID);
    objects.push_back(project);
    framework::ScriptableVec children;
    project->GetObjects(children, kSampleClass);
    EXPECT_EQ(children.size(), 1u);
}

TEST(DestroyScriptableInstance, IgnoresNull) { EXPECT_NO_FATAL_FAILURE(arp::DestroyScriptableInstance(nullptr)); }

}  // namespace
