/*
 * Checks what the handler does on its own side of the exchange: giving out ids, keeping notifier
 * records, sharing one registration per port, and building and refusing requests. Most tests never
 * call Rpc().Wait(), so requests stay pending and the handler's state just after a call can be
 * seen. Messages are read back with the chassis-side reader, which makes the expected content
 * independent of the code that wrote it. A notifier goes from allocated to committed to removed,
 * deleted or reset, and many tests compare how one call treats these stages. Failures are injected
 * into the RPC layer to show which records are kept and which are undone.
 */
#include "HandlerFixture.h"

#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;
using HandleVec = CArpNdIlEventHandler::HandleVec;
namespace wire = chassis::il::wire;

// Builds a target with an IPv4 address whose first byte is 10 and whose last byte is lastByte, so
// that entries in one request can be told apart.
learning_1_bll::IfListEntry_t Entry(std::uint32_t ilHandle, std::uint8_t lastByte) {
    learning_1_bll::IfListEntry_t entry;
    entry.ifHandle = ilHandle;
    entry.targetAddress.kind = learning_1_bll::TARGET_IPV4;
    entry.targetAddress.address[0] = 10;
    entry.targetAddress.address[3] = lastByte;
    return entry;
}

// ---- identifiers and notifiers

using Identifiers = HandlerFixture;

// Requests and notifiers are counted separately: two request ids have been given out, and the
// first notifier is still 2. Releasing 77, which was not allocated, must do nothing, and releasing
// 1 must leave 2 pending.
TEST_F(Identifiers, RequestIdsStartAt1AndNotifierIdsAt2) {
    EXPECT_EQ(Handler().AllocateRequestId(), 1u);
    EXPECT_EQ(Handler().AllocateRequestId(), 2u);
    EXPECT_EQ(Handler().AllocateNotifier(Port()), 2u);
    EXPECT_EQ(Handler().AllocateNotifier(Port()), 3u);
    EXPECT_TRUE(Handler().IsRequestPending(1));
    Handler().ReleaseRequestId(1);
    Handler().ReleaseRequestId(77);
    EXPECT_FALSE(Handler().IsRequestPending(1));
    EXPECT_TRUE(Handler().IsRequestPending(2));
    EXPECT_FALSE(Handler().IsNotifierCommitted(2));
}

using Notifiers = HandlerFixture;

// A commit for a notifier that is already committed replaces its callbacks as a whole. After the
// second commit the notifier no longer points into the local record used for the first.
TEST_F(Notifiers, CommitStoresTheCallbacksAndReplacesThem) {
    const std::uint32_t notifier = Handler().AllocateNotifier(Port());
    EXPECT_EQ(Handler().GetStateCallback(notifier), nullptr);
    HandlerCallbacks other;
    Handler().CommitNotifier(notifier, &other.state, nullptr, nullptr, nullptr);
    Handler().CommitNotifier(notifier, &Calls().state, &Calls().deleteInterfaces, &Calls().deleteStreamBlocks,
                             &Calls().abort);
    EXPECT_TRUE(Handler().IsNotifierCommitted(notifier));
    EXPECT_EQ(Handler().GetStateCallback(notifier), &Calls().state);
    EXPECT_TRUE(Logged(LOG_DEBUG, "Commit Notifier: " + std::to_string(notifier)));

    // A commit must not create a record for an unknown id. It can come after the notifier was
    // deleted, and would otherwise bring it back.
    Handler().CommitNotifier(999, &Calls().state, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Logged(LOG_WARN, "Attempt to commit already deleted notifier"));
    EXPECT_FALSE(Handler().HasNotifier(999));
    EXPECT_EQ(Handler().GetStateCallback(999), nullptr);
}

// Three stages, three outcomes: a committed notifier gets the callback, an uncommitted one is
// passed over silently since it has no callbacks yet, and an unknown id gives a warning. A single
// handle such as 21 reaches the callback as a list of one.
TEST_F(Notifiers, DeleteItemCallbacksReachOnlyACommittedNotifier) {
    const std::uint32_t committed = CommittedNotifier();
    const std::uint32_t uncommitted = Handler().AllocateNotifier(Port());
    Handler().DeleteNotifierInterfaces(committed, HandleVec{11, 12});
    Handler().DeleteNotifierStreamBlocks(committed, 21u);
    // Cleared so that the check for no warnings covers just the two calls on the uncommitted
    // notifier.
    Log().Clear();
    Handler().DeleteNotifierInterfaces(uncommitted, 11u);
    Handler().DeleteNotifierStreamBlocks(uncommitted, HandleVec{21});
    EXPECT_THAT(Log().Find(kDev, LOG_WARN), IsEmpty());
    Handler().DeleteNotifierInterfaces(999, 11u);
    Handler().DeleteNotifierStreamBlocks(999, 21u);

    EXPECT_THAT(Calls().deletedInterfaces, ElementsAre(HandleVec{11, 12}));
    EXPECT_THAT(Calls().deletedStreamBlocks, ElementsAre(HandleVec{21}));
    EXPECT_TRUE(Logged(LOG_WARN, "Attempt to delete interfaces on missing notifier"));
    EXPECT_TRUE(Logged(LOG_WARN, "Attempt to delete stream block on missing notifier"));
}

// The three ways to end a notifier differ in who is told. Remove tells nobody, delete tells the IL
// if the notifier was committed, and reset also runs the client's abort callback. After each of
// them the record is gone.
TEST_F(Notifiers, RemoveSendsNothingDeleteTellsTheIlOnlyWhenCommittedResetAbortsFirst) {
    const std::uint32_t removed = CommittedNotifier();
    const std::uint32_t uncommitted = Handler().AllocateNotifier(Port());
    const std::uint32_t reset = CommittedNotifier();
    Handler().RemoveNotifier(removed);
    Handler().DeleteNotifier(uncommitted);
    EXPECT_THAT(Peer().GetRequests(), IsEmpty());
    // Runs inside the abort callback. The client may still ask about its notifier there, so reset
    // has to erase the record only afterwards.
    Calls().then = [&] { EXPECT_TRUE(Handler().HasNotifier(reset)) << "abort runs before the record goes"; };
    Handler().ResetNotifier(reset);

    EXPECT_EQ(Calls().aborts, 1);
    ASSERT_EQ(Peer().GetRequests().size(), 1u);
    EXPECT_EQ(wire::ReadDeleteStateNotifierRequest(LastRequest()), reset);
    for (std::uint32_t notifier : {removed, uncommitted, reset}) EXPECT_FALSE(Handler().HasNotifier(notifier));
}

// ---- the per-port registration

using Registration = HandlerFixture;

// The RPC registration belongs to the port and not to a notifier. It is made for notifier 2,
// shared by 3, and the count stays at before + 1 until 3 leaves as the last one. Registering 3
// twice must not list it twice, or one unregister would leave an entry that keeps the registration
// alive.
TEST_F(Registration, NotifiersOfAPortShareOneRegistrationUntilTheLastLeaves) {
    const std::size_t before = Rpc().GetRegistrationCount();
    Handler().RegisterStateNotifier(Port(), 2);
    Handler().RegisterStateNotifier(Port(), 3);
    Handler().RegisterStateNotifier(Port(), 3);
    EXPECT_TRUE(Logged(LOG_WARN, "Notifier already exists in port list. Failed to add"));
    EXPECT_EQ(Rpc().GetRegistrationCount(), before + 1);
    EXPECT_THAT(Handler().GetPortNotifiers(Port()), ElementsAre(2u, 3u));

    Handler().UnRegisterStateNotifier(Port(), 2);
    EXPECT_EQ(Rpc().GetRegistrationCount(), before + 1);
    EXPECT_FALSE(Handler().IsPortNotifier(Port(), 2)) << "a notifier that left";
    EXPECT_TRUE(Handler().IsPortNotifier(Port(), 3));
    EXPECT_FALSE(Handler().IsPortNotifier(Port() + 1, 3)) << "another port's";
    Handler().UnRegisterStateNotifier(Port(), 3);
    EXPECT_FALSE(Handler().IsPortNotifier(Port(), 3)) << "a port without a registration";
    EXPECT_EQ(Rpc().GetRegistrationCount(), before);
    EXPECT_FALSE(Handler().HasPortRegistration(Port()));
    EXPECT_TRUE(Logged(LOG_DEBUG, "Successfully un-registered for notification"));
}

// Notifier 0 stands for the whole port: the registration goes even though two notifiers are still
// listed. Their records stay, because this call ends only the delivery of notifications.
TEST_F(Registration, NotifierZeroWithdrawsAtOnceAndLeavesTheRecords) {
    const std::uint32_t first = Handler().AllocateNotifier(Port());
    const std::uint32_t second = Handler().AllocateNotifier(Port());
    Handler().RegisterStateNotifier(Port(), first);
    Handler().RegisterStateNotifier(Port(), second);
    Handler().UnRegisterStateNotifier(Port(), 0);
    EXPECT_FALSE(Handler().HasPortRegistration(Port()));
    EXPECT_TRUE(Handler().HasNotifier(first));
    EXPECT_TRUE(Handler().HasNotifier(second));
}

TEST_F(Registration, FailuresLeaveTheirStateAndSayWhy) {
    // One registration is made to fail, so the later attempt for the same port in this test
    // succeeds. A failed attempt must leave no entry, or the port would look registered and get no
    // notifications.
    Rpc().GetFaultInjector().FailRegistration("learning_1.StateNotification", 1);
    Handler().RegisterStateNotifier(Port(), 2);
    EXPECT_TRUE(Logged(LOG_WARN, "Could not register for learning_1.StateNotification for port " + std::to_string(Port())));
    EXPECT_FALSE(Handler().HasPortRegistration(Port()));

    Handler().RegisterStateNotifier(0xDEAD0, 2);
    EXPECT_TRUE(Logged(LOG_WARN, "Bad port handle given to register state notification handler"));

    Handler().RegisterStateNotifier(Port(), 2);
    Rpc().GetFaultInjector().ThrowOnDeregistration(1);
    Handler().UnRegisterStateNotifier(Port(), 2);
    EXPECT_TRUE(Logged(LOG_WARN, "Got RPC exception while trying to unregister state notification"));
    EXPECT_TRUE(Handler().HasPortRegistration(Port())) << "kept when it could not be withdrawn";
    // The notifier has left the list although the deregistration threw, so the registration is
    // still there with nobody in it. The call with notifier 0 below can then try again, and it
    // succeeds because only one throw was injected.
    EXPECT_THAT(Handler().GetPortNotifiers(Port()), IsEmpty());
    Handler().UnRegisterStateNotifier(Port(), 0);
    EXPECT_FALSE(Handler().HasPortRegistration(Port()));
}

// A quiet reset works on the handler's side alone: no abort callback and no message to the IL,
// although the notifier is committed. The number of sent requests is taken after the setup, so
// only a message caused by the reset would change it.
TEST_F(Registration, QuietResetFreesNotifiersWithdrawsTheRegistrationAndIgnoresLaterNotifications) {
    const std::size_t before = Rpc().GetRegistrationCount();
    const std::uint32_t notifier = Handler().RequestStateNotification(Port(), {}, {}, 0, &Calls().start);
    Handler().CommitNotifier(notifier, &Calls().state, nullptr, nullptr, &Calls().abort);
    const std::size_t sent = Peer().GetRequests().size();
    Handler().ResetPorts(Port(), true);

    EXPECT_FALSE(Handler().HasNotifier(notifier));
    EXPECT_FALSE(Handler().HasPortRegistration(Port()));
    EXPECT_EQ(Rpc().GetRegistrationCount(), before) << "deregistered before its context was freed";
    EXPECT_EQ(Calls().aborts, 0);
    EXPECT_EQ(Peer().GetRequests().size(), sent);
    // Sent after the registration is gone, as a chassis may do that has not been told to stop. It
    // must not reach the callback.
    Notify([&](wynrpc::Message& m) { wire::WriteStateNotification(m, {notifier, {}, {}, {}, {7}, {wire::LearningState::Successful}, {{}}}); });
    Pump();
    EXPECT_THAT(Calls().states, IsEmpty());
    EXPECT_TRUE(Log().Contains(kUser, LOG_DEBUG, "Reset operations on 1 ports completed."));
}

// The counterpart with quiet off: both committed notifiers get their abort and one delete message
// each. They are registered by hand because the reset finds its notifiers through the port's
// registration, and port handle 0 selects all registered ports.
TEST_F(Registration, LoudResetAbortsAndDeletesEveryCommittedNotifierOfThePort) {
    const std::uint32_t first = CommittedNotifier();
    const std::uint32_t second = CommittedNotifier();
    Handler().RegisterStateNotifier(Port(), first);
    Handler().RegisterStateNotifier(Port(), second);
    Handler().ResetPorts(0, false);
    EXPECT_EQ(Calls().aborts, 2);
    EXPECT_THAT(Peer().GetRequestNames(), ElementsAre("learning_1.DeleteStateNotifier", "learning_1.DeleteStateNotifier"));
    EXPECT_FALSE(Handler().HasPortRegistration(Port()));

    Log().Clear();
    // Nothing is registered any more, so a second reset is harmless and reports 0 ports, in both
    // the developer log and the user log.
    Handler().ResetPorts(0, true);
    for (const std::string& logger : {kDev, kUser})
        EXPECT_TRUE(Log().Contains(logger, LOG_DEBUG, "Reset operations on 0 ports completed.")) << logger;
}

// ---- senders: the chassis-side reader checks each message

using Senders = HandlerFixture;

// The requests are sent one after another without a wait, and each is read back at once because
// LastRequest() changes with the next send. The lists must arrive in their order and unaltered;
// the 0 in the stream list {21, 0} is sent like any other value.
TEST_F(Senders, EachRequestCarriesItsListsAsTheChassisReadsThem) {
    const std::uint32_t config = Handler().ConfigInterfaces(Port(), OneLayerStacks({501, 502}), &Calls().config);
    const auto stacks = wire::ReadConfigInterfacesRequest(LastRequest());
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(stacks[1].ipv4.at(0).head.bllHandle, 502u);

    const std::uint32_t deleted = Handler().DeleteInterfaces(Port(), {7, 8}, &Calls().status);
    EXPECT_EQ(wire::ReadDeleteInterfacesRequest(LastRequest()), (wire::U32List{7, 8}));

    const std::uint32_t updated = Handler().UpdateInterfaces(Port(), {7}, OneLayerStacks({501}), &Calls().status);
    EXPECT_EQ(wire::ReadUpdateInterfacesRequest(LastRequest()).ifHandleList, (wire::U32List{7}));

    const std::uint32_t stopped = Handler().StopArpNd(Port(), {7}, {21, 0}, nullptr);
    const auto stop = wire::ReadStopLearningRequest(LastRequest());
    EXPECT_EQ(stop.streamBlockIndexList, (wire::U32List{21, 0}));
    EXPECT_EQ(stop.ifHandleList, (wire::U32List{7}));

    const std::uint32_t cache = Handler().UpdateArpCache(Port(), {7}, {}, &Calls().result);
    EXPECT_EQ(wire::ReadGetLearningResultRequest(LastRequest()).ifHandleList, (wire::U32List{7}));

    const std::uint32_t notifier = Handler().RequestStateNotification(Port(), {7}, {21}, 0, &Calls().start);
    const auto state = wire::ReadRequestStateNotificationRequest(LastRequest());
    EXPECT_EQ(state.bllAsyncNotifierId, notifier);
    EXPECT_EQ(state.bllAsyncNotifierIntervalMsec, 1000u);
    EXPECT_EQ(state.streamBlockIndexList, (wire::U32List{21}));

    Handler().DeleteStateNotifier(Port(), notifier);
    EXPECT_EQ(wire::ReadDeleteStateNotifierRequest(LastRequest()), notifier);

    // The five senders that return request ids take them from one common sequence, hence 1 to 5.
    // All are still pending because no answer has been delivered yet.
    EXPECT_THAT((std::vector<std::uint32_t>{config, deleted, updated, stopped, cache}), ElementsAre(1, 2, 3, 4, 5));
    for (std::uint32_t id : {config, deleted, updated, stopped, cache}) EXPECT_TRUE(Handler().IsRequestPending(id));
}

// Two kinds of handles are involved. The message carries the IL handles 7 and 8 with their
// targets, while 1001 and 1002 go only into the database's record for this notifier. The start
// leaves the notifier uncommitted; that is a separate step for the caller.
TEST_F(Senders, StartLearningCarriesTheTargetsAndTheNotifierButNotTheInterfaceHandles) {
    const std::uint32_t notifier =
        Handler().StartArpNd(Port(), {Entry(7, 1), Entry(8, 2)}, {1001, 1002}, {21}, &Calls().start);
    ASSERT_EQ(notifier, 2u);
    const wire::StartLearningRequest start = wire::ReadStartLearningRequest(LastRequest());
    EXPECT_EQ(start.bllAsyncNotifierId, notifier);
    EXPECT_EQ(start.bllAsyncNotifierIntervalMsec, 1000u);
    EXPECT_FALSE(start.reqAsyncNotification);
    EXPECT_EQ(start.streamBlockIndexList, (wire::U32List{21}));
    ASSERT_EQ(start.ifList.size(), 2u);
    EXPECT_EQ(start.ifList[1].ifHandle, 8u);
    EXPECT_EQ(start.ifList[1].targetAddress.kind, wire::TargetKind::Ipv4);
    EXPECT_EQ(start.ifList[1].targetAddress.bytes[3], 2);
    EXPECT_THAT(Db().Registrations(),
                ElementsAre(FakeLearningDb::Registration{Port(), notifier, {21}, {1001, 1002}}));
    EXPECT_FALSE(Handler().IsNotifierCommitted(notifier));
    EXPECT_FALSE(Handler().HasPortRegistration(Port())) << "a start registers nothing";

    EXPECT_NE(Handler().StartArpNd(Port(), {}, {}, {21}, &Calls().start), 0u) << "stream blocks alone pass";
}

// The client gives up its notifier while the answer is on its way. Holding the answer fixes that
// order. When it arrives its notifier is no longer found, so it is dropped and the start callback
// does not run.
TEST_F(Senders, ARemovedNotifierNeverReceivesTheStartAnswerStillOutstanding) {
    Peer().Hold("learning_1.StartLearning");
    const std::uint32_t notifier = Handler().StartArpNd(Port(), {Entry(7, 1)}, {1001}, {21}, &Calls().start);
    ASSERT_NE(notifier, 0u);
    Handler().RemoveNotifier(notifier);
    Peer().ReleaseHeld();
    Rpc().Wait();
    EXPECT_THAT(Calls().starts, IsEmpty());
    EXPECT_TRUE(Logged(LOG_INFO, "Received start arp interfaces response with no pending callback. Dropping."));
}

TEST_F(Senders, InputChecksReturn0WithoutALog) {
    const std::size_t linesBefore = Log().Records().size();
    // The port is bad as well, yet no line is written: the empty list is checked first and returns
    // before the port is looked up.
    EXPECT_EQ(Handler().ConfigInterfaces(0xDEAD0, OneLayerStacks({}), &Calls().config), 0u);
    EXPECT_EQ(Handler().DeleteInterfaces(Port(), {}, &Calls().status), 0u);
    EXPECT_EQ(Handler().UpdateInterfaces(Port(), {}, OneLayerStacks({}), &Calls().status), 0u);
    // Handles and stacks are paired by position, so 2 handles with 3 stacks cannot be matched and
    // the request is refused as a whole.
    EXPECT_EQ(Handler().UpdateInterfaces(Port(), {7, 8}, OneLayerStacks({1, 2, 3}), &Calls().status), 0u);
    EXPECT_EQ(Handler().StopArpNd(Port(), {}, {}, nullptr), 0u);
    EXPECT_EQ(Handler().UpdateArpCache(Port(), {}, {}, &Calls().result), 0u);
    EXPECT_EQ(Handler().StartArpNd(Port(), {}, {}, {}, &Calls().start), 0u);
    EXPECT_EQ(Log().Records().size(), linesBefore);
    EXPECT_THAT(Peer().GetRequests(), IsEmpty());
    EXPECT_FALSE(Handler().IsRequestPending(1));
}

// The port is looked up before an id or a notifier is taken. The level and the wording differ
// between the senders, so each case has its own; the texts are all distinct, which is why the log
// need not be cleared in between.
TEST_F(Senders, ABadPortIsLoggedAndNothingIsAllocated) {
    struct Case {
        std::function<std::uint32_t(CArpNdIlEventHandler&, HandlerCallbacks&)> send;
        int level;
        std::string text;
    };
    const std::uint32_t bad = 0xDEAD0;
    const std::string h = std::to_string(bad);
    const Case cases[] = {
        {[&](auto& x, auto& c) { return x.ConfigInterfaces(bad, OneLayerStacks({1}), &c.config); }, LOG_INFO,
         "Bad port handle ( " + h + " ) passed to ConfigInterfaces"},
        {[&](auto& x, auto& c) { return x.DeleteInterfaces(bad, {7}, &c.status); }, LOG_INFO,
         "Bad port handle ( " + h + " ) passed to DeleteInterfaces"},
        {[&](auto& x, auto& c) { return x.UpdateInterfaces(bad, {7}, OneLayerStacks({1}), &c.status); }, LOG_INFO,
         "Bad port handle ( " + h + " ) passed to UpdateInterfaces"},
        {[&](auto& x, auto&) { return x.StopArpNd(bad, {7}, {}, nullptr); }, LOG_WARN, "StopArpNd: Bad port handle"},
        {[&](auto& x, auto& c) { return x.UpdateArpCache(bad, {7}, {}, &c.result); }, LOG_INFO,
         "Bad port handle ( " + h + " ) passed to UpdateArpCache"},
        {[&](auto& x, auto& c) { return x.StartArpNd(bad, {Entry(7, 1)}, {1}, {}, &c.start); }, LOG_WARN,
         "Bad port handle ( " + h + " ) given to StartArpNd"},
        {[&](auto& x, auto& c) { return x.RequestStateNotification(bad, {7}, {}, 0, &c.start); }, LOG_WARN,
         "Bad port handle ( " + h + " ) given to RequestStateNotification"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.send(Handler(), Calls()), 0u);
        EXPECT_TRUE(Logged(c.level, c.text)) << c.text;
    }
    // Ids only count upwards, so if one of the seven calls had taken an id, even one released at
    // once, the next would not be 1. The same holds for the notifier and 2.
    EXPECT_EQ(Handler().AllocateRequestId(), 1u) << "no id was taken";
    EXPECT_EQ(Handler().AllocateNotifier(Port()), 2u);
}

// By the time the RPC layer refuses a send, the handler has already set up its records for the
// request. Each sender must undo its own: the pending id, the RPC context, and for a start also
// the notifier and its entry in the database.
TEST_F(Senders, ARefusedSendIsLoggedAndLeavesNothingBehind) {
    Rpc().GetFaultInjector().RefuseSend("", core::CRpcFaultInjector::EVERY_TIME);
    const std::size_t contexts = Rpc().GetOutstandingContextCount();
    EXPECT_EQ(Handler().ConfigInterfaces(Port(), OneLayerStacks({1}), &Calls().config), 0u);
    EXPECT_TRUE(Logged(LOG_WARN, "Could not send learning_1.ConfigInterfaces message \n"));
    EXPECT_EQ(Handler().DeleteInterfaces(Port(), {7}, &Calls().status), 0u);
    EXPECT_EQ(Handler().StartArpNd(Port(), {Entry(7, 1)}, {1001}, {}, &Calls().start), 0u);
    EXPECT_TRUE(Logged(LOG_WARN, "Could not send learning_1.StartLearning message \n"));
    EXPECT_THAT(Db().Registrations(), IsEmpty()) << "the database forgets the refused start";
    const std::uint32_t given = Handler().AllocateNotifier(Port());
    // The caller's own notifier is given here and does not survive the refusal. After a result of
    // 0 the caller must not go on using the id it passed in.
    EXPECT_EQ(Handler().RequestStateNotification(Port(), {7}, {}, given, &Calls().start), 0u);
    EXPECT_FALSE(Handler().HasNotifier(given)) << "deleted, also when it was the caller's";
    EXPECT_FALSE(Handler().HasPortRegistration(Port()));
    // This sender returns no id, so the warning is the only sign that the message did not go out.
    Handler().DeleteStateNotifier(Port(), 5);
    EXPECT_TRUE(Logged(LOG_WARN, "Could not send learning_1.DeleteStateNotifier message \n"));

    // Four of the calls return an id or 0, so ids 1 to 4 cover one request for each of them.
    for (std::uint32_t id = 1; id <= 4; ++id) EXPECT_FALSE(Handler().IsRequestPending(id)) << id;
    EXPECT_FALSE(Handler().HasNotifier(2)) << "the refused start's notifier";
    EXPECT_EQ(Rpc().GetOutstandingContextCount(), contexts);
    EXPECT_THAT(Calls().starts, IsEmpty());
}

// Two refusals that come with a warning but before anything is allocated: 3 entries against 2
// interface handles, and a port that exists but has no entry in the learning database. Neither may
// leave a request, a notifier or a message behind.
TEST_F(Senders, StartOnAPortTheDatabaseLacksOrWithUnevenListsAllocatesNothing) {
    EXPECT_EQ(Handler().StartArpNd(Port(), {Entry(7, 1), Entry(8, 1), Entry(9, 1)}, {1, 2}, {}, &Calls().start), 0u);
    EXPECT_TRUE(Logged(LOG_WARN,
                       "Number of interface in Start request is not the same as number of items in ifLearningParams"));
    Db().RemovePort(Port());
    EXPECT_EQ(Handler().StartArpNd(Port(), {Entry(7, 1)}, {1}, {}, &Calls().start), 0u);
    EXPECT_TRUE(Logged(LOG_WARN, "Port not present in Learning DB"));
    EXPECT_FALSE(Handler().IsRequestPending(1));
    EXPECT_FALSE(Handler().HasNotifier(2));
    EXPECT_THAT(Peer().GetRequests(), IsEmpty());
}

}  // namespace
}  // namespace zel::arp::test

namespace zel::arp::test {
namespace {

using Registration = HandlerFixture;

// Two registrations meet one reset. The vanished port has nothing left to deregister from, so its
// entry is dropped. The live port meets the one injected throw and keeps its entry, because
// freeing a context that the RPC layer may still use would leave a dangling pointer.
TEST_F(Registration, ResetDropsTheRegistrationOfAPortThatIsGoneAndKeepsOneThatCouldNotBeWithdrawn) {
    core::CPort& gone = MakePort("Gone");
    // Read before the port is deleted, since the reference is not usable once the collection has
    // run; the handle remains valid as a number to ask with.
    const std::uint32_t goneHandle = gone.GetObjectHandle();
    Handler().RegisterStateNotifier(goneHandle, 2);
    Handler().RegisterStateNotifier(Port(), 3);
    gone.MarkDelete();
    framework::CSafePoint::Collect();
    Rpc().GetFaultInjector().ThrowOnDeregistration(1);
    Handler().ResetPorts(0, true);
    EXPECT_FALSE(Handler().HasPortRegistration(goneHandle));
    EXPECT_TRUE(Handler().HasPortRegistration(Port())) << "the RPC layer may still deliver with its context";
    // The injected throw is used up, so a repeated reset withdraws what the first one had to keep.
    Handler().ResetPorts(Port(), true);
    EXPECT_FALSE(Handler().HasPortRegistration(Port()));
}

}  // namespace
}  // namespace zel::arp::test
