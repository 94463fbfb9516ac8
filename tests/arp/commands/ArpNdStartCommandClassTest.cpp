// What the host learns about ArpNdStartCommand when the plug-in loads: its class, enumerations,
// properties with their defaults and attributes, and a fresh command as the host creates it by name.
#include "CArpNdStartCommand.h"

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

// The metaclass is static, so the class can be examined without making a command.
const framework::CMetaClass& Meta() { return CArpNdStartCommand::GetMetaClassStatic(); }

// The comparison is by address: the registry must hold the very metaclass that the C++ class
// returns, and its parent must be the framework's command metaclass, not a look-alike.
TEST(ArpNdStartCommandClass, IsRegisteredAtLoadAsACommand) {
    EXPECT_EQ(framework::CMetaClassManager::Instance().GetClass(0x0900B000u), &Meta());
    EXPECT_EQ(Meta().GetName(), "ArpNdStartCommand");
    EXPECT_EQ(Meta().GetParent(), &framework::CCommand::GetMetaClassStatic());
    const framework::TagInfo& tags = Meta().GetMetaInfo();
    EXPECT_EQ(tags.GetTag("displayName"), "Start ArpNd");
    EXPECT_EQ(tags.GetTag("baseClass"), "framework.Command");
    EXPECT_EQ(tags.GetTag("profile"), "none");
    // The id is held twice, as the number used for the lookup and as this text tag, and the two
    // must agree.
    EXPECT_EQ(tags.GetTag("id"), "0x0900B000");
}

// The position of each attribute is checked as well as its presence, and the exact count makes an
// added attribute fail here. The count is an ASSERT because the lines below index the list.
TEST(ArpNdStartCommandClass, CarriesItsClassAttributesInOrder) {
    const auto& attributes = Meta().GetAttributes();
    ASSERT_EQ(attributes.size(), 4u);
    EXPECT_STREQ(attributes[0]->GetName(), "Sequenceable");
    EXPECT_STREQ(attributes[1]->GetName(), "RequireApplyToIL");
    EXPECT_STREQ(attributes[2]->GetName(), "CommandDescription");
    EXPECT_STREQ(attributes[3]->GetName(), "CommandCategory");
    // Values are read through the typed lookup, since the entries of the list above are compared
    // by name alone.
    EXPECT_TRUE(Meta().FindAttribute<core::AttributeSequenceable>()->GetValue());
    EXPECT_TRUE(Meta().FindAttribute<core::AttributeRequireApplyToIL>()->GetValue());
    EXPECT_EQ(Meta().FindAttribute<framework::AttributeCommandDescription>()->GetValue(),
              "ARP the DUT for the gateway MAC Address.");
    EXPECT_EQ(Meta().FindAttribute<framework::AttributeCommandCategory>()->GetValue(), "Learning");
}

// Scripts read and write these values by name, as Get("ArpNdState") returning "IDLE" shows, so
// both the name and the number behind it are fixed here.
TEST(ArpNdStartCommandClass, DeclaresItsEnumerations) {
    struct Row {
        const char* enumeration;
        const char* name;
        std::uint64_t value;
    };
    const Row rows[] = {
        {"EnumArpNdState", "IDLE", 0},    {"EnumArpNdState", "WAITING", 1},   {"EnumArpNdState", "SUCCESSFUL", 2},
        {"EnumArpNdState", "FAILURE", 3}, {"EnumArpNdState", "CONGESTED", 4}, {"EnumArpNdOption", "TX_ONLY", 0},
        {"EnumArpNdOption", "RX_ONLY", 1}, {"EnumArpNdOption", "TX_RX", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* enumeration = Meta().FindEnumeration(row.enumeration);
        // ASSERT ends the test at the first missing enumeration, because the next line uses the
        // pointer.
        ASSERT_NE(enumeration, nullptr);
        EXPECT_EQ(enumeration->FindValue(row.name), row.value);
    }
}

// Each row is looked up by property id and then compared field by field, so a property whose id
// moved fails at the lookup and a renamed one at the name.
TEST(ArpNdStartCommandClass, DescribesEveryProperty) {
    struct Row {
        framework::PropId id;
        const char* name;
        const char* type;
        const char* category;
        // The default as the metadata spells it: enumerations use the symbolic name, such as
        // TX_ONLY, and numbers and booleans are text.
        const char* defaultText;
        std::uint32_t notifyMode;
        // Filled by position in the rows. ArpNdState, for example, reads false, true, true, false:
        // visible to users, not saved, read-only and a single value.
        bool isInternal, noSave, isReadOnly, collection;
        const char* description;
    };
    const Row rows[] = {
        {0x0900B005, "ArpNdOption", "u16", "internal", "TX_ONLY", MetaPropertyInfo::NOTIFY_PERIODIC, true, true, false,
         false, "Arp/Nd option takes places on Tx, or Rx, or both Tx and Rx."},
        {0x0900B006, "HandleList", "handle", "input", "0", MetaPropertyInfo::NOTIFY_NONE, false, false, false, true,
         "List of Port, Stream, Host or Router handles."},
        {0x0900B007, "ArpNdState", "u8", "state", "IDLE", MetaPropertyInfo::NOTIFY_QUEUED, false, true, true, false,
         "The state of Arp/Nd."},
        {0x0900B008, "WaitForArpToFinish", "bool", "config", "true", MetaPropertyInfo::NOTIFY_PERIODIC, false, false,
         false, false, "Wait for Arp to Finish."},
        {0x0900B009, "ForceArp", "bool", "config", "true", MetaPropertyInfo::NOTIFY_PERIODIC, false, false, false,
         false, "Always Arp"},
        {0x0900B00A, "StreamIndexIdList", "u32", "internal", "0", MetaPropertyInfo::NOTIFY_PERIODIC, true, true, false,
         true,
         "List of individual stream index id of the stream block using for Rx side binding between stream block and "
         "encapsulation on Rx side."},
        {0x0900B00B, "EncapList", "handle", "internal", "0", MetaPropertyInfo::NOTIFY_PERIODIC, true, true, false, true,
         "List of enacapsulation handle using for Rx side binding between stream block and encapsulation on Rx side."},
        {0x0900B00C, "Report", "string", "internal", "", MetaPropertyInfo::NOTIFY_PERIODIC, true, false, false, true,
         "List of the report of this command."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const framework::CMetaProperty* property = Meta().FindProperty(row.id);
        ASSERT_NE(property, nullptr);
        const MetaPropertyInfo& info = property->GetMetaInfo();
        EXPECT_EQ(info.name, row.name);
        EXPECT_EQ(info.typeName, row.type);
        EXPECT_EQ(info.GetTag("category"), row.category);
        // This tag is metadata and need not match a fresh command: HandleList has "0" here but
        // starts with the project's handle, and the StreamIndexIdList and EncapList lists have "0"
        // but start empty.
        EXPECT_EQ(info.GetTag("default"), row.defaultText);
        EXPECT_EQ(info.notifyMode, row.notifyMode);
        EXPECT_EQ(info.isInternal, row.isInternal);
        EXPECT_EQ(info.noSave, row.noSave);
        EXPECT_EQ(info.isReadOnly, row.isReadOnly);
        // A collection is expressed through its maximum count: unbounded for a list, 1 for a
        // single value.
        EXPECT_EQ(info.maxOccurs, row.collection ? MetaPropertyInfo::UNBOUNDED : 1u);
        const auto* description = property->FindAttribute<framework::AttributePropertyDescription>();
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->GetValue(), row.description);
    }
    // Which enumeration a property uses is checked outside the table, as it concerns just the two
    // enumerated properties.
    EXPECT_EQ(Meta().FindProperty(0x0900B007)->GetMetaInfo().enumeration.name, "EnumArpNdState");
    EXPECT_EQ(Meta().FindProperty(0x0900B005)->GetMetaInfo().enumeration.name, "EnumArpNdOption");
    // The list of accepted kinds is one comma-separated text without spaces, so the comparison
    // depends on its order and spelling.
    const auto* handleTypes = Meta().FindProperty(0x0900B006)->FindAttribute<core::AttributeValidHandleTypes>();
    ASSERT_NE(handleTypes, nullptr);
    EXPECT_EQ(handleTypes->GetValue(), "Port,StreamBlock,Host,Router");
}

// The command is made by name as a script would make it, so this covers the values set at
// creation, which the property metadata does not show.
TEST(ArpNdStartCommandClass, AFreshCommandHoldsTheDefaultsAndTheActiveProject) {
    framework::CScriptable* created = framework::CScriptableCreator::Create("ArpNdStartCommand");
    auto* command = dynamic_cast<CArpNdStartCommand*>(created);
    ASSERT_NE(command, nullptr);
    // The handle list is the one list that does not start empty: it holds the active project, so a
    // command executed untouched covers the whole project.
    EXPECT_THAT(command->GetHandleList().GetVector(),
                ElementsAre(framework::CProject::GetCurrentActiveInstance().GetObjectHandle()));
    EXPECT_EQ(command->GetArpNdState(), CArpNdStartCommand::IDLE);
    // The same state read as text; the generic getter gives the enumeration name and the typed
    // getter the number.
    EXPECT_EQ(command->Get("ArpNdState"), "IDLE");
    EXPECT_EQ(command->GetArpNdOption(), CArpNdStartCommand::TX_ONLY);
    EXPECT_TRUE(command->GetWaitForArpToFinish());
    EXPECT_TRUE(command->GetForceArp());
    EXPECT_TRUE(command->GetStreamIndexIdList().IsEmpty());
    EXPECT_TRUE(command->GetEncapList().IsEmpty());
    EXPECT_TRUE(command->GetReport().IsEmpty());
    // Not being a singleton means several commands can exist side by side, each with its own
    // handle list and state.
    EXPECT_FALSE(command->IsSingleton());
    // The property is read-only in its metadata, but the C++ setter still changes it. That gives
    // Reset a state other than the default to put back.
    command->SetArpNdState(CArpNdStartCommand::SUCCESSFUL);
    EXPECT_TRUE(command->Reset());
    EXPECT_EQ(command->GetArpNdState(), CArpNdStartCommand::IDLE);
    // Nothing else owns this command, so it is marked for deletion and collected at once, or it
    // would still be alive when the next test runs.
    created->MarkDelete(true, true);
    framework::CSafePoint::Collect();
}

}  // namespace
}  // namespace zel::arp::test
