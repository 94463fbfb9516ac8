// What the host learns about the three ping commands when the plug-in loads, and a fresh command as the
// host creates it by name.
#include "arp/model/ClassTable.h"

#include "CPingStartCommand.h"
#include "CPingStopCommand.h"
#include "CPingVerifyConnectivityCommand.h"

#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>
#include <framework/CBaseValidationContext.h>
#include <framework/CCommand.h>
#include <framework/CPassFailCommand.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>

#include <gmock/gmock.h>

#include <memory>
#include <string>

namespace zel::arp::test {
namespace {

using namespace arptest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A command as the host makes it for a script, freed at the end of the test.
template <typename Command>
std::unique_ptr<Command, void (*)(Command*)> Made(const char* className) {
    // If the creator returns an object of another class, the cast gives null and the caller's
    // ASSERT_NE reports it. A unique_ptr holding null never runs its deleter. The lambda captures
    // nothing, so it converts to the plain function pointer in the return type.
    return {dynamic_cast<Command*>(framework::CScriptableCreator::Create(className)), [](Command* command) {
                if (command) command->MarkDelete(true, true);
                // Marking alone doesn't free the command; collecting here keeps it from living on
                // into the next test.
                framework::CSafePoint::Collect();
            }};
}

// The command adds its properties directly to the host's plain command, which has to be its parent
// by address as well as by tag.
TEST(PingStartCommandClass, IsDescribedAsItsTableSays) {
    const CMetaClass& meta = CPingStartCommand::GetMetaClassStatic();
    ExpectClass(meta, {0x09009000, "PingStartCommand", "framework.Command", "none",
                       framework::CCommand::GetMetaClassStatic()});
    // The start command carries no attributes at class level, in contrast to the verify command,
    // which has several.
    EXPECT_THAT(meta.GetAttributes(), IsEmpty());
    // In the device list's row, nullptr fills the enumeration's place so that the final true marks
    // a collection. The rows fall into two groups: inputs are writable, saved and don't notify,
    // while the outputs from 0x09009009 on are read-only, not saved and notify at once.
    ExpectProperties(meta, {
        {0x09009001, "DeviceList", "Device Handle List", "handle", "0", "input", "none", false, false, false, nullptr,
         true},
        {0x09009002, "WaitForPingToFinish", "Wait for Ping To Finish", "bool", "false", "input", "none", false, false,
         false},
        {0x09009003, "PingIpv4SrcAddr", "Ping Source Address", "ip", "", "input", "none", false, false, false},
        {0x09009004, "PingIpv4DstAddr", "Ping Target Address", "ip", "", "input", "none", false, false, false},
        {0x09009005, "PingIpv6SrcAddr", "Ping Source Ipv6 Address", "ipv6", "", "input", "none", false, false, false},
        {0x09009006, "PingIpv6DstAddr", "Ping Target Ipv6 Address", "ipv6", "", "input", "none", false, false, false},
        {0x09009007, "TimeInterval", "Time Interval(Sec)", "u32", "1", "input", "none", false, false, false},
        {0x09009008, "FrameCount", "Frame Count", "u32", "1", "input", "none", false, false, false},
        {0x09009009, "PingStatus", "Status", "bool", "false", "output", "instant", false, true, true},
        {0x0900900A, "PingResult", "Ping Result", "string", "", "output", "instant", false, true, true},
        {0x0900900B, "ProcessId", "Process Id", "u32", "0", "output", "instant", false, true, true},
    });
}

TEST(PingStartCommandClass, AFreshCommandHoldsTheDefaults) {
    auto start = Made<CPingStartCommand>("PingStartCommand");
    ASSERT_NE(start, nullptr);
    // The table gives "0" as the default text of this property, yet a fresh command must start
    // with an empty list, not with one handle of value 0.
    EXPECT_THAT(start->GetDeviceList().GetVector(), IsEmpty());
    EXPECT_FALSE(start->GetWaitForPingToFinish());
    EXPECT_TRUE(start->GetPingIpv4DstAddr().IsZero());
    EXPECT_TRUE(start->GetPingIpv6DstAddr().IsZero());
    EXPECT_EQ(start->GetTimeInterval(), 1u);
    EXPECT_EQ(start->GetFrameCount(), 1u);
    // The address goes in typed and comes out as text through the property's name, which ties the
    // setter, the name and the conversion together. The IPv6 address below must come back in its
    // shortened form.
    start->SetPingIpv4DstAddr(common::CIpAddress("192.0.2.1"));
    EXPECT_EQ(start->Get("PingIpv4DstAddr"), "192.0.2.1");
    start->SetPingIpv6DstAddr(common::CIpv6Address("2001:db8::5"));
    EXPECT_EQ(start->Get("PingIpv6DstAddr"), "2001:db8::5");
}

TEST(PingStopCommandClass, IsDescribedAsItsTableSays) {
    const CMetaClass& meta = CPingStopCommand::GetMetaClassStatic();
    ExpectClass(meta, {0x0900A000, "PingStopCommand", "framework.Command", "none",
                       framework::CCommand::GetMetaClassStatic()});
    EXPECT_THAT(meta.GetAttributes(), IsEmpty());
    // ProcessId is a writable input here, while the start command has a property of that name as a
    // read-only output. The ids differ, so each command needs its own row for it.
    ExpectProperties(meta, {
        {0x0900A001, "ProcessId", "Process Id", "u32", "0", "input", "none", false, false, false},
        {0x0900A002, "DeviceList", "Device Handle List", "handle", "0", "input", "none", false, false, false, nullptr,
         true},
        {0x0900A003, "ExitCode", "Exit Code", "u32", "0", "output", "instant", false, true, true},
    });
    auto stop = Made<CPingStopCommand>("PingStopCommand");
    ASSERT_NE(stop, nullptr);
    EXPECT_THAT(stop->GetDeviceList().GetVector(), IsEmpty());
}

// This command derives from the host's pass/fail command, so the parent differs from that of the
// other two. Only its own three properties need rows, and their ids start at 0x09011004.
TEST(PingVerifyConnectivityCommandClass, IsDescribedAsItsTableSays) {
    const CMetaClass& meta = CPingVerifyConnectivityCommand::GetMetaClassStatic();
    ExpectClass(meta, {0x09011000, "PingVerifyConnectivityCommand", "framework.PassFailCommand", "none",
                       framework::CPassFailCommand::GetMetaClassStatic()});
    // ExpectClass doesn't compare the display name or the attributes, so they are checked one by
    // one here.
    EXPECT_EQ(meta.GetMetaInfo().GetTag("displayName"), "Verify Ping Status");
    EXPECT_TRUE(meta.FindAttribute<core::AttributeSequenceable>()->GetValue());
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandDescription>()->GetValue(), "Verify if Host is pingable.");
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandCategory>()->GetValue(), "Learning");
    ExpectProperties(meta, {
        {0x09011004, "DeviceList", "Host or Router handle list", "handle", "0", "input", "none", false, false, false,
         nullptr, true},
        {0x09011005, "TimeInterval", "Time Interval(Sec)", "u32", "1", "input", "none", false, false, false},
        {0x09011006, "FrameCount", "Frame Count", "u32", "1", "input", "none", false, false, false},
    });
    // These two attributes belong to the property, not to the class, and the property table has no
    // column for them.
    const auto& devices = *meta.FindProperty(0x09011004);
    EXPECT_EQ(devices.FindAttribute<framework::AttributePropertyDescription>()->GetValue(),
              "List of Host or Router handles.");
    EXPECT_EQ(devices.FindAttribute<core::AttributeValidHandleTypes>()->GetValue(), "Host,Router");
}

TEST(PingVerifyConnectivityCommandClass, AFreshCommandHoldsTheActiveProjectAndValidatesAnything) {
    auto verify = Made<CPingVerifyConnectivityCommand>("PingVerifyConnectivityCommand");
    ASSERT_NE(verify, nullptr);
    // Start and stop begin with an empty device list; this command begins with exactly one handle,
    // that of the active project.
    EXPECT_THAT(verify->GetDeviceList().GetVector(),
                ElementsAre(framework::CProject::GetCurrentActiveInstance().GetObjectHandle()));
    // The handle is a bare number, not taken from an object the test made. Validation must still
    // succeed and record no errors, so a caller can't rely on it to reject a bad device list.
    verify->GetDeviceList().SetVector({0xDEAD});
    framework::CBaseValidationContext context;
    EXPECT_TRUE(verify->Validate(context));
    EXPECT_FALSE(context.HasErrors());
    // Reset must report success on a command that was validated but never run.
    EXPECT_TRUE(verify->Reset());
}

}  // namespace
}  // namespace zel::arp::test
