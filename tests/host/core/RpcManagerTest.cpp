// The RPC manager's delivery rules against a scripted peer: copies at send, delivery only in pumps,
// FIFO per port, replies matched by sequence number and port, re-entrant callbacks, time-outs, sync
// sends and fault injection.
#include <core/CRpcManager.h>
#include <framework/CClock.h>
#include <framework/CSafePoint.h>
#include <framework/CTaskManager.h>
#include <framework/CZelRunTimeError.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_struct.h>
#include <wynrpc/WireCodec.h>

#include "support/ProjectBuilder.h"
#include "support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zel::core {
namespace {

using testsupport::ProjectBuilder;
using testsupport::ScriptedRpcPeer;

// The manager is one shared instance, so registrations, injector rules and a changed reply
// time-out outlive the test that made them. Tests therefore take back what they set, and TearDown
// checks or clears part of it.
CRpcManager& Rpc() { return CRpcManager::Instance(); }

wynrpc::Message Request(const std::string& name) {
    wynrpc::Message message;
    message.set_request_name(name);
    return message;
}

// Writes down every call of its delegate: "<name> type <t>" and, for faults, the code.
class Recorder {
public:
    // The delegate binds this object's address and calls On virtually, so a subclass that
    // overrides On is reached through the same member. The recorder and the log it refers to must
    // outlive every delivery that can still happen, which is why tests deregister or wait before
    // their local recorders go out of scope.
    explicit Recorder(std::vector<std::string>& log, std::string tag = "")
        : delegate(fastdelegate::MakeDelegate(this, &Recorder::On)), m_log(log), m_tag(std::move(tag)) {}
    virtual ~Recorder() = default;

    virtual void On(std::uint16_t type, wynrpc::Message* message, void* context) {
        std::string line = m_tag + message->get_request_name() + " type " + std::to_string(type);
        // Responses and notifications give a plain line such as "m.A type 1" or "m.Note type 0".
        // Another type is treated as a fault and gets its code too, as in "m.Faulted type 2 code
        // 44".
        if (type != wynrpc::MSG_TYPE_RESPONSE && type != wynrpc::MSG_TYPE_NOTIFICATION)
            line += " code " + std::to_string(message->get_fault_code());
        // The context is read as an int at delivery, not at send. A test must pass null or the
        // address of an int that is still alive when the pump runs.
        if (context) line += " ctx " + std::to_string(*static_cast<int*>(context));
        m_log.push_back(line);
    }

    CRpcManager::ResponseDelegate delegate;

protected:
    std::vector<std::string>& m_log;
    std::string m_tag;
};

class RpcManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_port = &m_builder.AddPort("//1/1/1");
        m_peer = &m_builder.Peer(*m_port);
    }
    // The recorders were locals of the test body and are gone by now, so a request still
    // outstanding here would call a dead object; hence the check for zero. The injector is cleared
    // before the yield so that no rule acts on what the yield delivers. Yielding one millisecond
    // more than the reply time-out, 5001 for 5000, runs whatever was scheduled up to that point
    // before the next test starts.
    void TearDown() override {
        EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
        Rpc().GetFaultInjector().Clear();
        framework::CTaskManager::Instance().CtmYield(static_cast<int>(Rpc().GetReplyTimeout()) + 1);
    }

    // The message dies when this returns, which works only because the manager copies it at send.
    // Its sequence number is lost as well, so tests that compare numbers build their own message
    // and call the manager directly. The context pointer is passed on as it is.
    CRpcManager::Status Send(const std::string& name, Recorder& recorder, void* context = nullptr) {
        wynrpc::Message message = Request(name);
        return Rpc().SendAsyncMessage(*m_port, message, &recorder.delegate, context);
    }

    // The port and the peer come from the builder as references and are only borrowed through the
    // two pointers below; the fixture never deletes them. SetUp fills both before a test body
    // runs.
    ProjectBuilder m_builder;
    CPort* m_port = nullptr;
    ScriptedRpcPeer* m_peer = nullptr;
    std::vector<std::string> m_log;
};

TEST_F(RpcManagerTest, TheMessageIsCopiedAtSendAndNumbered) {
    Recorder recorder(m_log);
    wynrpc::Message message = Request("learning_1.ConfigInterfaces");
    message.get_or_add_group(0).add_member("count", std::uint32_t{3});
    ASSERT_EQ(Rpc().SendAsyncMessage(*m_port, message, &recorder.delegate, nullptr), CRpcManager::STATUS_OK);
    // The send writes the number it chose into the caller's message, which is how a test can later
    // match a reply or an error record to its request.
    const std::uint32_t seqNo = message.get_header().get_seq_no();
    EXPECT_NE(seqNo, 0u);
    // This change comes after the send but before the pump in which the peer's request is
    // examined. If the manager kept a reference instead of a copy, the peer would see "late"; the
    // index of -1 below shows that it does not.
    message.get_or_add_group(0).add_member("late", std::uint32_t{9});
    Rpc().Wait();
    ASSERT_EQ(m_peer->GetRequests().size(), 1u);
    const wynrpc::Message& seen = m_peer->GetRequests()[0];
    EXPECT_EQ(seen.get_header().get_seq_no(), seqNo);
    EXPECT_EQ(seen.get_member_uint32(0, "count"), 3u);
    EXPECT_EQ(seen.get_member_index(0, "late"), -1);
}

// A request handed over is freed once encoded: the peer still gets it whole, and a fault for it keeps its name.
TEST_F(RpcManagerTest, ARequestHandedOverGoesOutWholeAndAFaultForItKeepsItsName) {
    Recorder recorder(m_log);
    wynrpc::Message message = Request("learning_1.ConfigInterfaces");
    message.get_or_add_group(0).add_member("count", std::uint32_t{3});
    // Moving the message gives up the caller's copy, so this test identifies requests by name and
    // never reads a sequence number back.
    ASSERT_EQ(Rpc().SendAsyncMessage(*m_port, std::move(message), &recorder.delegate, nullptr), CRpcManager::STATUS_OK);
    Rpc().GetFaultInjector().FaultRequest("m.Faulted", 44, "injected");
    wynrpc::Message faulted = Request("m.Faulted");
    faulted.get_or_add_group(0).add_member("count", std::uint32_t{1});
    // The injected fault still makes the send return STATUS_OK, since the failure is reported
    // through the delegate. The peer never gets this request, so it counts one request and not
    // two. The fault is logged first, although sent second, because it is queued at send while the
    // peer's answer has yet to come.
    ASSERT_EQ(Rpc().SendAsyncMessage(*m_port, std::move(faulted), &recorder.delegate, nullptr), CRpcManager::STATUS_OK);
    Rpc().Wait();
    ASSERT_EQ(m_peer->GetRequests().size(), 1u);
    EXPECT_EQ(m_peer->GetRequests()[0].get_member_uint32(0, "count"), 3u);
    EXPECT_EQ(m_log, (std::vector<std::string>{"m.Faulted type 2 code 44", "learning_1.ConfigInterfaces type 1"}));
}

TEST_F(RpcManagerTest, AnswersArriveOnlyInsideAPumpAndExactlyOnce) {
    Recorder recorder(m_log);
    int context = 7;
    ASSERT_EQ(Send("learning_1.StartLearning", recorder, &context), CRpcManager::STATUS_OK);
    // The context stays counted from the send until its delegate has been called, so it is 1 here
    // and 0 after the wait. The log is still empty because the send itself delivers nothing.
    EXPECT_EQ(Rpc().GetOutstandingContextCount(), 1u);
    EXPECT_TRUE(m_log.empty());
    Rpc().Wait();
    EXPECT_EQ(m_log, std::vector<std::string>{"learning_1.StartLearning type 1 ctx 7"});
    EXPECT_EQ(Rpc().GetOutstandingContextCount(), 0u);
    // The long yield gives a second delivery, or a time-out left behind by the answered request,
    // the chance to show itself. The log must stay at one line.
    framework::CTaskManager::Instance().CtmYield(100000);
    EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(RpcManagerTest, EveryMemberOfADelegateAsCopiedAtSendOrRegistrationIsCalledOnce) {
    Recorder first(m_log, "first ");
    Recorder second(m_log, "second ");
    Recorder late(m_log, "late ");
    CRpcManager::ResponseDelegate both = first.delegate;
    // A delegate can hold several members. Two members and two events, one reply and one
    // notification, make the four lines expected below.
    both += second.delegate;
    std::int32_t id = 0;
    ASSERT_EQ(Rpc().RegisterForNotification(*m_port, "learning_1.StateNotification", both, nullptr, &id), 0);
    wynrpc::Message message = Request("m.Both");
    ASSERT_EQ(Rpc().SendAsyncMessage(*m_port, message, &both, nullptr), 0);
    // What the caller changes afterwards reaches neither copy.
    both -= first.delegate;
    both += late.delegate;
    m_peer->Notify("learning_1.StateNotification");
    Rpc().Wait();
    // The wait is for the request, so a yield follows it to bring in a notification that may still
    // be queued. The log is then sorted because the test promises no order between the members of
    // one delegate.
    framework::CTaskManager::Instance().CtmYield(0);
    std::sort(m_log.begin(), m_log.end());
    EXPECT_EQ(m_log, (std::vector<std::string>{"first learning_1.StateNotification type 0", "first m.Both type 1",
                                               "second learning_1.StateNotification type 0",
                                               "second m.Both type 1"}));
    EXPECT_EQ(Rpc().DeregisterForNotification(*m_port, id), 0);
}

TEST_F(RpcManagerTest, DeliveryOnAPortIsInTheOrderThePeerSent) {
    Recorder answers(m_log);
    Recorder notes(m_log);
    std::int32_t id = 0;
    ASSERT_EQ(Rpc().RegisterForNotification(*m_port, "learning_1.StateNotification", notes.delegate, nullptr, &id), 0);
    // The peer answers A, notifies right after, answers B later and notifies once more after that.
    m_peer->Answer("m.B", {}, 20);
    ASSERT_EQ(Send("m.A", answers), 0);
    m_peer->Notify("learning_1.StateNotification");
    ASSERT_EQ(Send("m.B", answers), 0);
    m_peer->Notify("learning_1.StateNotification", {}, 30);
    // Relative to the start, the four items fall due at 0, 0, 20 and 30 ms, so a single yield of
    // 50 covers them all. The answers and the notifications must come out interleaved in that
    // order, not grouped by kind.
    framework::CTaskManager::Instance().CtmYield(50);
    EXPECT_EQ(m_log, (std::vector<std::string>{"m.A type 1", "learning_1.StateNotification type 0", "m.B type 1",
                                               "learning_1.StateNotification type 0"}));
    EXPECT_EQ(Rpc().DeregisterForNotification(*m_port, id), 0);
}

TEST_F(RpcManagerTest, NotificationsGoToTheirNameOnTheirPortOnly) {
    CPort& other = m_builder.AddPort("//1/1/2");
    Recorder here(m_log, "here ");
    Recorder there(m_log, "there ");
    Recorder counters(m_log, "counters ");
    std::int32_t ids[3] = {};
    Rpc().RegisterForNotification(*m_port, "learning_1.StateNotification", here.delegate, nullptr, &ids[0]);
    Rpc().RegisterForNotification(other, "learning_1.StateNotification", there.delegate, nullptr, &ids[1]);
    Rpc().RegisterForNotification(*m_port, "learning_1.StatsNotification", counters.delegate, nullptr, &ids[2]);
    // Of the three registrations only one matches both the name and the port: "there" has the
    // right name on another port, and "counters" the right port with another name.
    m_peer->Notify("learning_1.StateNotification");
    framework::CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(m_log, std::vector<std::string>{"here learning_1.StateNotification type 0"});
    // An id counts only together with the port it was made on. The wrong port gives an error and
    // leaves the registration in place, as the successful call on the right port then shows.
    EXPECT_EQ(Rpc().DeregisterForNotification(other, ids[0]), CRpcManager::STATUS_UNKNOWN_REGISTRATION);
    EXPECT_EQ(Rpc().DeregisterForNotification(*m_port, ids[0]), 0);
    EXPECT_EQ(Rpc().DeregisterForNotification(other, ids[1]), 0);
    EXPECT_EQ(Rpc().DeregisterForNotification(*m_port, ids[2]), 0);
}

TEST_F(RpcManagerTest, ANotificationReachesItsPortsRegistrationsInTheOrderMade) {
    CPort& other = m_builder.AddPort("//1/1/2");
    struct Made {
        CPort* port;
        const char* tag;
    };
    // The registration on the other port sits between those of the tested port, so the order has
    // to hold per port even when the ids of one port are not adjacent.
    const Made made[] = {{m_port, "first "}, {&other, "elsewhere "}, {m_port, "second "}, {m_port, "third "}};
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::int32_t ids[std::size(made)] = {};
    for (std::size_t i = 0; i < std::size(made); ++i) {
        recorders.push_back(std::make_unique<Recorder>(m_log, made[i].tag));
        ASSERT_EQ(Rpc().RegisterForNotification(*made[i].port, "learning_1.StateNotification",
                                                recorders.back()->delegate, nullptr, &ids[i]),
                  0);
    }
    // Removing one from the middle must not disturb the order of the rest: "first" and "third"
    // remain on this port and "elsewhere" on the other, which makes the count of 3. A second
    // removal with the same id is refused.
    EXPECT_EQ(Rpc().DeregisterForNotification(*m_port, ids[2]), 0);
    EXPECT_EQ(Rpc().DeregisterForNotification(*m_port, ids[2]), CRpcManager::STATUS_UNKNOWN_REGISTRATION);
    EXPECT_EQ(Rpc().GetRegistrationCount(), 3u);
    m_peer->Notify("learning_1.StateNotification");
    framework::CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(m_log, (std::vector<std::string>{"first learning_1.StateNotification type 0",
                                               "third learning_1.StateNotification type 0"}));
    for (const std::size_t i : {0u, 1u, 3u}) EXPECT_EQ(Rpc().DeregisterForNotification(*made[i].port, ids[i]), 0);
}

// A registration that a callback makes while a notification is delivered gets the next one, not that one.
TEST_F(RpcManagerTest, ARegistrationMadeByACallbackGetsOnlyLaterNotifications) {
    Recorder late(m_log, "late ");
    struct Registering : Recorder {
        Registering(std::vector<std::string>& log, CPort& port, Recorder& late) : Recorder(log), port(port), late(late) {}
        void On(std::uint16_t type, wynrpc::Message* message, void* context) override {
            Recorder::On(type, message, context);
            // The list of registrations grows while it is being delivered to. The id doubles as a
            // flag: it is 0 until the manager fills it in, so the second notification does not
            // register again. The log therefore has one line after the first notification and
            // three after the second.
            if (lateId == 0) Rpc().RegisterForNotification(port, "m.Note", late.delegate, nullptr, &lateId);
        }
        CPort& port;
        Recorder& late;
        std::int32_t lateId = 0;
    } registering(m_log, *m_port, late);
    std::int32_t id = 0;
    Rpc().RegisterForNotification(*m_port, "m.Note", registering.delegate, nullptr, &id);
    m_peer->Notify("m.Note");
    framework::CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(m_log, std::vector<std::string>{"m.Note type 0"});
    m_peer->Notify("m.Note");
    framework::CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(m_log, (std::vector<std::string>{"m.Note type 0", "m.Note type 0", "late m.Note type 0"}));
    for (const std::int32_t each : {id, registering.lateId}) EXPECT_EQ(Rpc().DeregisterForNotification(*m_port, each), 0);
}

// A reply as a peer would send it: a response to name with that sequence number.
std::vector<std::uint8_t> ReplyBytes(const std::string& name, std::uint32_t seqNo) {
    wynrpc::Message reply = Request(name);
    reply.set_msg_type(wynrpc::MSG_TYPE_RESPONSE);
    reply.get_header().set_seq_no(seqNo);
    return wynrpc::Encode(reply);
}

// A reply is accepted only when its number and its port both fit the waiting request. Each case
// breaks one of the two: the first sends the right number from the wrong port, the second the
// right port with a number 1000 too high. They are logged at different levels, warning and
// information.
TEST_F(RpcManagerTest, AReplyReachesOnlyTheRequestOfItsNumberOnItsOwnPort) {
    CPort& other = m_builder.AddPort("//1/1/2");
    ScriptedRpcPeer& otherPeer = m_builder.Peer(other);
    struct Case {
        const char* name;
        ScriptedRpcPeer& from;
        std::uint32_t seqOffset;  // added to the waiting request's number
        int level;
        std::string why;
    };
    const Case cases[] = {
        {"from another port", otherPeer, 0, framework::LOG_WARN,
         other.GetDisplayName() + ": its request went out on " + m_port->GetDisplayName()},
        {"unknown number", *m_peer, 1000, framework::LOG_INFO,
         m_port->GetDisplayName() + ": no request of that number is unanswered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedLogCapture capture;
        m_log.clear();
        // Holding the real answer keeps the request waiting, so the forged bytes are the only
        // reply that can arrive during the yield.
        m_peer->Hold("m.Waiting");
        Recorder recorder(m_log);
        int context = 5;
        wynrpc::Message message = Request("m.Waiting");
        ASSERT_EQ(Rpc().SendAsyncMessage(*m_port, message, &recorder.delegate, &context), 0);
        const std::uint32_t seqNo = message.get_header().get_seq_no() + c.seqOffset;
        c.from.SendBytes(ReplyBytes("m.Waiting", seqNo));
        framework::CTaskManager::Instance().CtmYield(10);
        EXPECT_TRUE(m_log.empty()) << "delivered to a delegate that did not ask";
        // A dropped reply must not use up the request. The context is still counted, and the real
        // answer released below can find it.
        EXPECT_EQ(Rpc().GetOutstandingContextCount(), 1u);
        EXPECT_TRUE(capture.Sink().Contains(
            "host.rpc", c.level,
            "Dropped a reply to m.Waiting with sequence number " + std::to_string(seqNo) + " from " + c.why));
        m_peer->Answer("m.Waiting");
        m_peer->ReleaseHeld();
        Rpc().Wait();
        EXPECT_EQ(m_log, std::vector<std::string>{"m.Waiting type 1 ctx 5"}) << "the real answer still arrives";
    }
}

TEST_F(RpcManagerTest, ADroppedNotificationReachesNoRegistration) {
    CRpcFaultInjector& injector = Rpc().GetFaultInjector();
    Recorder recorder(m_log);
    std::int32_t ids[2] = {};
    Rpc().RegisterForNotification(*m_port, "learning_1.StateNotification", recorder.delegate, nullptr, &ids[0]);
    Rpc().RegisterForNotification(*m_port, "learning_1.StatsNotification", recorder.delegate, nullptr, &ids[1]);
    const auto notifyBoth = [&] {
        m_peer->Notify("learning_1.StateNotification");
        m_peer->Notify("learning_1.StatsNotification");
        framework::CTaskManager::Instance().CtmYield(0);
    };
    // The rule is for one drop. The first round loses the state notification and logs one line,
    // the second logs both, which gives the three lines below. The other name is not affected.
    injector.DropNotification("learning_1.StateNotification", 1);
    notifyBoth();
    notifyBoth();
    EXPECT_EQ(m_log, (std::vector<std::string>{"learning_1.StatsNotification type 0",
                                               "learning_1.StateNotification type 0",
                                               "learning_1.StatsNotification type 0"}));
    m_log.clear();
    // No count is given here, so the rule does not wear out after one use and holds over both
    // rounds until Clear removes it.
    injector.DropNotification("");
    notifyBoth();
    notifyBoth();
    EXPECT_TRUE(m_log.empty()) << "every notification, every time, until cleared";
    injector.Clear();
    notifyBoth();
    EXPECT_EQ(m_log.size(), 2u);
    for (const auto id : ids) Rpc().DeregisterForNotification(*m_port, id);
}

// Deregisters and deletes itself and, when told to, a second receiver too.
class SelfDeleting : public Recorder {
public:
    SelfDeleting(std::vector<std::string>& log, Messenger& messenger, std::string tag)
        : Recorder(log, std::move(tag)), m_messenger(messenger) {}
    // The order matters. The base call logs while the object still exists, and each receiver is
    // deregistered before it is deleted so that no registration is left with a dangling delegate.
    // Deleting this object comes last because no member may be touched afterwards. Instances must
    // therefore be created with new and never deleted by the test.
    void On(std::uint16_t type, wynrpc::Message* message, void* context) override {
        Recorder::On(type, message, context);
        if (victim) {
            CRpcManager::Instance().DeregisterForNotification(m_messenger, victim->id);
            delete victim;
        }
        CRpcManager::Instance().DeregisterForNotification(m_messenger, id);
        delete this;
    }
    std::int32_t id = 0;
    SelfDeleting* victim = nullptr;

private:
    Messenger& m_messenger;
};

TEST_F(RpcManagerTest, ACallbackMayDeleteItsOwnObjectAndDeregisterAnother) {
    auto* first = new SelfDeleting(m_log, *m_port, "first ");
    auto* second = new SelfDeleting(m_log, *m_port, "second ");
    first->victim = second;
    Rpc().RegisterForNotification(*m_port, "command_2.OutputNotify", first->delegate, nullptr, &first->id);
    Rpc().RegisterForNotification(*m_port, "command_2.OutputNotify", second->delegate, nullptr, &second->id);
    // Both notifications are queued before the pump. Delivering the first one removes both
    // registrations, so "second" is not called even for that one, although it was registered when
    // the delivery began, and the next notification finds nobody. One line remains in the log.
    m_peer->Notify("command_2.OutputNotify");
    m_peer->Notify("command_2.OutputNotify");
    framework::CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(m_log, std::vector<std::string>{"first command_2.OutputNotify type 0"});
    EXPECT_EQ(Rpc().GetRegistrationCount(), 0u);
}

TEST_F(RpcManagerTest, AnExceptionInACallbackIsLoggedAndTheOthersStillRun) {
    testsupport::ScopedLogCapture capture;
    struct Throwing : Recorder {
        using Recorder::Recorder;
        // This override logs nothing, so the single line in the log can only come from the
        // recorder registered after it.
        void On(std::uint16_t, wynrpc::Message*, void*) override { throw wynrpc::Rv_exception("bad member"); }
    } throwing(m_log);
    Recorder after(m_log);
    std::int32_t ids[2] = {};
    Rpc().RegisterForNotification(*m_port, "command_2.ExitNotify", throwing.delegate, nullptr, &ids[0]);
    Rpc().RegisterForNotification(*m_port, "command_2.ExitNotify", after.delegate, nullptr, &ids[1]);
    // The same throwing delegate also receives a reply. The pump has to survive two exceptions:
    // the one for the reply must not stop the notification behind it, and the one for the
    // notification must not stop its next registration.
    Send("command_2.ExecBg", throwing);
    m_peer->Notify("command_2.ExitNotify");
    Rpc().Wait();
    framework::CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(m_log, std::vector<std::string>{"command_2.ExitNotify type 0"});
    std::vector<std::string> errors;
    for (const auto& record : capture.Sink().Records())
        if (record.logger == "host.rpc") errors.push_back(record.text);
    EXPECT_EQ(errors, (std::vector<std::string>{"A callback for command_2.ExecBg failed: bad member",
                                                "A callback for command_2.ExitNotify failed: bad member"}));
    for (const auto id : ids) Rpc().DeregisterForNotification(*m_port, id);
}

TEST_F(RpcManagerTest, AReplyThatNeverComesEndsInAFaultAndAnErrorRecord) {
    // However the reply is kept back, the waiting delegate gets the time-out fault and nothing stays pending.
    struct Case {
        const char* name;
        // Sets up one way of keeping the reply back, either in the peer's script or in the
        // manager's injector, before the request is sent. The two injector rules have a count of 1
        // and so apply to a single reply.
        std::function<void(CRpcFaultInjector&, ScriptedRpcPeer&)> withhold;
    };
    const Case cases[] = {
        {"dropped by the peer", [](CRpcFaultInjector&, ScriptedRpcPeer& p) { p.Drop("learning_1.StopLearning"); }},
        {"held by the peer", [](CRpcFaultInjector&, ScriptedRpcPeer& p) { p.Hold("learning_1.StopLearning"); }},
        {"dropped by the manager",
         [](CRpcFaultInjector& i, ScriptedRpcPeer&) { i.DropReply("learning_1.StopLearning", 1); }},
        {"held by the manager",
         [](CRpcFaultInjector& i, ScriptedRpcPeer&) { i.HoldReply("learning_1.StopLearning", 1); }},
    };
    Rpc().SetReplyTimeout(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        c.withhold(Rpc().GetFaultInjector(), *m_peer);
        Recorder recorder(m_log);
        int context = 3;
        wynrpc::Message message = Request("learning_1.StopLearning");
        ASSERT_EQ(Rpc().SendAsyncMessage(*m_port, message, &recorder.delegate, &context), 0);
        const std::uint64_t sentAt = framework::CClock::NowMs();
        std::vector<ErrorMsg> errors;
        Rpc().Wait(errors);
        // The elapsed time can be compared exactly because the test clock advances with the pumps
        // and not with real time. The wait must end at the time-out itself, neither before it nor
        // at some later polling step.
        EXPECT_EQ(framework::CClock::NowMs() - sentAt, 5000u);
        EXPECT_EQ(m_log, (std::vector<std::string>{"learning_1.StopLearning type 2 code " +
                                                   std::to_string(CRpcManager::FAULT_CODE_NO_REPLY) + " ctx 3"}));
        ASSERT_EQ(errors.size(), 1u);
        // The fault is reported twice, to the delegate and in the error list. The record is tied
        // to its request by the number that the send wrote into the caller's message.
        EXPECT_EQ(errors[0].msgSeqNum, message.get_header().get_seq_no());
        EXPECT_EQ(errors[0].msgrString, m_port->GetDisplayName());
        EXPECT_EQ(errors[0].faultCode, CRpcManager::FAULT_CODE_NO_REPLY);
        EXPECT_EQ(errors[0].faultString, "No reply to learning_1.StopLearning within 5000 ms");
        EXPECT_EQ(Rpc().GetOutstandingContextCount(), 0u);
        // What was held comes too late and calls nothing.
        Rpc().ReleaseHeldReplies();
        // The peer is told to answer this name again, so that in the later cases it is the manager
        // that withholds the reply and not a rule left over from an earlier pass.
        m_peer->Answer("learning_1.StopLearning");
        m_peer->ReleaseHeld();
        framework::CTaskManager::Instance().CtmYield(10);
        EXPECT_EQ(m_log.size(), 1u);
    }
    // The time-out belongs to the shared manager and would otherwise stay at 5000 for later tests.
    Rpc().SetReplyTimeout(CRpcManager::DEFAULT_REPLY_TIMEOUT_MS);
    EXPECT_THROW(Rpc().SetReplyTimeout(0), framework::CZelRunTimeError);
}

// Each unanswered request times out at its own turn, as if it had waited in a task of its own: in the
// order due (one sent under a shorter time-out first), among other work due then in the order scheduled.
// Once all are settled no work of theirs is left waiting.
TEST_F(RpcManagerTest, EachRequestTimesOutAtItsOwnTurn) {
    for (const char* name : {"m.First", "m.Second", "m.Quick"}) m_peer->Drop(name);
    framework::CTaskManager& tasks = framework::CTaskManager::Instance();
    const std::size_t tasksBefore = tasks.GetPendingTaskCount();
    const std::uint64_t start = framework::CClock::NowMs();
    Recorder recorder(m_log);
    Rpc().SetReplyTimeout(5000);
    Send("m.First", recorder);
    // This task is due at the same moment as the time-outs of m.First and m.Second and is
    // scheduled between the two sends. It must run between their faults, which would fail if the
    // manager settled all requests due at one time in a single sweep.
    tasks.Schedule(5000, [this] { m_log.push_back("work due with the first"); });
    Send("m.Answered", recorder);
    Send("m.Second", recorder);
    // A request keeps the time-out in force when it was sent. m.Quick is sent last but is due at
    // 1000, while the two before it stay at 5000. The log order is thus the answer at 0, m.Quick
    // at 1000, then the three items due at 5000.
    Rpc().SetReplyTimeout(1000);
    Send("m.Quick", recorder);
    Rpc().Wait();
    Rpc().SetReplyTimeout(CRpcManager::DEFAULT_REPLY_TIMEOUT_MS);
    const std::string timedOut = " type 2 code " + std::to_string(CRpcManager::FAULT_CODE_NO_REPLY);
    EXPECT_EQ(m_log, (std::vector<std::string>{"m.Answered type 1", "m.Quick" + timedOut, "m.First" + timedOut,
                                               "work due with the first", "m.Second" + timedOut}));
    EXPECT_EQ(framework::CClock::NowMs() - start, 5000u);
    // The answered request must not leave a timer behind either, so the number of pending tasks
    // returns to what it was before the sends.
    EXPECT_EQ(tasks.GetPendingTaskCount(), tasksBefore);
}

TEST_F(RpcManagerTest, AReplyAfterTheTimeOutIsDropped) {
    m_peer->Hold("learning_1.GetLearningResult");
    Recorder recorder(m_log);
    Send("learning_1.GetLearningResult", recorder);
    Rpc().Wait();
    // The wait has already ended the request with the time-out fault, so the released answer finds
    // nothing to match. The log keeps its one line, and the delegate is not called a second time.
    m_peer->ReleaseHeld();
    framework::CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(RpcManagerTest, APeerFaultReachesTheDelegateAndTheErrorList) {
    m_peer->Fault("learning_1.ConfigInterfaces", 17, "no such port");
    Recorder recorder(m_log);
    Send("learning_1.ConfigInterfaces", recorder);
    std::vector<ErrorMsg> errors;
    // A fault sent by the peer is still an answer, so the wait ends with the peer's own code and
    // text and not with the time-out fault. The delegate gets the code, and the list passed to the
    // wait gets the text as well.
    Rpc().Wait(errors);
    EXPECT_EQ(m_log, std::vector<std::string>{"learning_1.ConfigInterfaces type 2 code 17"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].faultString, "no such port");
}

TEST_F(RpcManagerTest, ASyncSendFromAHandlerGetsOnlyItsOwnAnswer) {
    Recorder notes(m_log);
    std::int32_t id = 0;
    Rpc().RegisterForNotification(*m_port, "learning_1.StateNotification", notes.delegate, nullptr, &id);
    // The answer takes 40 ms, so the handler's sync send has to pump while the notification sent
    // earlier is already due. This is what would let the notification slip in ahead of the sync
    // answer.
    m_peer->Answer(
        "PortInterface_1.MapIfBlockIndexToIfName",
        [](const wynrpc::Message&, wynrpc::Message& answer) {
            answer.get_or_add_group(0).add_member("ifName", "eth3");
        },
        40);
    struct SyncInHandler : Recorder {
        SyncInHandler(std::vector<std::string>& log, CPort& port) : Recorder(log), port(port) {}
        void On(std::uint16_t type, wynrpc::Message* message, void* context) override {
            Recorder::On(type, message, context);
            wynrpc::Message request = Request("PortInterface_1.MapIfBlockIndexToIfName");
            wynrpc::Message response;
            // This runs inside the pump that delivered m.First, so the send waits in a nested
            // pump. That one may take only the answer to its own request. A notification delivered
            // there would be logged between "m.First type 1" and "sync eth3".
            status = CRpcManager::Instance().SendSyncMessage(port, request, response);
            m_log.push_back("sync " + response.get_member_string(0, "ifName"));
        }
        CPort& port;
        // Starts at a value other than STATUS_OK, so the check at the end also fails if the
        // handler never ran.
        CRpcManager::Status status = -99;
    } handler(m_log, *m_port);
    // The notification, sent after the first answer, waits while the handler's sync send runs.
    Send("m.First", handler);
    m_peer->Notify("learning_1.StateNotification");
    Rpc().Wait();
    framework::CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(handler.status, CRpcManager::STATUS_OK);
    EXPECT_EQ(m_log, (std::vector<std::string>{"m.First type 1", "sync eth3", "learning_1.StateNotification type 0"}));
    Rpc().DeregisterForNotification(*m_port, id);
}

TEST_F(RpcManagerTest, ASyncSendWithoutAnAnswerFailsAfterTheTimeOut) {
    m_peer->Drop("learning_1.DeleteStatsNotifier");
    wynrpc::Message request = Request("learning_1.DeleteStatsNotifier");
    wynrpc::Message response;
    const std::uint64_t sentAt = framework::CClock::NowMs();
    EXPECT_EQ(Rpc().SendSyncMessage(*m_port, request, response), CRpcManager::STATUS_NO_REPLY);
    // The sync form obeys the same time-out as the asynchronous one, and the clock shows exactly
    // that much time spent in the call.
    EXPECT_EQ(framework::CClock::NowMs() - sentAt, Rpc().GetReplyTimeout());
    m_peer->SetRefuse(true);
    // When the peer refuses the request, the result is negative as well. Only the sign is checked
    // here, not which status it is.
    EXPECT_LT(Rpc().SendSyncMessage(*m_port, request, response), 0);
}

TEST_F(RpcManagerTest, SendsThatCannotLeaveReturnNonZeroAndCallNothing) {
    Recorder recorder(m_log);
    m_peer->SetRefuse(true);
    EXPECT_EQ(Send("m.A", recorder), CRpcManager::STATUS_NOT_SENT);
    m_peer->SetRefuse(false);
    CPort& unconnected = m_builder.AddPort("//1/1/9", {true, true, 0x0102A000, false});
    wynrpc::Message message = Request("m.B");
    // The other way a send can fail: the peer refuses nothing, but the port has no connection. The
    // caller gets the same status as for a refusal.
    EXPECT_EQ(Rpc().SendAsyncMessage(unconnected, message, &recorder.delegate, nullptr), CRpcManager::STATUS_NOT_SENT);
    // A send that failed must leave no entry behind. Otherwise this wait would run into the
    // time-out and call the delegate with a fault for a request whose failure the caller already
    // knows from the return value.
    Rpc().Wait();
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
}

TEST_F(RpcManagerTest, InjectedFaultsByRequestName) {
    CRpcFaultInjector& injector = Rpc().GetFaultInjector();
    Recorder recorder(m_log);
    injector.RefuseSend("m.Refused", 1);
    EXPECT_NE(Send("m.Refused", recorder), 0);
    EXPECT_EQ(Send("m.Refused", recorder), 0);  // the rule was for one send
    injector.FaultRequest("m.Faulted", 44, "injected");
    EXPECT_EQ(Send("m.Faulted", recorder), 0);
    injector.HoldReply("m.Held");
    EXPECT_EQ(Send("m.Held", recorder), 0);
    std::vector<ErrorMsg> errors;
    // This yield delivers the injected fault and the answer to the second m.Refused. m.Held stays
    // back until it is released below, so it is the only one left for the wait.
    framework::CTaskManager::Instance().CtmYield(0);
    // The injected fault is queued at send, ahead of the answers the peer has yet to send.
    EXPECT_EQ(m_log, (std::vector<std::string>{"m.Faulted type 2 code 44", "m.Refused type 1"}));
    Rpc().ReleaseHeldReplies();
    Rpc().Wait(errors);
    EXPECT_EQ(m_log.back(), "m.Held type 1");
    EXPECT_TRUE(errors.empty());  // the injected fault was delivered by the yield, not by this wait
    // The peer saw m.Refused once, from the second send, and m.Held. The refused send and the
    // faulted request never got that far.
    EXPECT_EQ(m_peer->GetRequestNames(), (std::vector<std::string>{"m.Refused", "m.Held"}));
    injector.DropReply("m.Dropped");
    Send("m.Dropped", recorder);
    // The same list is used again. It was still empty, so its one record belongs to the dropped
    // reply.
    Rpc().Wait(errors);
    EXPECT_EQ(m_log.back(), "m.Dropped type 2 code " + std::to_string(CRpcManager::FAULT_CODE_NO_REPLY));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].faultCode, CRpcManager::FAULT_CODE_NO_REPLY);
}

TEST_F(RpcManagerTest, InjectedRegistrationFailuresAndThrowingDeregistrations) {
    CRpcFaultInjector& injector = Rpc().GetFaultInjector();
    Recorder recorder(m_log);
    injector.FailRegistration("learning_1.StateNotification", 1);
    // The value -1 is a marker: a failed registration must leave the caller's id untouched. The
    // rule is for one failure, so the same call succeeds the second time.
    std::int32_t id = -1;
    EXPECT_NE(Rpc().RegisterForNotification(*m_port, "learning_1.StateNotification", recorder.delegate, nullptr, &id),
              0);
    EXPECT_EQ(id, -1);
    ASSERT_EQ(Rpc().RegisterForNotification(*m_port, "learning_1.StateNotification", recorder.delegate, nullptr, &id),
              0);
    injector.ThrowOnDeregistration(1);
    EXPECT_THROW(Rpc().DeregisterForNotification(*m_port, id), wynrpc::Rv_exception);
    // The exception leaves the registration in place, so the caller can try again with the same
    // id. The retry below works because the rule was for one throw.
    EXPECT_EQ(Rpc().GetRegistrationCount(), 1u);
    EXPECT_EQ(Rpc().DeregisterForNotification(*m_port, id), 0);
}

TEST_F(RpcManagerTest, TheRequestFormsOfRegistrationSendTheirRequest) {
    Recorder recorder(m_log);
    std::int32_t id = 0;
    wynrpc::Message request = Request("learning_1.RequestStatsNotification");
    ASSERT_EQ(Rpc().RegisterForNotification(*m_port, request, "learning_1.StatsNotification", recorder.delegate,
                                            nullptr, &id, CRpcManager::NotificationRatePolicy::GetDefaultPolicy()),
              0);
    wynrpc::Message remove = Request("learning_1.DeleteStatsNotifier");
    EXPECT_EQ(Rpc().DeregisterForNotification(*m_port, remove, id), 0);
    m_peer->SetRefuse(true);
    wynrpc::Message again = Request("learning_1.RequestStatsNotification");
    // If the request cannot be sent, the registration must not remain either, or the caller would
    // hold a receiver for notifications it never managed to ask for. The earlier one is already
    // removed, so the count is 0.
    EXPECT_NE(Rpc().RegisterForNotification(*m_port, again, "learning_1.StatsNotification", recorder.delegate, nullptr,
                                            &id, CRpcManager::NotificationRatePolicy::GetDefaultPolicy()),
              0);
    EXPECT_EQ(Rpc().GetRegistrationCount(), 0u);
    m_peer->SetRefuse(false);
    Rpc().Wait();
    EXPECT_EQ(m_peer->GetRequestNames(),
              (std::vector<std::string>{"learning_1.RequestStatsNotification", "learning_1.DeleteStatsNotifier"}));
    // The answers to the two requests do not go to the notification delegate. It is called for
    // notifications alone, and none was sent.
    EXPECT_TRUE(m_log.empty());
}

TEST_F(RpcManagerTest, UndecodableBytesFromThePeerAreLoggedAndDropped) {
    testsupport::ScopedLogCapture capture;
    m_peer->SendBytes({'W', 'Y', 'N', 'R', 1, 0, 0});
    framework::CTaskManager::Instance().CtmYield(0);
    ASSERT_EQ(capture.Sink().Records().size(), 1u);
    EXPECT_EQ(capture.Sink().Records()[0].logger, "host.rpc");
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // beginning of the text and leaves the details after the port's name open.
    EXPECT_EQ(
        capture.Sink().Records()[0].text.rfind("Dropped an undecodable message from " + m_port->GetDisplayName(), 0),
        0u);
}

TEST_F(RpcManagerTest, APortFreedWithARequestOutstandingEndsItWithTheTimeOutFault) {
    CPort& doomed = m_builder.AddPort("//1/1/3");
    m_builder.Peer(doomed).Drop("m.Lost");
    Recorder recorder(m_log);
    std::int32_t id = 0;
    Rpc().RegisterForNotification(doomed, "m.Note", recorder.delegate, nullptr, &id);
    wynrpc::Message message = Request("m.Lost");
    ASSERT_EQ(Rpc().SendAsyncMessage(doomed, message, &recorder.delegate, nullptr), 0);
    // The name is copied while the port still exists, because the reference must not be used after
    // the collection below.
    const std::string name = doomed.GetDisplayName();
    // Marking only announces the deletion; the port goes at the safe point that follows. Its
    // registration goes with it, so the test makes no deregistration call and the count is 0.
    doomed.MarkDelete();
    framework::CSafePoint::Collect();
    EXPECT_EQ(Rpc().GetRegistrationCount(), 0u);
    std::vector<ErrorMsg> errors;
    // The request outlives its port and still ends with one fault to the delegate and one error
    // record. The record carries the port's name, so the manager must be able to give that name
    // once the port is gone.
    Rpc().Wait(errors);
    EXPECT_EQ(m_log.size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].msgrString, name);
}

}  // namespace
}  // namespace zel::core
