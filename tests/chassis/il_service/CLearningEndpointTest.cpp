/*
 * Tests the learning endpoint, and the interface and command services behind the same port,
 * through the messages a client would send. The fixture installs the endpoint as the transport of
 * a test messenger; requests go out through the RPC manager, synchronous answers come back to the
 * caller, and asynchronous answers and notifications gather in one inbox in order of delivery.
 * Tests script the neighbours on the simulated device, configure interfaces to get handles, start
 * learning or a ping with them, and yield to the task manager until the notices are due. Some
 * tests hand encoded bytes straight to the endpoint to reach its decoding checks.
 */
#include "chassis/il/CLearningEndpoint.h"

#include <core/CRpcManager.h>
#include <framework/CTaskManager.h>
#include <gtest/gtest.h>
#include <wynrpc/WireCodec.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "LearningRequests.h"

namespace zel::chassis {
namespace {

using common::CIpAddress;
using common::CMacAddress;
using core::CRpcManager;

const CMacAddress HOST_MAC("02:10:92:00:00:02");
// The result test compares the last byte of a learned MAC with 0x01, the last byte here; change
// both together.
const CMacAddress GATEWAY_MAC("00:00:5e:00:01:01");
const CIpAddress HOST_IP("10.0.0.2");
const CIpAddress GATEWAY_IP("10.0.0.1");

// The identity under which the RPC manager keeps the transport and the registrations of a test.
// TearDown has to undo both, as the manager is a singleton that outlives this object.
class TestPort : public core::Messenger {
public:
    std::string GetMessengerName() const override { return "//1/1"; }
};

// Keeps every answer and notification in the order the host delivers them.
class Inbox {
public:
    // Stores a copy, so a test can look at the message long after the delivery. A null message is
    // kept as an empty one, so that the delivery still counts in the size of the inbox.
    void OnMessage(std::uint16_t, wynrpc::Message* message, void*) {
        messages.push_back(message ? *message : wynrpc::Message());
    }
    // The delegate is bound to this object's address, so the inbox must stay in place until its
    // registrations are gone; the fixture's TearDown sees to that before its members are
    // destroyed.
    CRpcManager::ResponseDelegate Delegate() {
        return CRpcManager::ResponseDelegate(fastdelegate::MakeDelegate(this, &Inbox::OnMessage));
    }
    // The pointers lead into the messages vector and a later delivery may reallocate it. Call this
    // after the yield that brings the messages, and use the result before yielding or sending
    // again.
    std::vector<const wynrpc::Message*> Named(const std::string& name) const {
        std::vector<const wynrpc::Message*> found;
        for (const wynrpc::Message& message : messages) {
            if (message.get_request_name() == name) {
                found.push_back(&message);
            }
        }
        return found;
    }
    std::vector<wynrpc::Message> messages;
};

// The message must carry the named array, since the pointer is dereferenced as it comes. Use it on
// an answer known to be a response, as a fault has no such member to read.
std::vector<std::uint32_t> U32s(const wynrpc::Message& message, const char* name) {
    const wynrpc::Rv_array& array = *message.get_member_array(1, name);
    std::vector<std::uint32_t> values;
    for (int i = 0; i < array.get_member_count(); ++i) {
        values.push_back(array.get_member_uint32(i));
    }
    return values;
}

std::vector<std::string> Texts(const wynrpc::Message& message, const char* name) {
    const wynrpc::Rv_array& array = *message.get_member_array(1, name);
    std::vector<std::string> values;
    for (int i = 0; i < array.get_member_count(); ++i) {
        values.push_back(array.get_member_string(i));
    }
    return values;
}

class LearningEndpointTest : public ::testing::Test {
protected:
    // The transport is in place before the first request, and the registrations are made before
    // any learning starts, so no notice of a test is missed. A failed ASSERT ends SetUp early;
    // gtest then skips the test body but still runs TearDown, which deregisters just the ids
    // gathered so far.
    void SetUp() override {
        m_endpoint = std::make_shared<CLearningEndpoint>(m_port, m_dut);
        m_port.SetTransport(m_endpoint);
        for (const char* name : {"learning_1.StateNotification", "learning_1.StatsNotification"}) {
            std::int32_t id = 0;
            ASSERT_EQ(Rpc().RegisterForNotification(m_port, name, m_inbox.Delegate(), nullptr, &id), 0);
            m_registrations.push_back(id);
        }
    }
    // Undoes SetUp from the outside in: the registrations go while the transport still stands,
    // then the transport is detached, then the manager drops what it keeps for this messenger, and
    // the endpoint is released last. State left in the singleton manager would point at a port and
    // an inbox that the next test no longer has.
    void TearDown() override {
        for (std::int32_t id : m_registrations) {
            Rpc().DeregisterForNotification(m_port, id);
        }
        m_port.SetTransport(nullptr);
        Rpc().ForgetMessenger(m_port);
        m_endpoint.reset();
    }
    static CRpcManager& Rpc() { return CRpcManager::Instance(); }
    static void Yield(int ms) { framework::CTaskManager::Instance().CtmYield(ms); }

    // Takes the request by value, so the caller can send the same message again. The return code
    // tells whether the exchange worked, not whether the request was accepted: a refused request
    // also gives 0 here and comes back as a fault, so callers check the message type. EXPECT is
    // used because gtest's ASSERT cannot stand in a function that returns a value.
    wynrpc::Message Sync(wynrpc::Message request) {
        wynrpc::Message response;
        EXPECT_EQ(Rpc().SendSyncMessage(m_port, request, response), 0) << request.get_request_name();
        return response;
    }
    // The answer lands in the inbox among the notifications, which lets a test check the order in
    // which they came.
    void Async(wynrpc::Message request) {
        const CRpcManager::ResponseDelegate delegate = m_inbox.Delegate();
        ASSERT_EQ(Rpc().SendAsyncMessage(m_port, request, &delegate, nullptr), 0);
    }
    void SetParams(std::uint8_t retries, std::uint32_t timeoutMs) {
        wynrpc::Message request = test::Request("SetLearningParams");
        // The values built here are raw pointers that the message takes over, nested ones
        // included, so nothing is deleted by hand and no value may be put into two messages. ARP
        // and ND get the same retries and time-out.
        request.add_member_and_own(
            1, "config",
            test::Fields().Own("arpConfig", test::ArpConfig(1000, 16, retries, timeoutMs))
                .Own("ndConfig", test::NdConfig(1000, 16, retries, timeoutMs))
                .Build());
        EXPECT_EQ(Sync(request).get_msg_type(), wynrpc::MSG_TYPE_RESPONSE);
    }
    // Gives the whole handle list rather than one handle, so that a test can tell from the number
    // whether earlier requests used up handles: {1} on a fresh endpoint, {2} after one accepted
    // configuration.
    std::vector<std::uint32_t> ConfigOne() {
        wynrpc::Message request = test::Request("ConfigInterfaces");
        request.add_member_and_own(1, "ifStackList", test::Structs({test::Ipv4Stack(HOST_MAC, 100, HOST_IP, GATEWAY_IP)}));
        return U32s(Sync(request), "ilHandleList");
    }
    // Takes over the targets, which must be freshly built for each request. The stream block list
    // stays empty, so learning is asked for by interface alone and the answer's streamBlockSizes
    // is empty too.
    static wynrpc::Message StartRequest(std::vector<wynrpc::Rv_value*> targets) {
        wynrpc::Message request = test::Request("StartLearning");
        request.add_member_and_own(1, "streamBlockIndexList", test::List(std::vector<std::uint32_t>{}));
        request.add_member_and_own(1, "ifList", test::Structs(std::move(targets)));
        // The start asks for no notices of its own. The outcome tests rely on this: they expect
        // every state notice to carry the id given to WatchStates, 9, and not the 3 sent here.
        request.add_member(1, "reqAsyncNotification", false);
        request.add_member(1, "bllAsyncNotifierId", std::uint32_t{3});
        request.add_member(1, "bllAsyncNotifierIntervalMsec", std::uint32_t{1000});
        return request;
    }
    void StartLearning(std::uint32_t handle) { Async(StartRequest({test::Ipv4Target(handle, GATEWAY_IP)})); }
    // Asks for state changes at intervals of 1000 ms. The outcome tests call it before
    // StartLearning, so the first interval already covers the start; a state that comes and goes
    // between two intervals is not reported.
    void WatchStates(std::uint32_t notifierId, std::uint32_t handle) {
        wynrpc::Message request = test::Request("RequestStateNotification");
        request.add_member_and_own(1, "streamBlockIndexList", test::List(std::vector<std::uint32_t>{}));
        request.add_member_and_own(1, "ifHandleList", test::List(std::vector<std::uint32_t>{handle}));
        request.add_member(1, "bllAsyncNotifierId", notifierId);
        request.add_member(1, "bllAsyncNotifierIntervalMsec", std::uint32_t{1000});
        EXPECT_EQ(Sync(request).get_msg_type(), wynrpc::MSG_TYPE_RESPONSE);
    }
    // The interface states of every state notification, in order.
    std::vector<std::string> NotifiedStates() const {
        std::vector<std::string> states;
        for (const wynrpc::Message* notice : m_inbox.Named("learning_1.StateNotification")) {
            for (const std::string& state : Texts(*notice, "ifLearningStateList")) {
                states.push_back(state);
            }
        }
        return states;
    }

    TestPort m_port;
    // Tests script neighbours on this device after SetUp has built the endpoint on it, and the
    // learning that follows meets those neighbours.
    CDut m_dut;
    std::shared_ptr<CLearningEndpoint> m_endpoint;
    Inbox m_inbox;
    std::vector<std::int32_t> m_registrations;
};

// The handles follow the order of the stacks in the request, which is how a client matches them.
// The answer repeats the request's full name, with the service prefix that the test passes nowhere
// itself.
TEST_F(LearningEndpointTest, ConfigInterfacesAnswersOneHandlePerStackInOrder) {
    wynrpc::Message request = test::Request("ConfigInterfaces");
    request.add_member_and_own(1, "ifStackList",
                               test::Structs({test::Ipv4Stack(HOST_MAC, 100, HOST_IP, GATEWAY_IP),
                                              test::Ipv4Stack(HOST_MAC, 200, CIpAddress("10.0.1.2"), GATEWAY_IP)}));
    const wynrpc::Message response = Sync(request);
    EXPECT_EQ(response.get_msg_type(), wynrpc::MSG_TYPE_RESPONSE);
    EXPECT_EQ(response.get_request_name(), "learning_1.ConfigInterfaces");
    EXPECT_EQ(U32s(response, "ilHandleList"), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(LearningEndpointTest, RefusesRequestsOfAWrongFormWithAFault) {
    std::vector<wynrpc::Message> requests(4);
    requests[0] = test::Request("DeleteInterfaces");  // an unknown handle
    requests[0].add_member_and_own(1, "ilHandleList", test::List(std::vector<std::uint32_t>{7}));
    requests[1] = test::Request("RequestStatsNotification");  // a member missing
    requests[1].add_member(1, "bllAsyncNotifierId", std::uint32_t{1});
    requests[2] = test::Request("ResetStats");  // a member too many
    requests[2].add_member(1, "bllAsyncNotifierId", std::uint32_t{1});
    requests[3] = test::Request("NoSuchRequest");
    // Each of these messages decodes, so the exchange succeeds and the refusal is in the answer:
    // one common fault code, with a text that must not be empty.
    for (wynrpc::Message& request : requests) {
        const wynrpc::Message response = Sync(request);
        EXPECT_EQ(response.get_msg_type(), wynrpc::MSG_TYPE_FAULT) << request.get_request_name();
        EXPECT_EQ(response.get_fault_code(), CLearningEndpoint::FAULT_BAD_REQUEST) << request.get_request_name();
        EXPECT_FALSE(response.get_fault_string().empty());
    }
}

// The interface configurations are read straight from their bytes: bytes that do not decode are refused
// as every other request's are, a wrong member is a fault, and neither configures anything.
TEST_F(LearningEndpointTest, AnInterfaceConfigurationOfBadBytesIsRefusedAndOneOfAWrongFormIsAFault) {
    wynrpc::Message config = test::Request("ConfigInterfaces");
    config.add_member_and_own(1, "ifStackList", test::Structs({test::Ipv4Stack(HOST_MAC, 100, HOST_IP, GATEWAY_IP)}));
    std::vector<std::uint8_t> bytes = wynrpc::Encode(config);
    // Kept before the cut, so that the same configuration can be sent complete further down and
    // prove that the missing bytes were the reason for the refusal.
    const std::vector<std::uint8_t> whole = bytes;
    bytes.resize(bytes.size() - 3);
    // Sent past the RPC manager, which would encode a message whole. Bytes that do not decode give
    // false instead of a fault, and the request is not counted as served.
    EXPECT_FALSE(m_endpoint->Send(bytes));
    EXPECT_EQ(m_endpoint->Served("learning_1.ConfigInterfaces"), 0u);

    wynrpc::Message misnamed = test::Request("ConfigInterfaces");
    misnamed.add_member_and_own(1, "ifStacks", test::Structs({test::Ipv4Stack(HOST_MAC, 100, HOST_IP, GATEWAY_IP)}));
    const wynrpc::Message fault = Sync(misnamed);
    EXPECT_EQ(fault.get_msg_type(), wynrpc::MSG_TYPE_FAULT);
    EXPECT_EQ(fault.get_fault_code(), CLearningEndpoint::FAULT_BAD_REQUEST);
    EXPECT_EQ(fault.get_request_name(), "learning_1.ConfigInterfaces");

    EXPECT_TRUE(m_endpoint->Send(whole));
    // Handles count up with each accepted interface. A 2 here means that the complete bytes took 1
    // and that neither the cut nor the misnamed request used one up.
    EXPECT_EQ(ConfigOne(), (std::vector<std::uint32_t>{2})) << "the first whole configuration took handle 1";
}

// The stacks are taken as they are read; a configuration refused at its second stack configures none.
TEST_F(LearningEndpointTest, AnInterfaceConfigurationRefusedAtItsSecondStackConfiguresNeither) {
    wynrpc::Message cut = test::Request("ConfigInterfaces");
    cut.add_member_and_own(1, "ifStackList",
                           test::Structs({test::Ipv4Stack(HOST_MAC, 100, HOST_IP, GATEWAY_IP),
                                          test::Ipv4Stack(HOST_MAC, 200, CIpAddress("10.0.1.2"), GATEWAY_IP)}));
    std::vector<std::uint8_t> bytes = wynrpc::Encode(cut);
    // The stack list is the only member, so the cut at the end of the bytes falls behind the first
    // stack, which has been read by then.
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(m_endpoint->Send(bytes));

    wynrpc::Message notAStack = test::Request("ConfigInterfaces");
    // Here the bytes are sound but the second element is a boolean instead of a struct, so the
    // refusal comes as a fault. The handle 1 given afterwards shows that the first stack of
    // neither request was kept.
    notAStack.add_member_and_own(
        1, "ifStackList", test::Structs({test::Ipv4Stack(HOST_MAC, 100, HOST_IP, GATEWAY_IP), new wynrpc::Rv_bool(true)}));
    EXPECT_EQ(Sync(notAStack).get_msg_type(), wynrpc::MSG_TYPE_FAULT);

    EXPECT_EQ(ConfigOne(), (std::vector<std::uint32_t>{1}));
}

// A start's targets are read from its bytes as the engine takes them; a start is refused for a malformed
// target first, then for an address neither IPv4 nor IPv6, then for the first target the engine refuses;
// a refused start starts none of its targets.
TEST_F(LearningEndpointTest, AStartIsRefusedWholeForItsFirstFaultInTheOrderOfItsChecks) {
    const std::uint32_t handle = ConfigOne().at(0);
    // Lambdas rather than values, because a request takes ownership of its targets: each use needs
    // new ones. The second returns the unfinished builder, so one case can add a stray member
    // before building.
    const auto unknown = [] { return test::Ipv4Target(99, GATEWAY_IP); };
    const auto noAddress = [handle] {
        test::Fields target;
        target.Add("ifHandle", handle).Own("targetAddress", new wynrpc::Rv_struct());
        return target;
    };
    struct Refusal {
        const char* name;
        std::function<std::vector<wynrpc::Rv_value*>()> targets;
        const char* fault;
    };
    // The first two cases put the fault that is checked last at the front of the list, so a check
    // that finished one target before looking at the next would report handle 99 instead. The last
    // two fix the order among handles: a good target in front does not save the start, and of 99
    // and 98 the first is named.
    const std::vector<Refusal> refusals{
        {"an_unknown_handle_then_a_malformed_target",
         [&] { return std::vector<wynrpc::Rv_value*>{unknown(), noAddress().Add("spare", true).Build()}; },
         "unexpected member \"spare\""},
        {"an_unknown_handle_then_no_address",
         [&] { return std::vector<wynrpc::Rv_value*>{unknown(), noAddress().Build()}; },
         "target address neither IPv4 nor IPv6"},
        {"a_known_then_an_unknown_handle",
         [&] { return std::vector<wynrpc::Rv_value*>{test::Ipv4Target(handle, GATEWAY_IP), unknown()}; },
         "unknown interface handle 99"},
        {"two_unknown_handles",
         [&] { return std::vector<wynrpc::Rv_value*>{unknown(), test::Ipv4Target(98, GATEWAY_IP)}; },
         "unknown interface handle 99"},
    };
    for (const Refusal& refusal : refusals) {
        const wynrpc::Message fault = Sync(StartRequest(refusal.targets()));
        EXPECT_EQ(fault.get_msg_type(), wynrpc::MSG_TYPE_FAULT) << refusal.name;
        EXPECT_NE(fault.get_fault_string().find(refusal.fault), std::string::npos)
            << refusal.name << ": " << fault.get_fault_string();
    }
    const CLearningEngine& engine = m_endpoint->Port().Engine();
    // One refused request had a good target for this handle in front of the unknown one. Idle and
    // no ARP request sent show that it was not started before the refusal.
    EXPECT_EQ(engine.CurrentState(false, handle).state, LearningState::Idle);
    EXPECT_EQ(engine.Counters().txArpRequests, 0u);
}

// One scripted neighbour and the state notices it should lead to. The name becomes part of the
// gtest test name, so it may hold only letters, digits and underscores.
struct Outcome {
    const char* name;
    CNeighbourScript script;
    std::uint8_t retries;
    std::vector<std::string> notified;
};

class LearningEndpointOutcomeTest : public LearningEndpointTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(LearningEndpointOutcomeTest, StateNotificationsFollowTheResolution) {
    m_dut.SetNeighbour({100}, GATEWAY_IP, GetParam().script);
    SetParams(GetParam().retries, 400);
    const std::uint32_t handle = ConfigOne().at(0);
    WatchStates(9, handle);
    StartLearning(handle);
    // Brings in the answer to the start but no notice yet, as the first interval has not passed;
    // hence exactly one message in the inbox.
    Rpc().Wait();
    ASSERT_EQ(m_inbox.messages.size(), 1u);
    EXPECT_EQ(m_inbox.messages[0].get_request_name(), "learning_1.StartLearning");
    EXPECT_EQ(U32s(m_inbox.messages[0], "streamBlockSizes"), std::vector<std::uint32_t>{});
    // Three intervals of 1000 ms. The longest case is decided by the second, so the third shows
    // that an unchanged state is not reported again.
    Yield(3000);
    EXPECT_EQ(NotifiedStates(), GetParam().notified);
    for (const wynrpc::Message* notice : m_inbox.Named("learning_1.StateNotification")) {
        EXPECT_EQ(notice->get_member_uint32(1, "bllAsyncNotifierId"), 9u);
    }
}

// With a second MAC the address is answered for by two stations, which the learning has to report
// as a failure rather than pick one.
CNeighbourScript Script(std::uint32_t delayMs, bool answers, std::optional<CMacAddress> second = std::nullopt) {
    CNeighbourScript script;
    script.mac = GATEWAY_MAC;
    script.answerDelayMs = delayMs;
    script.answers = answers;
    script.secondMac = second;
    return script;
}

// The time-out is 400 ms and states are reported at 1000 and 2000 ms. With 2 retries and no
// answer, requests go at 0, 400 and 800 and the failure comes at 1200, so the first notice says
// retrying and the second failure. An answer at 500 falls within a first retry that began at 400
// and is a success by 1000, so the retry is never seen; without retries the failure at 400 stands
// and the answer is too late.
INSTANTIATE_TEST_SUITE_P(
    Rpc, LearningEndpointOutcomeTest,
    ::testing::Values(Outcome{"resolves", Script(0, true), 0, {"SUCCESSFUL"}},
                      Outcome{"fails_after_the_retries", Script(0, false), 2, {"RETRYING_GATEWAY", "FAILURE"}},
                      Outcome{"late_answer_within_the_retry", Script(500, true), 1, {"SUCCESSFUL"}},
                      Outcome{"late_answer_after_the_time_out", Script(500, true), 0, {"FAILURE"}},
                      Outcome{"duplicate_gateway", Script(0, true, CMacAddress("00:00:5e:00:01:99")), 0, {"FAILURE"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LearningEndpointTest, GetLearningResultAndStatsNotificationsReportWhatWasLearned) {
    m_dut.SetNeighbour({100}, GATEWAY_IP, Script(0, true));
    const std::uint32_t handle = ConfigOne().at(0);
    wynrpc::Message stats = test::Request("RequestStatsNotification");
    // Asked for before the learning starts. The yield of 1000 ms below covers one interval, so
    // exactly one notice is due and it counts the single request and its reply.
    stats.add_member(1, "bllAsyncNotifierId", std::uint32_t{3});
    stats.add_member(1, "bllAsyncNotifierIntervalMsec", std::uint32_t{1000});
    Sync(stats);
    StartLearning(handle);
    Rpc().Wait();
    Yield(1000);

    wynrpc::Message get = test::Request("GetLearningResult");
    get.add_member_and_own(1, "streamBlockIndexList", test::List(std::vector<std::uint32_t>{}));
    get.add_member_and_own(1, "ifHandleList", test::List(std::vector<std::uint32_t>{handle}));
    const wynrpc::Message result = Sync(get);
    EXPECT_EQ(Texts(result, "ifLearningStateList"), std::vector<std::string>{"SUCCESSFUL"});
    // The entry and the arrays below it belong to the result message, which must outlive these
    // references.
    const wynrpc::Rv_struct& entry = *result.get_member_array(1, "ifLearningResultList")->get_member_struct(0);
    const wynrpc::Rv_array& mac = *entry.get_member_array("learnedMacList")->get_member_struct(0)->get_member_array("address");
    ASSERT_EQ(mac.get_member_count(), 6);
    EXPECT_EQ(mac.get_member_uint8(5), 0x01);

    const auto notices = m_inbox.Named("learning_1.StatsNotification");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->get_member_uint32(1, "bllAsyncNotifierId"), 3u);
    const wynrpc::Rv_struct& arp = *notices[0]->get_member_struct(1, "arpStats");
    EXPECT_EQ(arp.get_member_uint32("txArpRequests"), 1u);
    EXPECT_EQ(arp.get_member_uint32("rxArpReplies"), 1u);
    EXPECT_EQ(notices[0]->get_member_struct(1, "ndStats")->get_member_uint32("txNeighborSolicitations"), 0u);
}

}  // namespace
}  // namespace zel::chassis

namespace zel::chassis {
namespace {

// Takes the full name with its service prefix, since the ping tests talk to two services other
// than the learning one.
wynrpc::Message ServiceRequest(const std::string& name) {
    wynrpc::Message message;
    message.clear(1);
    message.set_msg_type(wynrpc::MSG_TYPE_REQUEST);
    message.set_request_name(name);
    return message;
}

// Adds the command service's notices to the same inbox. The base SetUp runs first because it
// installs the transport, and the new ids join the base's list so that its TearDown deregisters
// them as well.
class PingServicesTest : public LearningEndpointTest {
protected:
    void SetUp() override {
        LearningEndpointTest::SetUp();
        for (const char* name : {"command_2.OutputNotify", "command_2.ExitNotify"}) {
            std::int32_t id = 0;
            ASSERT_EQ(Rpc().RegisterForNotification(m_port, name, m_inbox.Delegate(), nullptr, &id), 0);
            m_registrations.push_back(id);
        }
    }
    std::vector<std::uint32_t> ConfigPortInterface() {
        wynrpc::Message request = ServiceRequest("PortInterface_1.ConfigInterfaces");
        request.add_member_and_own(1, "ifStackList",
                                   test::Structs({test::Ipv4Stack(HOST_MAC, 100, HOST_IP, GATEWAY_IP)}));
        return U32s(Sync(request), "ilHandleList");
    }
    // Returns the whole answer rather than the names, because a deleted handle is answered with a
    // fault. Handles and block indexes go in pairs: the first handle with index 0 gives eth1.100.
    wynrpc::Message MapNames(std::vector<std::uint32_t> handles, std::vector<std::uint32_t> indexes) {
        wynrpc::Message request = ServiceRequest("PortInterface_1.MapIfBlockIndexToIfName");
        request.add_member_and_own(1, "ifHandleList", test::List(handles));
        request.add_member_and_own(1, "ifBlockIndexList", test::List(indexes));
        return Sync(request);
    }
    // Gives the process id from the answer, which later notices repeat as processId, while
    // notifyId comes back in them as id. A test needs both to tie a notice to its command.
    std::int32_t ExecBg(const std::string& command, std::uint32_t notifyId) {
        wynrpc::Message request = ServiceRequest("command_2.ExecBg");
        request.add_member(1, "command", std::string_view(command));
        request.add_member(1, "asyncOutput", true);
        request.add_member(1, "notifyId", notifyId);
        return Sync(request).get_member_int32(1, "processId");
    }
    // Joins the pieces in order of delivery, so a test does not depend on how the lines are spread
    // over notices. It does not look at the process id, so it suits tests that run one command.
    std::string Output() const {
        std::string text;
        for (const wynrpc::Message* notice : m_inbox.Named("command_2.OutputNotify")) {
            text += notice->get_member_string(1, "output");
        }
        return text;
    }
};

TEST_F(PingServicesTest, APingConfiguredAndStartedByMessagesStreamsItsOutputAndItsExit) {
    m_dut.SetNeighbour({100}, GATEWAY_IP, Script(0, true));
    const std::vector<std::uint32_t> handles = ConfigPortInterface();
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(Texts(MapNames(handles, {0}), "ifNameList"), (std::vector<std::string>{"eth1.100"}));
    // The blank after the address is deliberate test input: the command must be parsed the same
    // with it. In the output 56 data bytes make 64 with the ICMP header and 84 with the IPv4
    // header too.
    const std::int32_t pid = ExecBg("ping -c 2 -i 1 -I eth1.100 10.0.0.1 ", 41);
    EXPECT_GT(pid, 0);
    Yield(20000);
    EXPECT_EQ(Output(),
              "PING 10.0.0.1 (10.0.0.1) from 10.0.0.2 eth1.100: 56(84) bytes of data.\n"
              "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=0.000 ms\n"
              "64 bytes from 10.0.0.1: icmp_seq=2 ttl=64 time=0.000 ms\n"
              "\n"
              "--- 10.0.0.1 ping statistics ---\n"
              "2 packets transmitted, 2 received, 0% packet loss, time 1000ms\n"
              "rtt min/avg/max/mdev = 0.000/0.000/0.000/0.000 ms\n");
    for (const wynrpc::Message* notice : m_inbox.Named("command_2.OutputNotify")) {
        EXPECT_EQ(notice->get_member_uint32(1, "id"), 41u);
        EXPECT_EQ(notice->get_member_int32(1, "processId"), pid);
    }
    const auto exits = m_inbox.Named("command_2.ExitNotify");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0]->get_member_uint32(1, "id"), 41u);
    EXPECT_EQ(exits[0]->get_member_int32(1, "processId"), pid);
    EXPECT_EQ(exits[0]->get_member_int32(1, "exitCode"), 0);
}

// No neighbour is scripted, so the ping gets no answers, and without a count it runs until it is
// told to quit.
TEST_F(PingServicesTest, QuitAnswersTheExitCodeBeforeTheLastLinesAndDeletedInterfacesLoseTheirNames) {
    const std::vector<std::uint32_t> handles = ConfigPortInterface();
    const std::int32_t pid = ExecBg("ping -I eth1.100 10.0.0.1", 5);
    Yield(1500);
    wynrpc::Message quit = ServiceRequest("command_2.Quit");
    quit.add_member(1, "processId", pid);
    // Sent asynchronously so that the answer lies in the inbox with the notices and their order
    // can be compared; the exit notice being last puts the answer before it.
    Async(quit);
    Yield(10);
    const auto quitAnswer =
        std::find_if(m_inbox.messages.begin(), m_inbox.messages.end(),
                     [](const wynrpc::Message& m) { return m.get_request_name() == "command_2.Quit"; });
    // The iterator points into the inbox, so it is used up before the next request, whose exchange
    // could deliver more messages.
    ASSERT_NE(quitAnswer, m_inbox.messages.end());
    EXPECT_EQ(quitAnswer->get_member_int32(1, "exitCode"), 1);  // no neighbour answered
    EXPECT_EQ(m_inbox.messages.back().get_request_name(), "command_2.ExitNotify");
    EXPECT_EQ(Sync(quit).get_msg_type(), wynrpc::MSG_TYPE_FAULT);  // the process is gone

    wynrpc::Message remove = ServiceRequest("PortInterface_1.DeleteInterfaces");
    remove.add_member_and_own(1, "ilHandleList", test::List(handles));
    EXPECT_EQ(Sync(remove).get_msg_type(), wynrpc::MSG_TYPE_RESPONSE);
    EXPECT_EQ(MapNames(handles, {0}).get_msg_type(), wynrpc::MSG_TYPE_FAULT);
    const CInterfaceTable::Listing learning = m_endpoint->Port().Engine().Interfaces().All();
    EXPECT_TRUE(learning.begin() == learning.end());  // the learning service's are apart
}

}  // namespace
}  // namespace zel::chassis
