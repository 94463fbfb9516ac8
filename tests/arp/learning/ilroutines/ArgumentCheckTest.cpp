// The arguments the IL interface routines refuse before they do anything: a null command, port,
// interface or IP version raises the routine's text, nothing reaches the IL, and a command that is given
// carries the failure.
#include "IlRoutinesFixture.h"

#include "il/Learning1Messages.h"

#include <gtest/gtest.h>

#include <functional>

namespace zel::arp::test {
namespace {

using test::PrintTo;

// Declared ahead because the two types need each other: a case's call takes the fixture, and the
// fixture names the case as its parameter type.
class ArgumentCheckTest;

struct RefusalCase {
    const char* name;
    // The port is handed in by the test body, since the table is built before any fixture exists.
    // Rows that test a missing port leave it unused.
    std::function<void(ArgumentCheckTest&, core::CPort&)> call;
    // The full text, expected alike in the exception, in the log and, where there is a command, in
    // its status.
    const char* text;
    // Whether the routine had a command to set the failure on.
    bool commandFails;
};

class ArgumentCheckTest : public IlRoutinesFixture, public ::testing::WithParamInterface<RefusalCase> {
public:
    // The caller's out lists.
    std::vector<std::uint32_t> handles{4};
    // These lists start empty and the version at 0, so a routine that began to fill them before
    // refusing would be noticed.
    std::vector<core::CNetworkInterface*> interfaces;
    std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t> stacks;
    std::vector<learning_1_bll::targetAddress_t> targets;
    std::int32_t ipVersion = 0;
};

// Each row leaves out one argument. The last flag is false both where the command itself is the
// missing one and for ProcessNetworkInterface, which takes no command.
const RefusalCase kRefusals[] = {
    {"ConfigWithoutCommand",
     [](ArgumentCheckTest& test, core::CPort& port) {
         test.m_common.ConfigILInterface(&port, test.handles, {}, nullptr);
     },
     "arp:Validate on ConfigILInterface: command object is NULL", false},
    {"ConfigWithoutPort",
     [](ArgumentCheckTest& test, core::CPort&) {
         test.m_common.ConfigILInterface(nullptr, test.handles, {}, &test.Command());
     },
     "arp:Validate on ConfigILInterface: port object is NULL", true},
    {"DeleteWithoutCommand",
     [](ArgumentCheckTest& test, core::CPort& port) { test.m_common.DeleteILInterface(&port, {}, nullptr); },
     "arp:Validate on DeleteILInterface: command object is NULL", false},
    {"DeleteWithoutPort",
     [](ArgumentCheckTest& test, core::CPort&) { test.m_common.DeleteILInterface(nullptr, {}, &test.Command()); },
     "arp:Validate on DeleteILInterface: port object is NULL", true},
    {"WaitWithoutCommand",
     [](ArgumentCheckTest& test, core::CPort& port) { test.m_common.WaitForErrors(&port, {}, "text", nullptr); },
     "arp:Validate on WaitForErrors: command object is NULL", false},
    {"ProcessWithoutInterface",
     [](ArgumentCheckTest& test, core::CPort&) {
         test.m_common.ProcessNetworkInterface(nullptr, test.interfaces, test.stacks, test.targets, &test.ipVersion);
     },
     "arp:Validate on ProcessNetworkInterface: network interface object is NULL", false},
    {"ProcessWithoutIpVersion",
     [](ArgumentCheckTest& test, core::CPort& port) {
         // The interface is a real one with address and gateway, so the missing version is the
         // only reason to refuse.
         test.m_common.ProcessNetworkInterface(&test.AddIpv4(port, "10.0.0.2", "10.0.0.1"), test.interfaces,
                                               test.stacks, test.targets, nullptr);
     },
     "arp:Validate on ProcessNetworkInterface: ip version object is NULL", false},
};

TEST_P(ArgumentCheckTest, RaisesTheRoutinesTextBeforeAnythingIsSent) {
    const RefusalCase& refusal = GetParam();
    core::CPort& port = AddPort();
    // Raised first, so that a failure set on the command shows as a change to false.
    SetCommandStatus(true);
    // An outstanding reply that a wait would collect.
    Injector().HoldReply(kDeleteInterfaces, 1);
    wynrpc::Message pending;
    BuildLearningDeleteInterfacesRequest(pending, {}, true);
    // The test sends this request itself, which is why one delete is counted as served below; a
    // second would have come from the routine.
    ASSERT_EQ(Rpc().SendAsyncMessage(port, pending, nullptr, nullptr), 0);

    EXPECT_EQ(RaisedText([&] { refusal.call(*this, port); }), std::optional<std::string>(refusal.text));

    // Still 1 means that the routine neither sent anything more nor collected the held reply.
    EXPECT_EQ(Rpc().GetOutstandingCount(), 1u);
    EXPECT_EQ(Served(port, kConfigInterfaces), 0u);
    EXPECT_EQ(Served(port, kDeleteInterfaces), 1u);
    EXPECT_EQ(handles, std::vector<std::uint32_t>{4});
    EXPECT_EQ(interfaces.size() + stacks.size() + targets.size(), 0u);
    EXPECT_EQ(ipVersion, 0);
    // Where the routine had no command to fail, the fixture's own command must keep its raised
    // flag and an empty status text.
    EXPECT_EQ(CommandStatus(), !refusal.commandFails);
    EXPECT_EQ(Command().GetStatus(), refusal.commandFails ? refusal.text : "");
    EXPECT_EQ(LearningLines(), std::vector<std::string>{"ERROR content.learning.arp: " + std::string(refusal.text)});
    // The held reply is let go only after the checks, and then collected, so that no request is
    // outstanding when the test ends.
    Rpc().ReleaseHeldReplies();
    Rpc().Wait();
}

// The row names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(NullArguments, ArgumentCheckTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel::arp::test
