/*
 * Checks the runtime descriptions that classes, properties, enumerations, attributes and relations
 * carry, and the two process-wide managers that look them up. Asking a class for its static
 * description builds it and puts it in the class manager's list, parents ahead of the classes
 * derived from them; lookups then go by id or by name and climb to ancestors where a class has no
 * entry of its own. Several tests build descriptions by hand to see bad ones refused. The managers
 * outlive a single test, so a refused entry must leave nothing behind in them.
 */
#include "ObjectModelFixture.h"

#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributePropertyDescription.h>
#include <framework/CMetaClassManager.h>
#include <framework/CRelationManager.h>
#include <framework/CResult.h>
#include <framework/CZelRunTimeError.h>
#include <framework/ArchetypeDataStore.h>
#include <framework/PropertyT.h>
#include <framework/MetaEnumerationInfo.h>

#include <algorithm>

namespace zel::test {
namespace {

using namespace zel::framework;

// Finds the class by address, not by id or name, so two descriptions that share an id stay
// distinct. A class that is not in the list yields the list's size, one past the last valid index.
std::ptrdiff_t RegistrationIndex(const CMetaClass& metaClass) {
    const auto& classes = CMetaClassManager::Instance().GetClasses();
    return std::find(classes.begin(), classes.end(), &metaClass) - classes.begin();
}

TEST_F(ObjectModelTest, MetaClassIsBuiltAndRegisteredOnce) {
    const CMetaClass& metaClass = CSampleConfig::GetMetaClassStatic();
    EXPECT_EQ(&metaClass, &CSampleConfig::GetMetaClassStatic());
    const auto& classes = CMetaClassManager::Instance().GetClasses();
    EXPECT_EQ(std::count(classes.begin(), classes.end(), &metaClass), 1);
    EXPECT_EQ(CMetaClassManager::Instance().GetClass(CSampleConfig::CLASS_ID), &metaClass);
    // A parent has to stand ahead of its derived class in the list, whichever of them was asked
    // for first: Scriptable, then SampleConfig, then SampleDerived.
    EXPECT_LT(RegistrationIndex(CScriptable::GetMetaClassStatic()), RegistrationIndex(metaClass));
    EXPECT_LT(RegistrationIndex(metaClass), RegistrationIndex(CSampleDerived::GetMetaClassStatic()));

    // Registering the same object again is accepted and adds no second entry, unlike another
    // object under the same id, which raises an error. The cast is needed because the static
    // accessor hands out a const reference. As classes refers to the manager's own list, the count
    // below sees the state after this call.
    CMetaClassManager::Instance().Register(const_cast<CMetaClass&>(metaClass));
    EXPECT_EQ(std::count(classes.begin(), classes.end(), &metaClass), 1);
}

TEST_F(ObjectModelTest, ClassesAreFoundByName) {
    // Names match whatever their case, with or without the namespace prefix, and an unknown name
    // gives null instead of an error.
    const struct {
        const char* name;
        const CMetaClass* expected;
    } cases[] = {
        {"SampleConfig", &CSampleConfig::GetMetaClassStatic()},
        {"sampleconfig", &CSampleConfig::GetMetaClassStatic()},
        {"test.SampleConfig", &CSampleConfig::GetMetaClassStatic()},
        {"framework.Project", &CProject::GetMetaClassStatic()},
        {"Scriptable", &CScriptable::GetMetaClassStatic()},
        {"NoSuchClass", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(CMetaClassManager::Instance().GetClass(std::string(c.name)), c.expected) << c.name;
    // The explicit ClassId picks the lookup by id, which also answers an unknown id with null.
    EXPECT_EQ(CMetaClassManager::Instance().GetClass(ClassId{0x7FFFF000}), nullptr);
}

TEST_F(ObjectModelTest, AnotherClassUnderARegisteredIdIsRefused) {
    MetaClassInfo info;
    info.id = CSampleConfig::CLASS_ID;
    info.name = "Impostor";
    // This object lives on the stack while the manager's list holds addresses, so an accepted
    // registration would leave a dangling pointer there once the test ends.
    CMetaClass impostor(info, nullptr, nullptr, nullptr);
    try {
        CMetaClassManager::Instance().Register(impostor);
        // Reached only when Register returns normally. FAIL ends the test by returning, not by
        // throwing, so the handler below does not swallow it.
        FAIL() << "registered";
    } catch (const CZelRunTimeError& error) {
        EXPECT_NE(std::string(error.what()).find("Impostor"), std::string::npos) << error.what();
    }
    // The refusal must not disturb the first registration: the id still leads to the real class.
    EXPECT_EQ(CMetaClassManager::Instance().GetClass(CSampleConfig::CLASS_ID), &CSampleConfig::GetMetaClassStatic());
}

TEST_F(ObjectModelTest, AnArchetypeMustHoldEveryPropertysDefault) {
    MetaClassInfo info;
    info.id = 0x7F005000;
    info.name = "Incomplete";
    // Built by hand with Scriptable as its parent and never registered, so the class manager knows
    // nothing of it.
    CMetaClass incomplete(info, &CScriptable::GetMetaClassStatic(), nullptr, nullptr);
    MetaPropertyInfo propertyInfo;
    propertyInfo.id = 0x7F005002;
    propertyInfo.name = "Forgotten";
    CMetaProperty forgotten;
    forgotten.SetMetaInfo(propertyInfo);
    incomplete.AddProperty(forgotten);
    // A property can be added to a class once; the second attempt raises an error.
    EXPECT_THROW(incomplete.AddProperty(forgotten), CZelRunTimeError);

    ArchetypeDataStore archetype(incomplete);
    // Merging brings in the defaults of the inherited properties, so Forgotten is the one property
    // still without a default and the exact message below can be expected.
    archetype.Merge(*CScriptable::GetMetaClassStatic().GetArchetypeDataStore());
    try {
        incomplete.SetArchetypeDataStore(archetype);
        FAIL() << "installed";
    } catch (const CZelRunTimeError& error) {
        EXPECT_EQ(std::string(error.what()), "The archetype of Incomplete has no default for property Forgotten");
    }
    // The check runs before the store is installed, so a refused archetype leaves the class with
    // none.
    EXPECT_EQ(incomplete.GetArchetypeDataStore(), nullptr);

    // Not even an ancestor's property may be missing.
    ArchetypeDataStore withoutInherited(incomplete);
    // The reverse case: the class's own property has its default here, but nothing was merged from
    // Scriptable.
    withoutInherited.AddProperty(new PropertyT<std::string>("", &forgotten), false);
    EXPECT_THROW(incomplete.SetArchetypeDataStore(withoutInherited), CZelRunTimeError);
    archetype.AddProperty(new PropertyT<std::string>("", &forgotten), false);
    incomplete.SetArchetypeDataStore(archetype);
    // The class refers to the caller's store and makes no copy, as the equal addresses show. An
    // installed store must therefore live as long as the class uses it.
    EXPECT_EQ(incomplete.GetArchetypeDataStore(), &archetype);
}

TEST_F(ObjectModelTest, HostClassesFormTheHierarchy) {
    const struct {
        const CMetaClass& metaClass;
        ClassId id;
        const char* name;
        const CMetaClass* parent;
    } cases[] = {
        {CScriptable::GetMetaClassStatic(), 0x00001000, "Scriptable", nullptr},
        {CResult::GetMetaClassStatic(), 0x00002000, "Result", &CScriptable::GetMetaClassStatic()},
        {CProject::GetMetaClassStatic(), 0x00003000, "Project", &CScriptable::GetMetaClassStatic()},
        {CSampleDerived::GetMetaClassStatic(), 0x7F003000, "SampleDerived", &CSampleConfig::GetMetaClassStatic()},
    };
    // IsTypeOf follows the parent links and counts the class itself: SampleDerived reaches
    // Scriptable in two steps through SampleConfig, and Scriptable matches its own id in none.
    for (const auto& c : cases) {
        EXPECT_EQ(c.metaClass.GetClassId(), c.id) << c.name;
        EXPECT_EQ(c.metaClass.GetName(), c.name);
        EXPECT_EQ(c.metaClass.GetParent(), c.parent) << c.name;
        EXPECT_TRUE(c.metaClass.IsTypeOf(CScriptable::CLASS_ID)) << c.name;
    }
    EXPECT_TRUE(CSampleDerived::GetMetaClassStatic().IsTypeOf(CSampleConfig::CLASS_ID));
    // The relation runs from derived to base only, and two classes with a common parent, such as
    // Result and Project, are not of each other's type.
    EXPECT_FALSE(CSampleConfig::GetMetaClassStatic().IsTypeOf(CSampleDerived::CLASS_ID));
    EXPECT_FALSE(CResult::GetMetaClassStatic().IsTypeOf(CProject::CLASS_ID));
}

TEST_F(ObjectModelTest, PropertiesAreDescribedInOrderAndFoundThroughAncestors) {
    const CMetaClass& metaClass = CSampleConfig::GetMetaClassStatic();
    std::vector<PropId> ids;
    for (const CMetaProperty* property : metaClass.GetProperties()) ids.push_back(property->GetPropertyId());
    EXPECT_EQ(ids, (std::vector<PropId>{CSampleConfig::PROP_RETRY_COUNT, CSampleConfig::PROP_MODE,
                                        CSampleConfig::PROP_LINES, CSampleConfig::PROP_ENABLED,
                                        CSampleConfig::PROP_GATEWAY}));

    const CMetaClass& derived = CSampleDerived::GetMetaClassStatic();
    // GetProperties lists what the class itself declares, while FindProperty goes on to the
    // ancestors. SampleDerived thus has a list of one and still finds RetryCount one level up and
    // Name two levels up.
    EXPECT_EQ(derived.GetProperties().size(), 1u);
    // Equal pointers: the derived class hands out the ancestor's description itself, so whatever
    // hangs on it, such as attributes, is shared.
    EXPECT_EQ(derived.FindProperty(CSampleConfig::PROP_RETRY_COUNT), metaClass.FindProperty(CSampleConfig::PROP_RETRY_COUNT));
    EXPECT_EQ(derived.FindProperty(CScriptable::PROP_NAME)->GetName(), "Name");
    EXPECT_EQ(derived.FindProperty("retrycount")->GetPropertyId(), CSampleConfig::PROP_RETRY_COUNT);
    EXPECT_EQ(derived.FindProperty("NoSuchProperty"), nullptr);
    EXPECT_EQ(derived.FindProperty(PropId{0x7F00FFFF}), nullptr);

    const MetaPropertyInfo& lines = metaClass.FindProperty(CSampleConfig::PROP_LINES)->GetMetaInfo();
    EXPECT_EQ(lines.maxOccurs, 0xFFFFFFFFu);
    EXPECT_TRUE(metaClass.FindProperty(CSampleConfig::PROP_LINES)->IsCollection());
    EXPECT_EQ(metaClass.FindProperty(CSampleConfig::PROP_MODE)->GetMetaInfo().enumeration.name, "EnumSampleMode");
    // The same range text appears in the error that an out-of-range write to RetryCount raises.
    EXPECT_EQ(metaClass.FindProperty(CSampleConfig::PROP_RETRY_COUNT)->GetMetaInfo().validator.GetImpl()->Describe(),
              "[0, 100]");
}

TEST_F(ObjectModelTest, TagsKeepTableOrderAndAreFoundByKey) {
    const MetaClassInfo& info = CSampleConfig::GetMetaClassStatic().GetMetaInfo();
    // Fatal on a mismatch, so that front and back are not called on an empty list.
    ASSERT_EQ(info.GetTags().size(), 11u);
    EXPECT_EQ(info.GetTags().front().key, "profile");
    EXPECT_EQ(info.GetTags().back().key, "ilMapped");
    EXPECT_EQ(info.GetTag("baseClass"), "framework.Scriptable");
    EXPECT_EQ(info.GetTag("id"), "0x7F001000");
    EXPECT_FALSE(info.HasTag("displayName"));
    EXPECT_EQ(info.GetTag("displayName"), "");

    // The table is read up to the first null key, so "c" is never seen. The three entries before
    // it are all kept, the repeated key included, and GetTag returns the first match: "1" for "a",
    // not "2". A null value still makes a tag.
    const ConstStrPtrPair table[] = {{"a", "1"}, {"b", nullptr}, {"a", "2"}, {nullptr, nullptr}, {"c", "3"}};
    MetaInfo tags;
    tags.InitializeTagInfo(table);
    ASSERT_EQ(tags.GetTags().size(), 3u);
    EXPECT_EQ(tags.GetTag("a"), "1");
    EXPECT_EQ(tags.GetTag("b"), "");
    EXPECT_FALSE(tags.HasTag("c"));
    // Initializing replaces the earlier tags and does not add to them; a null table leaves none.
    tags.InitializeTagInfo(nullptr);
    EXPECT_TRUE(tags.GetTags().empty());
}

TEST_F(ObjectModelTest, EnumerationsMapNamesAndValuesBothWays) {
    // Asked of the derived class, although the property that uses this enumeration belongs to
    // SampleConfig.
    const MetaEnumerationInfo* modes = CSampleDerived::GetMetaClassStatic().FindEnumeration("EnumSampleMode");
    ASSERT_NE(modes, nullptr);
    EXPECT_FALSE(modes->IsFlags());
    EXPECT_EQ(modes->GetEntries().size(), 3u);
    const struct {
        const char* name;
        std::uint64_t value;
    } entries[] = {{"MODE_A", 0}, {"MODE_B", 1}, {"MODE_C", 2}};
    for (const auto& entry : entries) {
        EXPECT_EQ(modes->FindValue(entry.name), entry.value);
        EXPECT_STREQ(modes->FindName(entry.value), entry.name);
    }
    EXPECT_EQ(modes->FindValue("mode_b"), 1u);
    // An unknown name needs an answer apart from every number, because 0 is a real value here,
    // that of MODE_A.
    EXPECT_EQ(modes->FindValue("MODE_D"), std::nullopt);
    EXPECT_EQ(modes->FindName(3), nullptr);
    EXPECT_EQ(CSampleConfig::GetMetaClassStatic().FindEnumeration("EnumOther"), nullptr);
}

TEST_F(ObjectModelTest, AttributesAreFoundOnClassesAndProperties) {
    const CMetaClass& derived = CSampleDerived::GetMetaClassStatic();
    const auto* sequenceable = derived.FindAttribute<core::AttributeSequenceable>();
    ASSERT_NE(sequenceable, nullptr);
    EXPECT_EQ(sequenceable->GetTypeId(), 0x0100001Bu);
    EXPECT_STREQ(sequenceable->GetName(), "Sequenceable");
    EXPECT_TRUE(sequenceable->GetValue());
    const auto* category = derived.FindAttribute<AttributeCommandCategory>();
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->GetTypeId(), 4u);
    EXPECT_EQ(category->GetValue(), "Learning");
    EXPECT_EQ(CSampleConfig::GetMetaClassStatic().GetAttributes().size(), 2u);
    EXPECT_EQ(CSampleLeaf::GetMetaClassStatic().FindAttribute<core::AttributeSequenceable>(), nullptr);

    const CMetaProperty* retry = derived.FindProperty(CSampleConfig::PROP_RETRY_COUNT);
    ASSERT_NE(retry->FindAttribute<AttributePropertyDescription>(), nullptr);
    EXPECT_EQ(retry->FindAttribute<AttributePropertyDescription>()->GetValue(), "How often a request is sent again");
    EXPECT_STREQ(retry->FindAttribute<AttributePropertyDescription>()->GetName(), "PropertyDescription");
    // Lines is reached through SampleDerived, yet its attributes are those of SampleConfig's
    // property, since both classes give out the same description.
    const auto* handleTypes = derived.FindProperty(CSampleConfig::PROP_LINES)->FindAttribute<core::AttributeValidHandleTypes>();
    ASSERT_NE(handleTypes, nullptr);
    EXPECT_EQ(handleTypes->GetTypeId(), 0x0100001Cu);
    EXPECT_EQ(handleTypes->GetValue(), "Port,StreamBlock");
    // An attribute belongs to one property: what Lines carries is not seen on RetryCount.
    EXPECT_EQ(retry->FindAttribute<core::AttributeValidHandleTypes>(), nullptr);
}

TEST_F(ObjectModelTest, RelationManagerKeepsTheBuildersRelations) {
    const MetaRelationInfo* parentProject = CRelationManager::Instance().GetRelation(CSampleConfig::REL_PARENT_PROJECT);
    ASSERT_NE(parentProject, nullptr);
    EXPECT_EQ(parentProject->kind, MetaRelationInfo::KIND_PARENT_CHILD);
    EXPECT_EQ(parentProject->sourceClassId, CProject::CLASS_ID);
    EXPECT_EQ(parentProject->destinationClassId, CSampleConfig::CLASS_ID);
    EXPECT_EQ(parentProject->name, "ParentProject");
    EXPECT_EQ(parentProject->GetTag("srcClassRef"), "framework.Project");
    EXPECT_EQ(CRelationManager::Instance().GetRelation(0x7F00FFFF), nullptr);

    const auto& fromProject = CRelationManager::Instance().GetRelationsBySource(CProject::CLASS_ID);
    // Both lookups give the same address, so relations can be compared by pointer.
    EXPECT_NE(std::find(fromProject.begin(), fromProject.end(), parentProject), fromProject.end());
    const auto& defaults = CRelationManager::Instance().GetDefaultChildRelations(CSampleDerived::GetMetaClassStatic());
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults.front()->id, CSampleLeaf::REL_PARENT_CONFIG);

    // A second relation under a known id is ignored without an error and the first one stays: the
    // copy asks for a minimum of 0, but 1 is still read afterwards. This differs from classes,
    // where a second object under a known id raises an error.
    MetaRelationInfo duplicate = *parentProject;
    duplicate.minOccurs = 0;
    CRelationManager::Instance().AddRelation(duplicate);
    EXPECT_EQ(CRelationManager::Instance().GetRelation(CSampleConfig::REL_PARENT_PROJECT)->minOccurs, 1u);
}

TEST_F(ObjectModelTest, RelationsWithAnImpossibleMinimumAreRefused) {
    const struct {
        std::uint32_t minOccurs;
        // Two separate rules: a minimum of 2 exceeds a maximum of 1, while an unbounded minimum is
        // refused even though it does not exceed its equally unbounded maximum.
        std::uint32_t maxOccurs;
    } cases[] = {{2, 1}, {MetaRelationInfo::UNBOUNDED, MetaRelationInfo::UNBOUNDED}};
    for (const auto& c : cases) {
        MetaRelationInfo relation;
        relation.id = 0x7F009001;
        relation.name = "Broken";
        relation.minOccurs = c.minOccurs;
        relation.maxOccurs = c.maxOccurs;
        EXPECT_THROW(CRelationManager::Instance().AddRelation(relation), CZelRunTimeError) << c.minOccurs;
        // Nothing is stored on refusal, which lets the next case use the same id again.
        EXPECT_EQ(CRelationManager::Instance().GetRelation(0x7F009001), nullptr);
    }
}

}  // namespace
}  // namespace zel::test
