// What the host learns about L2LearningStartCommand when the plug-in loads: its class, enumerations,
// properties with their defaults and attributes, and a fresh command as the host creates it by name.
#include "CL2LearningStartCommand.h"

#include <core/AttributeRequireApplyToIL.h>
#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>
#include <framework/CMetaClassManager.h>
#include <framework/CMetaProperty.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/MetaEnumerationInfo.h>
#include <framework/MetaPropertyInfo.h>

#include <gmock/gmock.h>

#include <string>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using framework::MetaPropertyInfo;

// Gives a reference to the one static meta class, so the tests can compare its address with what
// the registry returns.
const framework::CMetaClass& Meta() { return CL2LearningStartCommand::GetMetaClassStatic(); }

TEST(L2LearningStartCommandClass, IsRegisteredAtLoadAsACommandWithItsAttributesInOrder) {
    // Compares addresses: the class manager must hold this very object under the id, not another
    // class of the same description.
    EXPECT_EQ(framework::CMetaClassManager::Instance().GetClass(0x09007000u), &Meta());
    EXPECT_EQ(Meta().GetName(), "L2LearningStartCommand");
    EXPECT_EQ(Meta().GetParent(), &framework::CCommand::GetMetaClassStatic());
    const framework::TagInfo& tags = Meta().GetMetaInfo();
    EXPECT_EQ(tags.GetTag("displayName"), "Start L2 Learning");
    EXPECT_EQ(tags.GetTag("baseClass"), "framework.Command");
    EXPECT_EQ(tags.GetTag("profile"), "none");
    EXPECT_EQ(tags.GetTag("id"), "0x09007000");

    const auto& attributes = Meta().GetAttributes();
    // An assertion that stops the test, because the indexed accesses below would run past the end
    // of a shorter list.
    ASSERT_EQ(attributes.size(), 4u);
    EXPECT_STREQ(attributes[0]->GetName(), "Sequenceable");
    EXPECT_STREQ(attributes[1]->GetName(), "RequireApplyToIL");
    EXPECT_STREQ(attributes[2]->GetName(), "CommandDescription");
    EXPECT_STREQ(attributes[3]->GetName(), "CommandCategory");
    // The list above gives only names through the common attribute type; the lookup by type is
    // what reaches the values.
    EXPECT_TRUE(Meta().FindAttribute<core::AttributeSequenceable>()->GetValue());
    EXPECT_TRUE(Meta().FindAttribute<core::AttributeRequireApplyToIL>()->GetValue());
    EXPECT_EQ(Meta().FindAttribute<framework::AttributeCommandDescription>()->GetValue(),
              "Teach the DUT the MAC addresses of streams or devices.");
    EXPECT_EQ(Meta().FindAttribute<framework::AttributeCommandCategory>()->GetValue(), "Learning");
}

TEST(L2LearningStartCommandClass, DeclaresItsEnumerations) {
    struct Row {
        const char* enumeration;
        const char* name;
        std::uint64_t value;
    };
    // The numbers are fixed here because they are what callers pass and store. The options are
    // plain values and not combinable bits: TX_ONLY is 0 and RX_ONLY is 1, so joining them bitwise
    // gives 1, whereas TX_RX is 2.
    const Row rows[] = {
        {"EnumL2LearningState", "IDLE", 0},       {"EnumL2LearningState", "CONFIGURING", 1},
        {"EnumL2LearningState", "INPROGRESS", 2}, {"EnumL2LearningState", "SUCCESSFUL", 3},
        {"EnumL2LearningState", "FAILURE", 4},    {"EnumL2LearningOption", "TX_ONLY", 0},
        {"EnumL2LearningOption", "RX_ONLY", 1},   {"EnumL2LearningOption", "TX_RX", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* enumeration = Meta().FindEnumeration(row.enumeration);
        // Leaves the test at once, since the next line dereferences the pointer.
        ASSERT_NE(enumeration, nullptr);
        EXPECT_EQ(enumeration->FindValue(row.name), row.value);
    }
}

TEST(L2LearningStartCommandClass, DescribesEveryProperty) {
    // One property as the host should see it. An empty enumeration name means the property has
    // none; a null description means that no description attribute may be attached.
    struct Row {
        framework::PropId id;
        const char* name;
        const char* displayName;
        const char* type;
        const char* category;
        const char* defaultText;
        std::uint32_t notifyMode;
        bool noSave, isReadOnly, collection;
        const char* enumeration;
        const char* description;
    };
    // Defaults are texts, and for enumerated properties they are the value's name: "TX_RX", not 2.
    // The state is the only one of the three that is read-only, not saved and notified through the
    // queue, as the command itself reports it.
    const Row rows[] = {
        {0x09007005, "L2LearningOption", "EnumL2LearningOption", "u16", "input", "TX_RX",
         MetaPropertyInfo::NOTIFY_NONE, false, false, false, "EnumL2LearningOption",
         "L2LearningOption takes places on Tx, or Rx, or both Tx and Rx."},
        {0x09007006, "HandleList", "Port or stream handle list", "handle", "input", "0", MetaPropertyInfo::NOTIFY_NONE,
         false, false, true, "", "Port or stream handle list."},
        {0x09007007, "L2LearningState", "L2 Learning State", "u8", "state", "IDLE", MetaPropertyInfo::NOTIFY_QUEUED,
         true, true, false, "EnumL2LearningState", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const framework::CMetaProperty* property = Meta().FindProperty(row.id);
        ASSERT_NE(property, nullptr);
        const MetaPropertyInfo& info = property->GetMetaInfo();
        EXPECT_EQ(info.name, row.name);
        EXPECT_EQ(info.GetTag("displayName"), row.displayName);
        EXPECT_EQ(info.typeName, row.type);
        EXPECT_EQ(info.GetTag("category"), row.category);
        EXPECT_EQ(info.GetTag("default"), row.defaultText);
        EXPECT_EQ(info.notifyMode, row.notifyMode);
        // Has no column in the table because the expectation is the same for all three properties.
        EXPECT_FALSE(info.isInternal);
        EXPECT_EQ(info.noSave, row.noSave);
        EXPECT_EQ(info.isReadOnly, row.isReadOnly);
        // A collection has no upper limit and a plain property occurs at most once, so only
        // HandleList expects UNBOUNDED.
        EXPECT_EQ(info.maxOccurs, row.collection ? MetaPropertyInfo::UNBOUNDED : 1u);
        EXPECT_EQ(info.enumeration.name, row.enumeration);
        const auto* description = property->FindAttribute<framework::AttributePropertyDescription>();
        // Without an expected description the attribute itself must be missing, not merely empty;
        // the rest of the loop body would dereference it and is skipped.
        if (!row.description) {
            EXPECT_EQ(description, nullptr);
            continue;
        }
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->GetValue(), row.description);
    }
    // The lookup is used unchecked because the loop has already asserted that this property
    // exists.
    const auto* handleTypes = Meta().FindProperty(0x09007006)->FindAttribute<core::AttributeValidHandleTypes>();
    ASSERT_NE(handleTypes, nullptr);
    // Matches the whole text, so the order of the types and the comma without a space count too.
    EXPECT_EQ(handleTypes->GetValue(), "Port,StreamBlock");
}

TEST(L2LearningStartCommandClass, AFreshCommandHoldsTheDefaultsAndTheActiveProjectAndResetsToIdle) {
    // Creation by name returns the general scriptable type; the cast that follows proves that the
    // name leads to this command class, and yields null if creation or type is wrong.
    framework::CScriptable* created = framework::CScriptableCreator::Create("L2LearningStartCommand");
    auto* command = dynamic_cast<CL2LearningStartCommand*>(created);
    ASSERT_NE(command, nullptr);
    // The declared default of the list is 0, yet a fresh command holds one handle, that of the
    // active project. Code that fills the list must clear it first or the project stays among the
    // targets.
    EXPECT_THAT(command->GetHandleList().GetVector(),
                ElementsAre(framework::CProject::GetCurrentActiveInstance().GetObjectHandle()));
    // Both getters must reach the same list, not a copy, so a change through one is seen through
    // the other.
    EXPECT_EQ(&command->GetConstHandleList(), &command->GetHandleList());
    EXPECT_EQ(command->GetL2LearningState(), CL2LearningStartCommand::IDLE);
    // Reading by property name gives the enumeration's name as text, while the typed getter gives
    // the number.
    EXPECT_EQ(command->Get("L2LearningState"), "IDLE");
    EXPECT_EQ(command->GetL2LearningOption(), CL2LearningStartCommand::TX_RX);
    EXPECT_EQ(command->Get("L2LearningOption"), "TX_RX");
    EXPECT_FALSE(command->IsSingleton());
    // Moves the state off its default first; otherwise the check after the reset would pass even
    // if Reset did nothing.
    command->SetL2LearningState(CL2LearningStartCommand::FAILURE);
    EXPECT_TRUE(command->Reset());
    EXPECT_EQ(command->GetL2LearningState(), CL2LearningStartCommand::IDLE);
    // Both pointers name the same object, so neither may be used from here on.
    created->MarkDelete(true, true);
    framework::CSafePoint::Collect();
}

}  // namespace
}  // namespace zel::arp::test
