// ConfigILInterface and DeleteILInterface against the simulated chassis: what they create and remove in
// the port's interface table, and how a refused send, a missing reply, a fault, a reply of another kind
// or an unreadable answer becomes a failed command with its log lines.
#include "IlRoutinesFixture.h"

#include <chassis/frames/AnyIpAddress.h>
#include <wynrpc/Rv_array.h>

#include <gtest/gtest.h>


namespace zel::arp::test {
namespace {

using test::PrintTo;

class IlInterfaceExchangeTest : public IlRoutinesFixture {
public:
    // The IL stacks of the interfaces, as ProcessNetworkInterface builds them.
    std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t> StacksOf(const std::vector<core::CNetworkInterface*>& list) {
        // Only the stacks are returned. The other lists are filled along the way, and the version
        // needs a real variable because ProcessNetworkInterface refuses a null one.
        std::vector<core::CNetworkInterface*> interfaces;
        std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t> stacks;
        std::vector<learning_1_bll::targetAddress_t> targets;
        std::int32_t ipVersion = 0;
        for (core::CNetworkInterface* interface : list)
            m_common.ProcessNetworkInterface(interface, interfaces, stacks, targets, &ipVersion);
        return stacks;
    }
    // Reads the simulated chassis's own table, so the expectations rest on what arrived there and
    // not on what the routine reports.
    chassis::InterfaceStack ChassisStack(const core::CPort& port, std::uint32_t ilHandle) {
        return Engine(port).Interfaces().Get(ilHandle);
    }
};

TEST_F(IlInterfaceExchangeTest, ConfiguredInterfacesStayInThePortsInterfaceTableUntilDeleted) {
    core::CPort& port = AddNamedPort();
    core::CIpv4If& v4 = AddIpv4(port, "10.1.0.2", "10.1.0.1");
    core::CIpv6If& v6 = AddIpv6(port, "2001:db8::2", "2001:db8::1");
    // Configured in a request of its own, so that deleting the first two can be shown to leave it
    // in place.
    core::CIpv4If& kept = AddIpv4(port, "10.1.0.3", "10.1.0.1");
    SetCommandStatus(true);

    std::vector<std::uint32_t> handles;
    ASSERT_TRUE(m_common.ConfigILInterface(&port, handles, StacksOf({&v4, &v6}), &Command()));
    std::vector<std::uint32_t> keptHandles;
    ASSERT_TRUE(m_common.ConfigILInterface(&port, keptHandles, StacksOf({&kept}), &Command()));

    ASSERT_EQ(handles.size(), 2u);
    ASSERT_EQ(keptHandles.size(), 1u);
    // The table lists the handles in the order the interfaces were configured, over both requests.
    EXPECT_EQ(ChassisIlHandles(port), (std::vector<std::uint32_t>{handles[0], handles[1], keptHandles[0]}));
    // Address and MAC together show that the handles come back in the order of the stacks: the
    // first belongs to the IPv4 interface, the second to the IPv6 one.
    EXPECT_EQ(ChassisStack(port, handles[0]).address, chassis::AnyIpAddress(common::CIpAddress("10.1.0.2")));
    EXPECT_EQ(ChassisStack(port, handles[0]).mac, common::CMacAddress("02:00:00:00:00:01"));
    EXPECT_EQ(ChassisStack(port, handles[1]).address, chassis::AnyIpAddress(common::CIpv6Address("2001:db8::2")));
    EXPECT_EQ(ChassisStack(port, handles[1]).mac, common::CMacAddress("02:00:00:00:00:02"));

    m_common.DeleteILInterface(&port, handles, &Command());
    // Only the two handles passed are removed; the third interface keeps its entry.
    EXPECT_EQ(ChassisIlHandles(port), keptHandles);
    EXPECT_EQ(Served(port, kConfigInterfaces), 2u);
    EXPECT_EQ(Served(port, kDeleteInterfaces), 1u);
    EXPECT_TRUE(CommandStatus());
    // A successful exchange writes nothing to the learning log, not even at debug level.
    EXPECT_EQ(LearningLines(), std::vector<std::string>{});
}

TEST_F(IlInterfaceExchangeTest, AnAnswerWithNoHandlesLeavesTheCallersListEmpty) {
    core::CPort& port = AddNamedPort();
    // The 5 is left from before: a successful answer replaces the caller's list rather than adding
    // to it, so no handles in the answer means an empty list. A failed call, in contrast, leaves
    // the list as it was.
    std::vector<std::uint32_t> handles{5};
    EXPECT_TRUE(m_common.ConfigILInterface(&port, handles, {}, &Command()));
    EXPECT_EQ(handles, std::vector<std::uint32_t>{});
}

enum class Routine { Config, Delete };
// The chassis port ("Chassis port") or a port on a scripted peer ("Scripted port").
enum class Il { Chassis, Scripted };

// Lets one arranging function serve both routines: the failure is set up for whichever request the
// case is about.
const std::string& RequestOf(Routine routine) {
    return routine == Routine::Config ? kConfigInterfaces : kDeleteInterfaces;
}

// Sets the failure of the routine's request up on the port.
using Arrange = void (*)(IlRoutinesFixture&, core::CPort&, const std::string& request);
// The learning logger's lines, given the sequence number of the routine's request.
using Lines = std::vector<std::string> (*)(const std::string& seq);

// One row of the failure table. The expected lines come from a function rather than a fixed list,
// because some quote a sequence number that is known only when the test runs.
struct FailureCase {
    const char* name;
    Routine routine;
    Il il;
    Arrange arrange;
    Lines lines;
};

void RefuseSend(IlRoutinesFixture&, core::CPort&, const std::string& request) { Injector().RefuseSend(request); }
void DropReply(IlRoutinesFixture&, core::CPort&, const std::string& request) { Injector().DropReply(request); }
// The reply is a fault from the chassis port. Its text turns up in the expected log line, its code
// 503 does not.
void FaultReply(IlRoutinesFixture&, core::CPort&, const std::string& request) {
    Injector().FaultRequest(request, 503, "no room for interfaces");
}
// For the case where nothing is injected: the request goes through, and the failure comes from the
// handle it names.
void NothingMore(IlRoutinesFixture&, core::CPort&, const std::string&) {}
// A reply of type 5 that carries a text.
void UntypedReply(IlRoutinesFixture& test, core::CPort& port, const std::string& request) {
    // The type is set last, so it is 5 whatever set_fault puts there. A reply of this kind needs a
    // scripted peer, whose answer the test writes itself.
    test.Builder().Peer(port).Answer(request, [](const wynrpc::Message&, wynrpc::Message& answer) {
        answer.set_fault(7, "odd reply");
        answer.set_msg_type(5);
    });
}
// An answer whose second IL handle is a text.
void UnreadableHandle(IlRoutinesFixture& test, core::CPort& port, const std::string& request) {
    // The first handle, 3, is readable and only the second is not. A routine that stored handles
    // while reading them would leave the 3 in the caller's list, which the test rules out.
    test.Builder().Peer(port).Answer(request, [](const wynrpc::Message&, wynrpc::Message& answer) {
        wynrpc::Rv_array handles;
        handles.add_member(std::uint32_t{3});
        handles.add_member("four");
        answer.add_member(1, "ilHandleList", &handles);
    });
}

// A refused send and a missing reply give the same two lines: the error, whose text ends in a line
// break, and then the warning from the routine's exception handling.
std::vector<std::string> ConfigNotSent(const std::string&) {
    return {"ERROR content.learning.arp: Failed: Could not send SetConfigureInterface message\n",
            "WARN content.learning.arp: Error: got exception on ConfigILInterface"};
}
// The request was sent and answered here, so the line about sending is absent and only the
// exception warning remains.
std::vector<std::string> ConfigException(const std::string&) {
    return {"WARN content.learning.arp: Error: got exception on ConfigILInterface"};
}
// The line is put together from the request's sequence number, the fault's text, and the port's
// name and location.
std::vector<std::string> ConfigFault(const std::string& seq) {
    return {"WARN content.learning.arp: Failed: Rcvd error response on ConfigInterfaces: seq(" + seq +
            ") no room for interfaces on port Chassis port (//10.0.0.1/1/1)"};
}
// Differs from the fault line in its wording and in the port, as only the scripted peer can give
// this reply.
std::vector<std::string> ConfigUntyped(const std::string& seq) {
    return {"WARN content.learning.arp: Failed: Rcvd untype response on ConfigInterfaces: seq(" + seq +
            ") odd reply on port Scripted port (//10.0.0.9/1/1)"};
}
std::vector<std::string> DeleteNotSent(const std::string&) {
    return {"ERROR content.learning.arp: Error: Could not send DeleteInterfaces message\n",
            "WARN content.learning.arp: Error: got exception on DeleteILInterface"};
}
std::vector<std::string> DeleteFault(const std::string& seq) {
    return {"WARN content.learning.arp: Error: Rcvd error response on DeleteILInterface: seq(" + seq +
            ") no room for interfaces on port Chassis port (//10.0.0.1/1/1)"};
}
// Nobody injected this text: it is the chassis's own fault for handle 99, reported the same way as
// an injected one.
std::vector<std::string> DeleteUnknownHandle(const std::string& seq) {
    return {"WARN content.learning.arp: Error: Rcvd error response on DeleteILInterface: seq(" + seq +
            ") unknown interface handle 99 on port Chassis port (//10.0.0.1/1/1)"};
}
std::vector<std::string> DeleteUntyped(const std::string& seq) {
    return {"WARN content.learning.arp: Error: Rcvd untype response on DeleteILInterface: seq(" + seq +
            ") odd reply on port Scripted port (//10.0.0.9/1/1)"};
}

// The delete names IL handle 99, which the chassis does not know.
const FailureCase kFailures[] = {
    {"ConfigRefusedSend", Routine::Config, Il::Chassis, RefuseSend, ConfigNotSent},
    {"ConfigNoReply", Routine::Config, Il::Chassis, DropReply, ConfigNotSent},
    {"ConfigFault", Routine::Config, Il::Chassis, FaultReply, ConfigFault},
    {"ConfigUntypedReply", Routine::Config, Il::Scripted, UntypedReply, ConfigUntyped},
    {"ConfigAnswerWithAnUnreadableHandle", Routine::Config, Il::Scripted, UnreadableHandle, ConfigException},
    {"DeleteRefusedSend", Routine::Delete, Il::Chassis, RefuseSend, DeleteNotSent},
    {"DeleteNoReply", Routine::Delete, Il::Chassis, DropReply, DeleteNotSent},
    {"DeleteFault", Routine::Delete, Il::Chassis, FaultReply, DeleteFault},
    {"DeleteOfAHandleTheIlDoesNotKnow", Routine::Delete, Il::Chassis, NothingMore, DeleteUnknownHandle},
    {"DeleteUntypedReply", Routine::Delete, Il::Scripted, UntypedReply, DeleteUntyped},
};

// Takes StacksOf from the exchange fixture and adds the table row as its parameter.
class IlInterfaceFailureTest : public IlInterfaceExchangeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(IlInterfaceFailureTest, FailsTheCommandWithItsLinesAndRaisesNothing) {
    const FailureCase& failure = GetParam();
    core::CPort& port = failure.il == Il::Chassis ? AddNamedPort() : AddScriptedPort();
    // The failure has to be in place before the routine sends its request.
    failure.arrange(*this, port, RequestOf(failure.routine));
    const auto stacks = StacksOf({&AddIpv4(port, "10.1.0.2", "10.1.0.1")});
    SetCommandStatus(true);
    // Taken after all set-up and just before the call, because the expected lines quote the number
    // that the routine's own request will get.
    const std::string seq = NextSeqNo(port);

    if (failure.routine == Routine::Config) {
        std::vector<std::uint32_t> handles{77};
        // Starts as true, so the false expected below can only come from the routine.
        bool answered = true;
        EXPECT_EQ(RaisedText([&] { answered = m_common.ConfigILInterface(&port, handles, stacks, &Command()); }),
                  std::nullopt);
        EXPECT_FALSE(answered);
        // The caller's earlier entry survives every failed configuration, including the one whose
        // answer was readable in part.
        EXPECT_EQ(handles, std::vector<std::uint32_t>{77});
    } else {
        // The delete has no result to check, so its failure shows only in the command's status and
        // the log.
        EXPECT_EQ(RaisedText([&] { m_common.DeleteILInterface(&port, {99}, &Command()); }), std::nullopt);
    }
    // The flag was raised before the call; both routines must lower it themselves, as no exception
    // reaches the caller.
    EXPECT_FALSE(CommandStatus());
    EXPECT_EQ(LearningLines(), failure.lines(seq));
}

INSTANTIATE_TEST_SUITE_P(Replies, IlInterfaceFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel::arp::test
