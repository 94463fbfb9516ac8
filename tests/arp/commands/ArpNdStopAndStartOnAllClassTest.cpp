// What the host learns about the stop and the two start-on-all commands when the plug-in loads: class,
// attributes, enumeration and properties as their tables describe them, and a fresh command as the
// host creates it by name.
#include "arp/model/ClassTable.h"

#include "CArpNdStartOnAllDevicesCommand.h"
#include "CArpNdStartOnAllStreamBlocksCommand.h"
#include "CArpNdStopCommand.h"

#include <core/AttributeRequireApplyToIL.h>
#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>
#include <framework/CBaseValidationContext.h>
#include <framework/CCommand.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using namespace arptest;
using ::testing::ElementsAre;

// Keeps the order in which the class lists its attributes, so the ElementsAre checks below pin the
// order as well as the names.
std::vector<std::string> AttributeNames(const std::vector<const framework::AttributeType*>& attributes) {
    std::vector<std::string> names;
    for (const auto* attribute : attributes) names.push_back(attribute->GetName());
    return names;
}

// A missing attribute comes back as "(none)", so the comparison fails with a readable text instead
// of dereferencing null.
template <typename Attribute>
std::string TextOf(const framework::CMetaProperty& property) {
    const auto* attribute = property.FindAttribute<Attribute>();
    return attribute ? attribute->GetValue() : "(none)";
}

std::uint32_t ProjectHandle() { return framework::CProject::GetCurrentActiveInstance().GetObjectHandle(); }

// A command as the host makes it for a script, freed at the end of the scope.
class MadeCommand {
public:
    // The pointer is null when the created object is not a CCommand. Tests therefore check their
    // own cast of Get() with an ASSERT before they use the arrow operator.
    explicit MadeCommand(const std::string& className)
        : m_command(dynamic_cast<framework::CCommand*>(framework::CScriptableCreator::Create(className))) {}
    // MarkDelete comes first and the safe point then collects, so a command does not linger into
    // the next test.
    ~MadeCommand() {
        if (m_command) m_command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
    }
    framework::CCommand* operator->() const { return m_command; }
    framework::CCommand* Get() const { return m_command; }

private:
    framework::CCommand* m_command;
};

TEST(ArpNdStopCommandClass, IsDescribedAsItsTablesSay) {
    const CMetaClass& meta = CArpNdStopCommand::GetMetaClassStatic();
    // The class id is also the base of the property ids: HandleList is 0x0900E000 + 4 and Report
    // is 0x0900E000 + 5.
    ExpectClass(meta, {0x0900E000, "ArpNdStopCommand", "framework.Command", "none",
                       framework::CCommand::GetMetaClassStatic()});
    EXPECT_EQ(meta.GetMetaInfo().GetTag("displayName"), "Stop ArpNd");
    EXPECT_THAT(AttributeNames(meta.GetAttributes()),
                ElementsAre("Sequenceable", "CommandDescription", "CommandCategory"));
    EXPECT_TRUE(meta.FindAttribute<core::AttributeSequenceable>()->GetValue());
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandDescription>()->GetValue(), "Cancel ArpNd.");
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandCategory>()->GetValue(), "Learning");
    ExpectProperties(meta, {
        {0x0900E004, "HandleList", "Port, Stream, Host or Router handle list", "handle", "0", "input", "none", false,
         false, false, nullptr, true},
        {0x0900E005, "Report", "Report", "string", "", "internal", "periodic", true, false, false, nullptr, true},
    });
    const auto& handles = *meta.FindProperty(0x0900E004);
    EXPECT_EQ(TextOf<framework::AttributePropertyDescription>(handles),
              "List of Port, Stream, Host or Router handles.");
    EXPECT_EQ(TextOf<core::AttributeValidHandleTypes>(handles), "Port,StreamBlock,Host,Router");
    EXPECT_EQ(TextOf<framework::AttributePropertyDescription>(*meta.FindProperty(0x0900E005)), "List of the report.");
}

// The property table gives HandleList the default "0", yet a new command already holds the active
// project's handle. Creating the command puts it there, so the table alone does not tell what a
// script will find.
TEST(ArpNdStopCommandClass, AFreshCommandHoldsTheActiveProject) {
    MadeCommand command("ArpNdStopCommand");
    auto* stop = dynamic_cast<CArpNdStopCommand*>(command.Get());
    ASSERT_NE(stop, nullptr);
    EXPECT_THAT(stop->GetHandleList().GetVector(), ElementsAre(ProjectHandle()));
    EXPECT_TRUE(stop->GetReport().IsEmpty());
    EXPECT_FALSE(stop->IsSingleton());
    EXPECT_TRUE(stop->Reset());
}

// What differs between the twins' class tables; everything else is expected to be the same. The
// metaclass is given as a function, so it is fetched inside the test body and not when the row is
// built.
struct TwinRow {
    const char* name;
    const CMetaClass& (*meta)();
    ClassId id;
    const char* displayName;
};

class StartOnAllClass : public ::testing::TestWithParam<TwinRow> {};

// Runs one set of expectations over both twins, so a change to an attribute, the enumeration or a
// property of one class has to be made in the other too.
TEST_P(StartOnAllClass, IsDescribedAsItsTablesSay) {
    const TwinRow& twin = GetParam();
    const CMetaClass& meta = twin.meta();
    ExpectClass(meta, {twin.id, twin.name, "framework.Command", "none", framework::CCommand::GetMetaClassStatic()});
    EXPECT_EQ(meta.GetMetaInfo().GetTag("displayName"), twin.displayName);
    // Unlike the stop command, the start commands also carry RequireApplyToIL, in second place.
    EXPECT_THAT(AttributeNames(meta.GetAttributes()),
                ElementsAre("Sequenceable", "RequireApplyToIL", "CommandDescription", "CommandCategory"));
    EXPECT_TRUE(meta.FindAttribute<core::AttributeSequenceable>()->GetValue());
    EXPECT_TRUE(meta.FindAttribute<core::AttributeRequireApplyToIL>()->GetValue());
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandDescription>()->GetValue(),
              "ARP the DUT for the gateway MAC Address.");
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandCategory>()->GetValue(), "Learning");
    // Scripts see the names while the property is a u8, so both the names and their numbers are
    // pinned here. The default IDLE is 0.
    ExpectEnumeration(meta, "EnumArpNdState",
                      {{"IDLE", 0}, {"WAITING", 1}, {"SUCCESSFUL", 2}, {"FAILURE", 3}, {"CONGESTED", 4}});
    // Property ids are counted from the twin's class id, so PortList is 0x0900C005 for the devices
    // twin and 0x0900D005 for the stream blocks twin.
    ExpectProperties(meta, {
        {twin.id + 5, "PortList", "Port handle list", "handle", "0", "input", "none", false, false, false, nullptr,
         true},
        {twin.id + 6, "ArpNdState", "ArpNd State", "u8", "IDLE", "state", "queued", false, true, true,
         "EnumArpNdState"},
        {twin.id + 7, "WaitForArpToFinish", "Wait for Arp To Finish", "bool", "true", "config", "periodic", false,
         false, false},
    });
    const auto& ports = *meta.FindProperty(twin.id + 5);
    EXPECT_EQ(TextOf<framework::AttributePropertyDescription>(ports), "List of Port handles.");
    EXPECT_EQ(TextOf<core::AttributeValidHandleTypes>(ports), "Port");
    EXPECT_EQ(TextOf<framework::AttributePropertyDescription>(*meta.FindProperty(twin.id + 6)), "The state of Arp/Nd.");
    EXPECT_EQ(TextOf<framework::AttributePropertyDescription>(*meta.FindProperty(twin.id + 7)),
              "Wait for Arp to Finish.");
}

// Checks a new command through both its typed getters and the text interface that scripts use,
// then that validation accepts a bad port, and last that Reset undoes a changed state.
TEST_P(StartOnAllClass, AFreshCommandHoldsTheDefaultsAndValidatesAnything) {
    const TwinRow& twin = GetParam();
    MadeCommand command(twin.name);
    auto* startOnAll = dynamic_cast<CArpNdStartOnAllCommand*>(command.Get());
    ASSERT_NE(startOnAll, nullptr);
    // Compares addresses: the object must report the metaclass of its own twin, not one shared
    // through the common base class.
    EXPECT_EQ(&startOnAll->GetMetaClass(), &twin.meta());
    EXPECT_THAT(startOnAll->GetPortList().GetVector(), ElementsAre(ProjectHandle()));
    EXPECT_EQ(command->Get("ArpNdState"), "IDLE");
    EXPECT_TRUE(startOnAll->GetWaitForArpToFinish());
    EXPECT_FALSE(startOnAll->IsSingleton());

    // This is 0x7FFFFFF0 in decimal, the handle the run test uses for "no object". Validate
    // reports no error for it; Execute is what turns it into a FAILURE state.
    command->Set("PortList", "2147483632");
    framework::CBaseValidationContext context;
    EXPECT_TRUE(startOnAll->Validate(context)) << "a bad port is found by the run alone";
    EXPECT_FALSE(context.HasErrors());

    // The typed setter takes the enumerator and the text getter gives back its name. Moving the
    // state off IDLE is also what makes the Reset check below meaningful.
    startOnAll->SetArpNdState(CArpNdStartOnAllCommand::FAILURE);
    startOnAll->SetWaitForArpToFinish(false);
    EXPECT_EQ(command->Get("ArpNdState"), "FAILURE");
    EXPECT_EQ(command->Get("WaitForArpToFinish"), "false");
    EXPECT_TRUE(command->Reset());
    EXPECT_EQ(command->Get("ArpNdState"), "IDLE");
}

// The ids here must match the classes' tables, since the test derives the property ids from them.
// The class name doubles as the test suffix, which works because it holds only letters.
INSTANTIATE_TEST_SUITE_P(
    Twins, StartOnAllClass,
    ::testing::Values(TwinRow{"ArpNdStartOnAllDevicesCommand", &CArpNdStartOnAllDevicesCommand::GetMetaClassStatic,
                              0x0900C000, "Start ArpNd On All Devices"},
                      TwinRow{"ArpNdStartOnAllStreamBlocksCommand",
                              &CArpNdStartOnAllStreamBlocksCommand::GetMetaClassStatic, 0x0900D000,
                              "Start ArpNd On All StreamBlocks"}),
    [](const ::testing::TestParamInfo<TwinRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel::arp::test
