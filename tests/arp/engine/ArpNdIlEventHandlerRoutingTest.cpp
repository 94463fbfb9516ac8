/*
 * Drives the handler through complete request and answer rounds against a scripted RPC peer and
 * checks what reaches the client callbacks, the log and the handler's records. A typical test
 * tells Peer() how to answer, fault or hold a request, sends through Handler(), and lets
 * Rpc().Wait() deliver what is outstanding before it looks at Calls(). State notifications take
 * another path: the peer pushes them and Pump() delivers them to the committed notifier's
 * callback. The callback records live in the fixture or in the test itself and are handed over by
 * pointer, so they have to outlive the delivery. Ids and log lines build up within a test, which
 * is why loops clear the log and often use fresh records.
 */
#include "HandlerFixture.h"

#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>
#include <wynrpc/Rv_array.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;
using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;
using HandleVec = CArpNdIlEventHandler::HandleVec;
using Status = HandlerCallbacks::Status;
namespace wire = chassis::il::wire;

// ---- the answers of the five requests

using Responses = HandlerFixture;

// Both requests are in flight before Wait() delivers anything. The reply is settled when a request
// is sent, so the Fault() scripted for the second one leaves the first with its {41, 42}. A fault
// still runs the callback, otherwise the client would wait for an answer that never comes.
TEST_F(Responses, ConfigInterfacesAnswerAndFaultReachTheCallbackAndEndTheRequest) {
    Peer().Answer("learning_1.ConfigInterfaces",
                  Reply([](wynrpc::Message& m) { wire::WriteIlHandleListResponse(m, "learning_1.ConfigInterfaces", {41, 42}); }));
    const std::uint32_t answered = Handler().ConfigInterfaces(Port(), OneLayerStacks({0}), &Calls().config);
    Peer().Fault("learning_1.ConfigInterfaces", 17, "no room");
    const std::uint32_t faulted = Handler().ConfigInterfaces(Port(), OneLayerStacks({0}), &Calls().config);
    Rpc().Wait();

    // The config callback carries an id and handles but no success flag, so an empty handle list
    // is the client's only sign of the fault.
    EXPECT_THAT(Calls().configs, ElementsAre(HandlerCallbacks::Config{answered, {41, 42}}, HandlerCallbacks::Config{faulted, {}}));
    EXPECT_TRUE(Logged(LOG_WARN, "Received fault for ConfigInterface: Code : 17 Msg : no room"));
    EXPECT_FALSE(Handler().IsRequestPending(answered));
    EXPECT_FALSE(Handler().IsRequestPending(faulted));
    // The RPC contexts must come back on the answer path and on the fault path alike; one left
    // over here would be a leak for each such request.
    EXPECT_EQ(Rpc().GetOutstandingContextCount(), 0u);
}

// Each body breaks the reading at a different depth: no member, a wrongly named member, a scalar
// of the wrong kind, then an array whose elements are of the wrong kind. All must end like a
// fault, with an empty handle list and the request no longer pending, plus one error line.
TEST_F(Responses, AConfigInterfacesAnswerThatCannotBeReadIsAFaultAnswer) {
    struct Case {
        const char* name;
        std::function<void(wynrpc::Message&)> body;
    };
    const Case cases[] = {
        {"no body", [](wynrpc::Message&) {}},
        {"no ilHandleList", [](wynrpc::Message& m) { m.add_member(1, "handles", std::uint32_t{41}); }},
        {"a text", [](wynrpc::Message& m) { m.add_member(1, "ilHandleList", "41"); }},
        {"a number", [](wynrpc::Message& m) { m.add_member(1, "ilHandleList", std::uint32_t{41}); }},
        {"a list of texts",
         [](wynrpc::Message& m) {
             // The member has the right name and is an array, so only a check of each element's
             // kind can refuse it. A reader that stopped at the container would take the text "41"
             // for a handle.
             wynrpc::Rv_array texts;
             texts.add_member("41");
             m.add_member(1, "ilHandleList", &texts);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records are fresh and the log is cleared in each round, so the single callback and
        // the single error line checked below belong to this case. The records are declared before
        // the send because the handler keeps a pointer to them until Wait() has delivered the
        // answer.
        HandlerCallbacks calls;
        Log().Clear();
        Peer().Answer("learning_1.ConfigInterfaces", [&](const wynrpc::Message&, wynrpc::Message& m) { c.body(m); });
        const std::uint32_t id = Handler().ConfigInterfaces(Port(), OneLayerStacks({0}), &calls.config);
        Rpc().Wait();
        EXPECT_THAT(calls.configs, ElementsAre(HandlerCallbacks::Config{id, {}}));
        EXPECT_FALSE(Handler().IsRequestPending(id));
        EXPECT_EQ(Log().Find(kDev, LOG_ERROR).size(), 1u);
    }
    EXPECT_EQ(Rpc().GetOutstandingContextCount(), 0u);
}

// The three requests use the three callback types that a request id stands behind: config, status
// and result. The hook throws from inside each callback, so the handler has to end the request
// even when control leaves the callback by an exception. Wait() must return normally too, or the
// test would stop there.
TEST_F(Responses, AThrowingCallbackStillEndsItsRequest) {
    Calls().then = [] { throw std::runtime_error("client failed"); };
    const std::uint32_t config = Handler().ConfigInterfaces(Port(), OneLayerStacks({0}), &Calls().config);
    const std::uint32_t status = Handler().DeleteInterfaces(Port(), {7}, &Calls().status);
    const std::uint32_t cache = Handler().UpdateArpCache(Port(), {7}, {}, &Calls().result);
    Rpc().Wait();
    EXPECT_EQ(Calls().configs.size(), 1u);
    EXPECT_EQ(Calls().statuses.size(), 1u);
    EXPECT_EQ(Calls().results.size(), 1u);
    for (std::uint32_t id : {config, status, cache}) EXPECT_FALSE(Handler().IsRequestPending(id)) << id;
}

// Delete, update and stop have answers without content, so success means only that no fault came.
// The three replies differ by request name: an empty answer, a fault and another empty answer.
TEST_F(Responses, StatusAnswersOfDeleteUpdateAndStop) {
    Peer().Answer("learning_1.DeleteInterfaces",
                  Reply([](wynrpc::Message& m) { wire::WriteEmptyResponse(m, "learning_1.DeleteInterfaces"); }));
    Peer().Fault("learning_1.UpdateInterfaces", 3, "busy");
    Peer().Answer("learning_1.StopLearning",
                  Reply([](wynrpc::Message& m) { wire::WriteEmptyResponse(m, "learning_1.StopLearning"); }));
    const std::uint32_t deleted = Handler().DeleteInterfaces(Port(), {7}, &Calls().status);
    const std::uint32_t updated = Handler().UpdateInterfaces(Port(), {7}, OneLayerStacks({0}), &Calls().status);
    const std::uint32_t stopped = Handler().StopArpNd(Port(), {7}, {}, nullptr);
    Rpc().Wait();

    // Two records for three requests: stop was given no callback. Delete reports true and the
    // faulted update reports false, each with the id its sender returned.
    EXPECT_THAT(Calls().statuses, ElementsAre(Status{deleted, true}, Status{updated, false}));
    EXPECT_FALSE(Handler().IsRequestPending(stopped)) << "a null callback still ends the request";
    EXPECT_TRUE(Logged(LOG_DEBUG, "Processing response for msg type: learning_1.StopLearning"));
}

TEST_F(Responses, ManyRequestsInFlightAtOnceEachAnswerTheirOwnRequestRoundAfterRound) {
    // More than a block of contexts at once, then as many again from the contexts given back.
    constexpr int kInFlight = 100;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Calls().statuses.clear();
        // Holding the answers keeps all 100 requests outstanding together. Answered one at a time,
        // they could be served by a single context used again and again, and a mix-up between
        // contexts would not show.
        Peer().Hold("learning_1.DeleteInterfaces");
        std::vector<Status> expected;
        for (int i = 0; i < kInFlight; ++i)
            expected.push_back({Handler().DeleteInterfaces(Port(), {7}, &Calls().status), true});
        // The answer is scripted after the sends and still applies, because held requests get
        // theirs when ReleaseHeld() runs.
        Peer().Answer("learning_1.DeleteInterfaces",
                      Reply([](wynrpc::Message& m) { wire::WriteEmptyResponse(m, "learning_1.DeleteInterfaces"); }));
        Peer().ReleaseHeld();
        Rpc().Wait();
        // The order of delivery is left open, but every id must turn up exactly once. A context
        // given back too early or used twice would show as a repeated id and an absent one.
        EXPECT_THAT(Calls().statuses, UnorderedElementsAreArray(expected));
    }
    EXPECT_EQ(Rpc().GetOutstandingContextCount(), 0u);
}

// Releasing an id withdraws the callback but not the message already sent. The answer still
// arrives, finds nothing pending under its id and is dropped, which is logged at info level
// because a client may give up a request at any time.
TEST_F(Responses, AReleasedRequestIsDroppedWithoutItsCallback) {
    Peer().Answer("learning_1.ConfigInterfaces",
                  Reply([](wynrpc::Message& m) { wire::WriteIlHandleListResponse(m, "learning_1.ConfigInterfaces", {41}); }));
    Peer().Answer("learning_1.GetLearningResult", Reply([](wynrpc::Message& m) { wire::WriteLearningResultResponse(m, {}); }));
    const std::uint32_t config = Handler().ConfigInterfaces(Port(), OneLayerStacks({0}), &Calls().config);
    const std::uint32_t status = Handler().DeleteInterfaces(Port(), {7}, &Calls().status);
    const std::uint32_t cache = Handler().UpdateArpCache(Port(), {7}, {}, &Calls().result);
    // The release has to come before Wait(); after it the callbacks would already have run and
    // there would be nothing left to withdraw.
    for (std::uint32_t id : {config, status, cache}) Handler().ReleaseRequestId(id);
    Rpc().Wait();

    EXPECT_THAT(Calls().configs, IsEmpty());
    EXPECT_THAT(Calls().statuses, IsEmpty());
    EXPECT_THAT(Calls().results, IsEmpty());
    EXPECT_TRUE(Logged(LOG_INFO, "Received config interfaces response with no pending callback. Dropping."));
    // A dropped answer must still give back its RPC context, although no callback runs for it.
    EXPECT_EQ(Rpc().GetOutstandingContextCount(), 0u);
}

// The RPC layer hands each response handler its context as a plain void pointer. With null there
// is no request or notifier to look up, so the handler may only write a warning and return. The
// response handlers are called directly here, since a request sent the normal way brings its own
// context.
TEST_F(Responses, ANullUserContextIsOnlyLogged) {
    wynrpc::Message answer;
    answer.set_msg_type(wynrpc::MSG_TYPE_RESPONSE);
    using Member = void (CArpNdIlEventHandler::*)(std::uint16_t, wynrpc::Message*, void*);
    for (Member member : {&CArpNdIlEventHandler::OnArpNdConigInterfacesResponse, &CArpNdIlEventHandler::OnArpNdStartResponse,
                          &CArpNdIlEventHandler::OnRequestStateNotification, &CArpNdIlEventHandler::OnStatusMsgResponse,
                          &CArpNdIlEventHandler::OnGetMacResponse}) {
        // The five handlers write the same text, so without clearing the log a line from an
        // earlier one would hide a handler that stayed silent.
        Log().Clear();
        (Handler().*member)(0, &answer, nullptr);
        EXPECT_TRUE(Logged(LOG_WARN, "Got NULL user context -- possible memory leak"));
    }
    // The notification handler is checked apart from the loop because its warning has a different
    // text that names the handler.
    Handler().OnArpNdStateNotification(0, &answer, nullptr);
    EXPECT_TRUE(Logged(LOG_WARN, "OnArpNdStateNotification: NULL user context received -- possible memory leak"));
}

// The callback re-enters the handler twice: it releases the request being answered and sends a new
// one. The handler must therefore not rely on its record of the request once the callback has run,
// nor hold a lock that the nested calls need. The hook clears itself first, so the second answer
// does not send a third request.
TEST_F(Responses, ACallbackMayReleaseItsOwnRequestAndCallBackIn) {
    const std::uint32_t id = Handler().DeleteInterfaces(Port(), {7}, &Calls().status);
    Calls().then = [&] {
        Calls().then = nullptr;
        Handler().ReleaseRequestId(id);
        Handler().DeleteInterfaces(Port(), {8}, &Calls().status);
    };
    Rpc().Wait();
    // One Wait() covers both rounds, because it goes on until the request sent from inside the
    // callback is answered as well. Ids count upwards and are not reused after a release, hence id
    // + 1.
    EXPECT_THAT(Calls().statuses, ElementsAre(Status{id, true}, Status{id + 1, true}));
    EXPECT_EQ(Peer().GetRequests().size(), 2u);
}

// The client gets at least one size for each stream it asked for. Three streams answered with {5}
// give {5, 0, 0}, while one stream answered with {5, 6} keeps both values: the list is filled up
// but not cut.
TEST_F(Responses, StartAnswerGivesTheSizesPaddedToTheStreamsAsked) {
    struct Case {
        std::vector<std::uint32_t> streams;
        wire::U32List answered;
        HandleVec given;
    };
    const Case cases[] = {
        {{21, 22}, {5, 6}, {5, 6}},
        {{21, 22, 23}, {5}, {5, 0, 0}},
        {{21}, {5, 6}, {5, 6}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        HandlerCallbacks calls;
        // A start with neither streams nor entries is refused with 0 before anything is sent. The
        // case without streams therefore needs one entry; the others do without. The interface
        // handles get the same length, since unequal lists are refused too.
        std::vector<learning_1_bll::IfListEntry_t> entries(c.streams.empty() ? 1 : 0);
        const HandleVec interfaceHandles(entries.size(), 1001);
        Peer().Answer("learning_1.StartLearning",
                      Reply([&](wynrpc::Message& m) { wire::WriteStartLearningResponse(m, c.answered); }));
        const std::uint32_t notifier = Handler().StartArpNd(Port(), entries, interfaceHandles, c.streams, &calls.start);
        ASSERT_NE(notifier, 0u);
        Rpc().Wait();
        EXPECT_THAT(calls.starts, ElementsAre(HandlerCallbacks::Start{notifier, true, c.given}));
        // A successful start leaves the notifier in place after its callback, because the same
        // notifier is meant to be committed for state notifications later on.
        EXPECT_TRUE(Handler().HasNotifier(notifier)) << "the job removes its notifier itself";
    }
}

// A fault and an answer that cannot be read look the same to the client: one start callback with
// false and no sizes. Only the log tells them apart, as a warning with code and text or as two
// error lines.
TEST_F(Responses, StartFaultAndUnreadableAnswerTellTheJobOnce) {
    Peer().Fault("learning_1.StartLearning", 9, "down");
    const std::uint32_t faulted = Handler().StartArpNd(Port(), {}, {}, {21}, &Calls().start);
    Peer().Answer("learning_1.StartLearning", [](const wynrpc::Message&, wynrpc::Message& m) {
        m.add_member(1, "streamBlockSizes", "not a list");
    });
    const std::uint32_t unreadable = Handler().StartArpNd(Port(), {}, {}, {21}, &Calls().start);
    Rpc().Wait();
    EXPECT_THAT(Calls().starts, ElementsAre(HandlerCallbacks::Start{faulted, false, {}},
                                            HandlerCallbacks::Start{unreadable, false, {}}));
    EXPECT_TRUE(Logged(LOG_WARN, "Received fault for Start ARP/ND: Code : 9 Msg : down"));
    EXPECT_TRUE(Logged(LOG_ERROR, "Error parsing response from IL."));
    EXPECT_TRUE(Logged(LOG_ERROR, "This error is likely due to library build in-compatibility. Please check your build/installation"));
    // StartArpNd returns the notifier and not the request id, so the ids are checked by number.
    // They are 1 and 2 because these are the first two requests of a new handler.
    EXPECT_FALSE(Handler().IsRequestPending(1));
    EXPECT_FALSE(Handler().IsRequestPending(2));
}

// Notifier 0 asks the handler to allocate one, while any other value uses a notifier the caller
// already has. On a fault both are deleted locally, but only the committed one is reported to the
// IL with a DeleteStateNotifier.
TEST_F(Responses, RequestStateNotificationFaultDeletesTheNotifierTellingTheIlOnlyIfCommitted) {
    Peer().Fault("learning_1.RequestStateNotification", 4, "no");
    const std::uint32_t fresh = Handler().RequestStateNotification(Port(), {7}, {}, 0, &Calls().start);
    const std::uint32_t reused = CommittedNotifier();
    Handler().RequestStateNotification(Port(), {7}, {}, reused, &Calls().start);
    // The faults are handled inside this wait, and the delete for the reused notifier is sent
    // there. Without it the third request would go out before the delete, and the order of names
    // checked below would differ.
    Rpc().Wait();
    Peer().Answer("learning_1.RequestStateNotification",
                  Reply([](wynrpc::Message& m) { wire::WriteEmptyResponse(m, "learning_1.RequestStateNotification"); }));
    const std::uint32_t answered = Handler().RequestStateNotification(Port(), {7}, {}, 0, &Calls().start);
    Rpc().Wait();

    EXPECT_THAT(Calls().starts, ElementsAre(HandlerCallbacks::Start{fresh, false, {}}, HandlerCallbacks::Start{reused, false, {}},
                                            HandlerCallbacks::Start{answered, true, {}}));
    EXPECT_FALSE(Handler().HasNotifier(fresh));
    EXPECT_FALSE(Handler().HasNotifier(reused));
    EXPECT_TRUE(Handler().HasNotifier(answered));
    EXPECT_THAT(Peer().GetRequestNames(), ElementsAre("learning_1.RequestStateNotification", "learning_1.RequestStateNotification",
                                                      "learning_1.DeleteStateNotifier", "learning_1.RequestStateNotification"));
    // Index 2 is the third message sent, after the two faulted requests; it must name the reused
    // notifier and not the fresh one.
    EXPECT_EQ(wire::ReadDeleteStateNotifierRequest(Peer().GetRequests()[2]), reused);
    // Both faulted notifiers have to leave the port's list as well as the notifier table, or the
    // registration would stay alive for notifiers that no longer exist.
    EXPECT_THAT(Handler().GetPortNotifiers(Port()), ElementsAre(answered));
}

// ---- GetLearningResult

wire::TargetAddress V4(std::uint8_t last) {
    wire::TargetAddress target;
    target.kind = wire::TargetKind::Ipv4;
    // The first and last bytes are set explicitly, so V4(4) is recognised after conversion by its
    // address[3] of 4.
    target.bytes[0] = 10;
    target.bytes[3] = last;
    return target;
}

using LearningResults = HandlerFixture;

// Stream lists and interface lists are cut separately, each to its own shortest list. The streams
// have 2 indexes, 2 states and 1 result, so one stream is kept. The interfaces have 2 of each, so
// both are kept.
TEST_F(LearningResults, AnswerIsConvertedInOrderAndReadOnlyAsFarAsEveryListReaches) {
    wire::LearningResultResponse result;
    result.streamIndexList = {21, 22};
    result.streamLearningStateList = {wire::LearningState::Successful, wire::LearningState::Failure};
    // An entry holds source addresses, then target addresses, then MACs. The values 1 to 4 all
    // differ, so a swap of the two address lists shows: targetAddresses[1] must end in 4.
    result.streamLearningResultList = {{{V4(1), V4(2)}, {V4(3), V4(4)}, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 6}}}};
    result.ifHandleList = {7, 8};
    result.ifLearningStateList = {wire::LearningState::Successful, wire::LearningState::Idle};
    // The same rule applies inside an entry. The first one has 2 sources, 1 target and 2 MACs,
    // which leaves 1 of each, so that position i always means the same neighbour in all three
    // lists. The second entry is empty throughout and stays in the answer.
    result.ifLearningResultList = {{{V4(1), V4(2)}, {V4(3)}, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 6}}},
                                   {{}, {}, {}}};
    Peer().Answer("learning_1.GetLearningResult", Reply([&](wynrpc::Message& m) { wire::WriteLearningResultResponse(m, result); }));
    const std::uint32_t id = Handler().UpdateArpCache(Port(), {7, 8}, {21}, &Calls().result);
    Rpc().Wait();

    ASSERT_EQ(Calls().results.size(), 1u);
    const HandlerCallbacks::Result& got = Calls().results[0];
    EXPECT_EQ(got.id, id);
    EXPECT_TRUE(got.ok);
    EXPECT_THAT(got.streamIndexes, ElementsAre(21u)) << "cut to the one result entry";
    ASSERT_EQ(got.streamResults.size(), 1u);
    EXPECT_THAT(got.streamResults[0].learnedMacs,
                ElementsAre(common::CMacAddress("00:01:02:03:04:05"), common::CMacAddress("00:01:02:03:04:06")));
    EXPECT_EQ(got.streamResults[0].targetAddresses[1].address[3], 4);
    EXPECT_THAT(got.ilHandles, ElementsAre(7u, 8u));
    ASSERT_EQ(got.ifResults.size(), 2u);
    EXPECT_EQ(got.ifResults[0].learnedMacs.size(), 1u) << "the entry's shortest list decides";
    EXPECT_EQ(got.ifResults[0].sourceAddresses.size(), 1u);
    EXPECT_FALSE(Handler().IsRequestPending(id));
    EXPECT_TRUE(Logged(LOG_WARN, "GetLearningResult answer holds lists of unequal length: read as far as all reach"));
}

// The unevenness is placed once among the outer lists with too many handles, once with too few
// states, and once within a single entry. The even case shows that the warning is not written for
// a well-formed answer.
TEST_F(LearningResults, UnequalListsAreWarnedAboutWhereverTheyAre) {
    const auto entry = [](std::size_t macs) {
        return wire::LearnedEntry{{V4(1)}, {V4(2)}, std::vector<wire::MacBytes>(macs, {0, 1, 2, 3, 4, 5})};
    };
    struct Case {
        const char* name;
        wire::U32List ifHandles;
        std::size_t states, macs;
        bool warned;
    };
    const Case cases[] = {
        {"even", {7}, 1, 1, false},
        {"handles beyond the results", {7, 8}, 2, 1, true},
        {"states short", {7}, 0, 1, true},
        {"an entry's MACs short", {7}, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The warning text is the same in each case, so a line left from an earlier case would
        // make a silent one pass.
        Log().Clear();
        wire::LearningResultResponse result;
        result.ifHandleList = c.ifHandles;
        result.ifLearningStateList.assign(c.states, wire::LearningState::Successful);
        // There is one result entry in each case, with one source and one target. The handle,
        // state and MAC counts are thus compared with 1: two handles are one too many, and zero
        // states or zero MACs are one too few.
        result.ifLearningResultList = {entry(c.macs)};
        Peer().Answer("learning_1.GetLearningResult",
                      Reply([&](wynrpc::Message& m) { wire::WriteLearningResultResponse(m, result); }));
        Handler().UpdateArpCache(Port(), {7}, {}, &Calls().result);
        Rpc().Wait();
        EXPECT_EQ(Logged(LOG_WARN, "GetLearningResult answer holds lists of unequal length: read as far as all reach"),
                  c.warned);
    }
}

// The first request runs on the peer's unscripted reply, which does not hold a learning result and
// so cannot be read. The second is faulted, and the third gets a readable empty answer but has no
// callback to give it to. All three must end their request.
TEST_F(LearningResults, UnreadableAnswerFaultAndNullCallback) {
    const std::uint32_t unreadable = Handler().UpdateArpCache(Port(), {7}, {}, &Calls().result);
    Rpc().Wait();
    Peer().Fault("learning_1.GetLearningResult", 5, "gone");
    const std::uint32_t faulted = Handler().UpdateArpCache(Port(), {7}, {}, &Calls().result);
    Rpc().Wait();
    Peer().Answer("learning_1.GetLearningResult", Reply([](wynrpc::Message& m) { wire::WriteLearningResultResponse(m, {}); }));
    const std::uint32_t silent = Handler().UpdateArpCache(Port(), {7}, {}, nullptr);
    Rpc().Wait();

    ASSERT_EQ(Calls().results.size(), 2u);
    for (const HandlerCallbacks::Result& result : Calls().results) {
        EXPECT_FALSE(result.ok);
        EXPECT_THAT(result.streamResults, IsEmpty());
        EXPECT_THAT(result.ifResults, IsEmpty());
    }
    EXPECT_EQ(Calls().results[0].id, unreadable);
    EXPECT_EQ(Calls().results[1].id, faulted);
    // One error for three requests: only the unreadable answer counts as an error. The fault and
    // the answer without a callback must not add to it.
    EXPECT_EQ(Log().Find(kDev, LOG_ERROR).size(), 1u);
    EXPECT_TRUE(Logged(LOG_ERROR, "Incompatible library detected due to parse error in GetLearningResult"));
    for (std::uint32_t id : {unreadable, faulted, silent}) EXPECT_FALSE(Handler().IsRequestPending(id));
}

// ---- state notifications

class StateNotifications : public HandlerFixture {
protected:
    // Gives each test a notifier that is registered for the port and committed, since
    // notifications for an uncommitted one are dropped. Empty handle and stream lists with
    // notifier 0 make the request port-wide and allocate the id. The log is cleared last, so tests
    // see only the lines they cause.
    void SetUp() override {
        HandlerFixture::SetUp();
        m_portWide = Handler().RequestStateNotification(Port(), {}, {}, 0, &Calls().start);
        Rpc().Wait();
        Handler().CommitNotifier(m_portWide, &Calls().state, nullptr, nullptr, nullptr);
        Log().Clear();
    }

public:
    std::uint32_t PortWide() const { return m_portWide; }
    // Hides the fixture's Notify, which takes a function that fills the message; hence the
    // qualified call. Pump() has to follow, since the notification reaches the handler only when
    // it is delivered.
    void Notify(const wire::StateNotification& state) {
        HandlerFixture::Notify([&](wynrpc::Message& m) { wire::WriteStateNotification(m, state); });
        Pump();
    }
    // The notification as the IL writes it, its body's members then put in order and rewritten where
    // rewrite adds a member of that name itself (returning true).
    using Rewrite = std::function<bool(std::string_view name, wynrpc::Message& out)>;
    void NotifyRewritten(const wire::StateNotification& state, bool reversed, const Rewrite& rewrite) {
        HandlerFixture::Notify([&](wynrpc::Message& m) {
            wire::WriteStateNotification(m, state);
            // The normal writer produces only well-formed messages, so its result is taken apart
            // and built again. Only the request name and the members of group 1 are carried over.
            wynrpc::Message rewritten;
            rewritten.set_request_name(m.get_request_name());
            const wynrpc::Rv_struct& body = m.get_group(1);
            for (int n = 0; n < body.get_member_count(); ++n) {
                // With four members the reversed order visits 3, 2, 1, 0. The original count is
                // used throughout, whatever rewrite adds to the new message.
                const int i = reversed ? body.get_member_count() - 1 - n : n;
                // rewrite sees each member first. When it returns true it has put its own version
                // into the new message, and copying the original as well would leave two members
                // of one name.
                if (!rewrite(body.get_member_name(i), rewritten))
                    rewritten.add_member(1, body.get_member_name(i), &body.get_member_value(i));
            }
            m = rewritten;
        });
        Pump();
    }
    // Writes state names as plain text, so a test can send a name that has no value in
    // wire::LearningState.
    static void AddStates(wynrpc::Message& out, std::string_view member, std::initializer_list<const char*> names) {
        wynrpc::Rv_array states;
        for (const char* name : names) states.add_member(name);
        out.add_member(1, member, &states);
    }

private:
    std::uint32_t m_portWide = 0;
};

// The first notification fills the stream lists and the interface lists with different lengths, 1
// and 2, which shows that the two groups are measured apart. The second leaves the stream lists
// empty and must still be forwarded.
TEST_F(StateNotifications, ACommittedNotifierGetsTheSixLists) {
    Notify({PortWide(), {21}, {wire::LearningState::Successful}, {{0, 1, 2, 3, 4, 5}}, {7, 8},
            {wire::LearningState::Failure, wire::LearningState::LearningMac}, {{}, {}}});
    Notify({PortWide(), {}, {}, {}, {7}, {wire::LearningState::Successful}, {{9, 9, 9, 9, 9, 9}}});
    ASSERT_EQ(Calls().states.size(), 2u);
    const HandlerCallbacks::State& first = Calls().states[0];
    EXPECT_THAT(first.streamIndexes, ElementsAre(21u));
    EXPECT_THAT(first.streamStates, ElementsAre(learning_1_bll::SUCCESSFUL));
    EXPECT_EQ(first.streamMacs[0].address[5], 5);
    EXPECT_THAT(first.ilHandles, ElementsAre(7u, 8u));
    EXPECT_THAT(first.ifStates, ElementsAre(learning_1_bll::FAILURE, learning_1_bll::LEARNING_MAC));
    EXPECT_THAT(Calls().states[1].streamIndexes, IsEmpty()) << "interface lists alone are forwarded";
    EXPECT_TRUE(Logged(LOG_WARN, "State Notification msg type = 0")) << "written for every notification";
    EXPECT_TRUE(Logged(LOG_DEBUG, " Found Callback handler. Forwarding..."));
}

TEST_F(StateNotifications, NotificationsThatCannotBeForwardedAreDroppedWithTheirReason) {
    struct Case {
        const char* name;
        std::function<std::uint32_t(StateNotifications&)> notifier;
        std::function<void(StateNotifications&)> before;
        int level;
        std::string text;
    };
    // The notifier comes from a function because its id is known only once the fixture runs; for
    // the same reason the uncommitted case has its log text built in the loop. The last case takes
    // the port out of the database and nothing puts it back, so a case added after it would run
    // without the port.
    const Case cases[] = {
        {"unknown notifier", [](StateNotifications&) { return 4242u; }, nullptr, LOG_WARN,
         "Received notification for notifier 4242 that is no longer registered. Dropping"},
        {"uncommitted notifier", [](StateNotifications& t) { return t.Handler().AllocateNotifier(t.Port()); }, nullptr,
         LOG_INFO, ""},
        {"port left the database", [](StateNotifications& t) { return t.PortWide(); },
         [](StateNotifications& t) { t.Db().RemovePort(t.Port()); }, LOG_WARN,
         "Received notification from port which is no longer present in Learning DB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t notifier = c.notifier(*this);
        if (c.before) c.before(*this);
        // Cleared after the notifier and the preparation, so that only lines caused by the
        // notification itself can match.
        Log().Clear();
        Notify({notifier, {}, {}, {}, {7}, {wire::LearningState::Successful}, {{}}});
        EXPECT_THAT(Calls().states, IsEmpty());
        const std::string text = c.text.empty() ? "Received state notification from IL port " + std::to_string(Port()) +
                                                      " before notifier ( " + std::to_string(notifier) + " ) was committed"
                                                : c.text;
        EXPECT_TRUE(Logged(c.level, text)) << text;
    }
}

// A notifier id alone does not decide who hears a notification; the port it arrived from must be
// the notifier's own. Otherwise one chassis port could report states to a client that listens to
// another.
TEST_F(StateNotifications, ANotifierHearsOnlyFromItsOwnPort) {
    core::CPort& second = MakePort("P2");
    const auto secondPeer = testsupport::ScriptedRpcPeer::Attach(second);
    // The second port must be in the learning database, or its notifications would be dropped for
    // that reason and the last check could not succeed.
    Db().AddPort(second.GetObjectHandle());
    HandlerCallbacks secondCalls;
    const std::uint32_t secondWide =
        Handler().RequestStateNotification(second.GetObjectHandle(), {}, {}, 0, &secondCalls.start);
    Rpc().Wait();
    Handler().CommitNotifier(secondWide, &secondCalls.state, nullptr, nullptr, nullptr);
    const wire::StateNotification resolved{secondWide, {}, {}, {}, {7}, {wire::LearningState::Successful}, {{}}};

    Notify(resolved);  // through the first port's registration
    EXPECT_THAT(Calls().states, IsEmpty());
    EXPECT_THAT(secondCalls.states, IsEmpty());
    EXPECT_TRUE(Logged(LOG_WARN, "Received notification for notifier " + std::to_string(secondWide) + " of port " +
                                     std::to_string(second.GetObjectHandle()) + " from port " + std::to_string(Port()) +
                                     ". Dropping"));

    // The same content is sent again, now through the second port's peer. It gets through, so the
    // drop above was due to the port and not to the message.
    wynrpc::Message own;
    wire::WriteStateNotification(own, resolved);
    secondPeer->Notify(own.get_request_name(), own);
    Pump();
    EXPECT_EQ(secondCalls.states.size(), 1u) << "its own port's notification is forwarded";
    // Withdraws the second port's registration and frees its notifier while secondCalls, which the
    // notifier points to, still exists.
    Handler().ResetPorts(second.GetObjectHandle(), true);
}

// A notification forwarded from inside the callback of another is read apart: the outer callback's lists
// stay what its own notification said, and a notification after both is read afresh.
TEST_F(StateNotifications, ANotificationForwardedFromACallbackIsReadApart) {
    struct Nesting {
        StateNotifications& test;
        std::vector<HandleList> handles;
        std::vector<LearningStateList> states;
        void OnState(const HandleList&, const LearningStateList&, const MacAddressList&, const HandleList& ilHandles,
                     const LearningStateList& ifStates, const MacAddressList&) {
            // Only the outer notification has two handles, so the nested call is made once. The
            // inner one carries a single handle and therefore cannot start another round.
            if (handles.empty() && ilHandles.size() == 2) {
                wynrpc::Message inner;
                wire::WriteStateNotification(inner, {test.PortWide(), {}, {}, {}, {9}, {wire::LearningState::Failure}, {{}}});
                CArpNdIlEventHandler::RegistrationContext context{test.Port(), 0};
                // The handler is called directly, so the inner notification is read and forwarded
                // completely before the outer callback goes on.
                test.Handler().OnArpNdStateNotification(0, &inner, &context);
            }
            // The lists are recorded after the nested call, and this is the point of the test: if
            // the handler read both notifications into the same storage, the outer reference would
            // now show {9}. It also explains the expected order {9}, {7, 8}, {5}.
            handles.push_back(ilHandles);
            states.push_back(ifStates);
        }
    } nesting{*this, {}, {}};
    CArpNdIlEventHandler::StateCallback callback(&nesting, &Nesting::OnState);
    Handler().CommitNotifier(PortWide(), &callback, nullptr, nullptr, nullptr);
    Notify({PortWide(), {}, {}, {}, {7, 8}, {wire::LearningState::Successful, wire::LearningState::Successful}, {{}, {}}});
    Notify({PortWide(), {}, {}, {}, {5}, {wire::LearningState::Idle}, {{}}});
    EXPECT_THAT(nesting.handles, ElementsAre(HandleList{9}, (HandleList{7, 8}), HandleList{5}));
    EXPECT_THAT(nesting.states, ElementsAre(LearningStateList{learning_1_bll::FAILURE},
                                            (LearningStateList{learning_1_bll::SUCCESSFUL, learning_1_bll::SUCCESSFUL}),
                                            LearningStateList{learning_1_bll::IDLE}));
}

// The stream group has 3 indexes, 3 states and 2 MACs, so 21 and 22 are forwarded and 23 is
// dropped. The interface group is even and passes whole, although the other group was cut.
TEST_F(StateNotifications, UnequalListsAreForwardedOnlyAsFarAsEveryListReaches) {
    Notify({PortWide(), {21, 22, 23}, {wire::LearningState::Successful, wire::LearningState::Successful,
                                       wire::LearningState::Successful},
            {{}, {}}, {7}, {wire::LearningState::Idle}, {{}}});
    EXPECT_TRUE(Logged(LOG_WARN, "improper contents in state notification message."));
    ASSERT_EQ(Calls().states.size(), 1u);
    EXPECT_THAT(Calls().states[0].streamIndexes, ElementsAre(21u, 22u));
    EXPECT_EQ(Calls().states[0].streamStates.size(), 2u);
    EXPECT_THAT(Calls().states[0].ilHandles, ElementsAre(7u));
}

// An unknown state costs only its own entry its meaning. Interface 7 keeps SUCCESSFUL, and
// interface 8 is reported as FAILURE, so the client does not take an interface for resolved on a
// state the handler cannot interpret.
TEST_F(StateNotifications, AnUnknownStateNameIsLoggedAndTakenAsFailure) {
    NotifyRewritten({PortWide(), {}, {}, {}, {7, 8}, {wire::LearningState::Successful, wire::LearningState::Successful},
                     {{}, {}}},
                    false, [](std::string_view name, wynrpc::Message& out) {
                        if (name != "ifLearningStateList") return false;
                        AddStates(out, name, {"SUCCESSFUL", "HALF_DONE"});
                        return true;
                    });
    ASSERT_EQ(Calls().states.size(), 1u);
    EXPECT_THAT(Calls().states[0].ifStates, ElementsAre(learning_1_bll::SUCCESSFUL, learning_1_bll::FAILURE));
    EXPECT_TRUE(Logged(LOG_WARN, "Unknown learning state \"HALF_DONE\" in state notification, taken as FAILURE"));
}

// Members are read by their names whatever their order; a notification the reader refuses for another
// reason still names its unknown states before it is dropped.
TEST_F(StateNotifications, MembersAreReadByNameAndAnUnreadableOneNamesItsUnknownStates) {
    struct Case {
        const char* what;
        bool reversed;
        const char* secondState;
        bool macsAsNumbers;
        bool forwarded;
    };
    const Case cases[] = {
        {"members in reverse order", true, "SUCCESSFUL", false, true},
        {"an unknown state, members in reverse order", true, "HALF_DONE", false, true},
        {"an unknown state beside MACs of another kind", false, "HALF_DONE", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls().states.clear();
        Log().Clear();
        NotifyRewritten({PortWide(), {21}, {wire::LearningState::Failure}, {{}}, {7, 8},
                         {wire::LearningState::Successful, wire::LearningState::Successful}, {{}, {}}},
                        c.reversed, [&](std::string_view name, wynrpc::Message& out) {
                            if (name == "ifLearningStateList") {
                                AddStates(out, name, {"SUCCESSFUL", c.secondState});
                                return true;
                            }
                            if (name != "ifLearnedMacList" || !c.macsAsNumbers) return false;
                            // Two numbers for two interfaces: the list length fits and only the
                            // kind of the elements is wrong. The notification is thus refused as
                            // unreadable and not merely cut to the shortest list.
                            wynrpc::Rv_array macs;
                            macs.add_member(std::uint32_t{1});
                            macs.add_member(std::uint32_t{2});
                            out.add_member(1, name, &macs);
                            return true;
                        });
        const bool unknown = std::string_view(c.secondState) != "SUCCESSFUL";
        std::vector<std::string> readWarnings;
        // Each notification also writes its message type as a warning. The filter keeps just the
        // lines about reading, so that their number and order can be compared exactly.
        for (const framework::LogRecord& record : Log().Find(kDev, LOG_WARN))
            if (record.text.starts_with("Unknown") || record.text.starts_with("improper"))
                readWarnings.push_back(record.text);
        const std::string unknownLine = "Unknown learning state \"HALF_DONE\" in state notification, taken as FAILURE";
        // In the refused case the unknown state must be named first and the refusal second. Only
        // the beginning of the refusal is compared, as a reason follows it.
        if (!c.forwarded) {
            EXPECT_THAT(readWarnings,
                        ElementsAre(unknownLine, StartsWith("improper contents in state notification message. ")));
            EXPECT_THAT(Calls().states, IsEmpty());
            continue;
        }
        EXPECT_EQ(readWarnings, unknown ? std::vector<std::string>{unknownLine} : std::vector<std::string>{});
        ASSERT_EQ(Calls().states.size(), 1u);
        EXPECT_THAT(Calls().states[0].streamIndexes, ElementsAre(21u));
        EXPECT_THAT(Calls().states[0].streamStates, ElementsAre(learning_1_bll::FAILURE));
        EXPECT_THAT(Calls().states[0].ilHandles, ElementsAre(7u, 8u));
        // The stream state is FAILURE in its own right, while the second interface becomes FAILURE
        // only through the unknown name. In the plain reversed case it must stay SUCCESSFUL, which
        // shows that order alone changes nothing.
        const std::uint32_t second = unknown ? learning_1_bll::FAILURE : learning_1_bll::SUCCESSFUL;
        EXPECT_THAT(Calls().states[0].ifStates, ElementsAre(learning_1_bll::SUCCESSFUL, second));
    }
}

// The fault is given straight to the handler with a context for a known port, so the null-context
// check and the port check are not what stops it. The message type is logged for a fault too, and
// no callback may run.
TEST_F(StateNotifications, AFaultTypeIsLoggedAsANumberAndDropped) {
    wynrpc::Message fault;
    fault.set_fault(2, "broken");
    CArpNdIlEventHandler::RegistrationContext context{Port(), 0};
    Handler().OnArpNdStateNotification(0, &fault, &context);
    EXPECT_TRUE(Logged(LOG_WARN, "State Notification msg type = 2"));
    EXPECT_TRUE(Logged(LOG_WARN, "OnArpNdStateNotification: Fault received."));
    EXPECT_THAT(Calls().states, IsEmpty());
}

}  // namespace
}  // namespace zel::arp::test
