/*
 * Drives the learning engine through ARP and neighbour discovery on a simulated clock and checks
 * states, learned MACs, counters and notices. A typical test scripts a neighbour in a CDut, sets
 * the parameters, configures interfaces, starts learning, then moves the clock with RunUntil and
 * reads the outcome from the engine or the observer. Parameters and interfaces are set before
 * learning starts, and time passes only through RunUntil. Tests with a table of cases mostly build
 * their own dut, observer and port for each case, so handles and counters begin afresh. The last
 * tests leave the port out and feed raw frames straight into the engine.
 */
#include "chassis/il/CLearningEngine.h"

#include <gtest/gtest.h>

#include "chassis/frames/CNdMessage.h"
#include "chassis/il/CIlRequestError.h"
#include "PortFixture.h"

namespace zel::chassis {
namespace {

using common::CIpAddress;
using common::CIpv6Address;
using common::CMacAddress;
using test::GATEWAY_IP;
using test::GATEWAY_IP6;
using test::GATEWAY_MAC;
using test::HOST_IP;
using test::HOST_IP6;
using test::SECOND_MAC;
using test::VLANS;

class LearningEngineTest : public test::PortFixture {
protected:
    // Holds its own copies, because the engine the values come from is destroyed when
    // LearnThroughFaultyGateway returns.
    struct FaultyRun {
        LearningCounters counters;
        ItemState state;
    };
    // Two attempts, 100 ms apart, at a gateway whose neighbour answers with faulty frames: the port's
    // counters and the interface's state once both attempts have gone by.
    static FaultyRun LearnThroughFaultyGateway(const CNeighbourScript& faulty, const AnyIpAddress& host,
                                               const AnyIpAddress& gateway) {
        // The port is built from the dut and the observer, so it is declared after them and
        // destroyed before them.
        CDut dut;
        test::RecordingObserver observer;
        CSimulatedPort port(dut, observer);
        dut.SetNeighbour(VLANS, gateway, faulty);
        LearningConfig config = DefaultLearningConfig();
        // One retry after the first request makes the two attempts. Both protocols get the same
        // values, so the helper serves an IPv4 or an IPv6 gateway alike.
        config.arp.retryCount = config.nd.nsRetryCount = 1;
        config.arp.retryTimeoutMsec = config.nd.nsRetryTimeoutMsec = 100;
        port.Engine().SetLearningParams(config, 0);
        const std::uint32_t handle = port.Engine().ConfigInterfaces({Stack(host)}).front();
        // The first list names stream blocks, the second pairs each interface handle with its
        // gateway, and the last argument is the current time, which the retry timers count from.
        port.Engine().StartLearning({}, {{handle, gateway}}, false, 0, 1000, 0);
        // Requests go out at 0 and 100 ms and the second one times out at 200, so by 1000 the
        // outcome is settled.
        port.RunUntil(1000);
        return {port.Engine().Counters(), port.Engine().CurrentState(false, handle)};
    }
};

TEST_F(LearningEngineTest, ConfigInterfacesGivesOneNonZeroHandlePerStackInOrder) {
    EXPECT_EQ(Engine().ConfigInterfaces({Stack(HOST_IP), Stack(HOST_IP, 1), Stack(HOST_IP6)}),
              (std::vector<std::uint32_t>{1, 2, 3}));
    // A deleted handle is not given out again: with 2 gone, the next interface gets 4, so an old
    // handle cannot come to mean a new interface.
    Engine().DeleteInterfaces({2});
    EXPECT_EQ(Engine().ConfigInterfaces({Stack(HOST_IP, 2)}), std::vector<std::uint32_t>{4});
}

TEST_F(LearningEngineTest, RefusesUnknownHandlesAndChangesNothing) {
    Engine().ConfigInterfaces({Stack(HOST_IP)});
    // One unknown handle refuses the whole request. Interface 1 must survive this call, which the
    // last line of the test proves by deleting it without an error.
    EXPECT_THROW(Engine().DeleteInterfaces({1, 9}), CIlRequestError);
    EXPECT_THROW(Engine().UpdateInterfaces({9}, {Stack(HOST_IP)}), CIlRequestError);
    // The handles and the new stacks are matched one to one, so lists of different lengths are
    // refused even though handle 1 exists.
    EXPECT_THROW(Engine().UpdateInterfaces({1}, {}), CIlRequestError);
    // The known handle comes first, so an engine that started items before checking all handles
    // would be caught by the Idle state and the zero request count below.
    EXPECT_THROW(Engine().StartLearning({}, {{1, GATEWAY_IP}, {9, GATEWAY_IP}}, false, 0, 1000, 0), CIlRequestError);
    EXPECT_THROW(Engine().GetLearningResult({}, {9}), CIlRequestError);
    EXPECT_EQ(StateOf(1), LearningState::Idle);
    EXPECT_EQ(Engine().Counters().txArpRequests, 0u);
    EXPECT_NO_THROW(Engine().DeleteInterfaces({1}));
}

TEST_F(LearningEngineTest, ResolvesIpv4AndIpv6GatewaysWithRealFrames) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    m_dut.SetNeighbour(VLANS, GATEWAY_IP6, Gateway());
    const std::vector<std::uint32_t> handles = Learn({{HOST_IP, GATEWAY_IP}, {HOST_IP6, GATEWAY_IP6}});
    // The neighbour answers without delay, so both exchanges are finished within millisecond 0.
    m_port.RunUntil(0);
    for (std::uint32_t handle : handles) {
        EXPECT_EQ(Engine().CurrentState(false, handle), (ItemState{handle, LearningState::Successful, GATEWAY_MAC}));
    }
    const LearningResults results = Engine().GetLearningResult({}, handles);
    ASSERT_EQ(results.interfaces.size(), 2u);
    // Results come in the order of the handles asked for, so index 1 is the IPv6 interface.
    EXPECT_EQ(results.interfaces[1].targetAddresses, std::vector<AnyIpAddress>{GATEWAY_IP6});
    EXPECT_EQ(results.interfaces[1].learnedMacs, std::vector<CMacAddress>{GATEWAY_MAC});
    const LearningCounters& counters = Engine().Counters();
    // One request and one reply in each protocol: neither gateway needed a retry, and the ARP and
    // neighbour discovery counters stay separate.
    EXPECT_EQ(counters.txArpRequests, 1u);
    EXPECT_EQ(counters.rxArpReplies, 1u);
    EXPECT_EQ(counters.txNeighborSolicitations, 1u);
    EXPECT_EQ(counters.rxNeighborAdvertisements, 1u);
}

TEST_F(LearningEngineTest, FailsAfterTheRetriesAndRetriesOnTheTimeOut) {
    CNeighbourScript silent = Gateway();
    silent.answers = false;
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, silent);
    Params([](LearningConfig& config) {
        config.arp.retryCount = 2;
        config.arp.retryTimeoutMsec = 100;
    });
    const std::uint32_t handle = LearnOne();
    // With two retries of 100 ms, requests go out at 0, 100 and 200 and the item fails at 300.
    // Each pair of times brackets a change: 99 and 100 the first time out, 299 and 300 the last.
    // The entry at 5000 shows that failure lasts when nothing more arrives.
    const std::pair<std::uint64_t, LearningState> timeline[] = {
        {0, LearningState::LearningGateway}, {99, LearningState::LearningGateway},
        {100, LearningState::RetryingGateway}, {299, LearningState::RetryingGateway},
        {300, LearningState::Failure},      {5000, LearningState::Failure},
    };
    for (const auto& [at, state] : timeline) {
        m_port.RunUntil(at);
        EXPECT_EQ(StateOf(handle), state) << "at " << at;
    }
    // The retry count leaves out the first request, so two retries make three requests on the
    // wire.
    EXPECT_EQ(Engine().Counters().txArpRequests, 3u);
    // The neighbour counts requests it leaves unanswered too, so this checks that the frames
    // really arrived.
    EXPECT_EQ(m_dut.RequestsSeen(), 3u);
}

TEST_F(LearningEngineTest, LossOfEverySecondRequestIsCoveredByARetryOfThatInterfaceOnly) {
    CNeighbourScript lossy = Gateway();
    // Requests are counted across both interfaces: the first is answered, the second is lost, and
    // the third, which is the retry, is answered again.
    lossy.loseEveryNth = 2;
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, lossy);
    Params([](LearningConfig& config) { config.arp.retryTimeoutMsec = 100; });
    const std::vector<std::uint32_t> handles = Learn({{HOST_IP, GATEWAY_IP}, {CIpAddress("10.0.0.3"), GATEWAY_IP}});
    // Halfway to the time out the first interface is done, while the second still waits for the
    // answer to its lost request.
    m_port.RunUntil(50);
    EXPECT_EQ(StateOf(handles[0]), LearningState::Successful);
    EXPECT_EQ(StateOf(handles[1]), LearningState::LearningGateway);
    m_port.RunUntil(100);
    EXPECT_EQ(StateOf(handles[1]), LearningState::Successful);
    // Two first requests and a single retry. A fourth request would mean that the interface
    // already resolved had been asked for again.
    EXPECT_EQ(Engine().Counters().txArpRequests, 3u);
    EXPECT_EQ(Engine().Counters().rxArpReplies, 2u);
}

TEST_F(LearningEngineTest, LateAnswersCountOnlyWhileARequestIsOutstandingOrWhenUnsolicitedAreAllowed) {
    // The answer comes 150 ms after the request, later than the 100 ms time out. With one retry
    // the item waits until 200, so the answer to the first request still resolves it at 150. With
    // no retry it has failed at 100, and the late answer then helps only when unsolicited replies
    // are allowed.
    const struct {
        const char* name;
        std::uint8_t retries;
        bool allowUnsolicited;
        LearningState at200;
    } cases[] = {
        {"late_answer_during_the_retry", 1, false, LearningState::Successful},
        {"late_answer_after_the_last_time_out", 0, false, LearningState::Failure},
        {"late_answer_taken_as_unsolicited", 0, true, LearningState::Successful},
    };
    for (const auto& c : cases) {
        CDut dut;
        test::RecordingObserver observer;
        CSimulatedPort port(dut, observer);
        CNeighbourScript late = Gateway();
        late.answerDelayMs = 150;
        dut.SetNeighbour(VLANS, GATEWAY_IP, late);
        LearningConfig config = DefaultLearningConfig();
        config.arp.retryCount = c.retries;
        config.arp.retryTimeoutMsec = 100;
        config.arp.allowUnsolicitedReplies = c.allowUnsolicited;
        port.Engine().SetLearningParams(config, 0);
        const std::uint32_t handle = port.Engine().ConfigInterfaces({Stack(HOST_IP)}).front();
        port.Engine().StartLearning({}, {{handle, GATEWAY_IP}}, false, 0, 1000, 0);
        port.RunUntil(149);
        // At 149 the state is still a retry or a failure, depending on the case, so the check only
        // rules out success before the answer is due.
        EXPECT_NE(port.Engine().CurrentState(false, handle).state, LearningState::Successful) << c.name;
        port.RunUntil(200);
        EXPECT_EQ(port.Engine().CurrentState(false, handle).state, c.at200) << c.name;
    }
}

TEST_F(LearningEngineTest, DuplicateGatewayDetectionFailsAnItemAnsweredWithTwoMacs) {
    for (const bool detect : {true, false}) {
        CDut dut;
        test::RecordingObserver observer;
        CSimulatedPort port(dut, observer);
        CNeighbourScript twice = Gateway();
        // Each solicitation now draws two advertisements, the first from the usual MAC and a later
        // one from SECOND_MAC.
        twice.secondMac = SECOND_MAC;
        dut.SetNeighbour(VLANS, GATEWAY_IP6, twice);
        LearningConfig config = DefaultLearningConfig();
        config.nd.dupGatewayDetection = detect;
        port.Engine().SetLearningParams(config, 0);
        const std::uint32_t handle = port.Engine().ConfigInterfaces({Stack(HOST_IP6)}).front();
        port.Engine().StartLearning({}, {{handle, GATEWAY_IP6}}, false, 0, 1000, 0);
        port.RunUntil(0);
        // Only the first answer is in at time 0, so the item succeeds whether or not detection is
        // on.
        EXPECT_EQ(port.Engine().CurrentState(false, handle).state, LearningState::Successful);
        port.RunUntil(10);
        // Success is not final under detection: the second answer turns the item to Failure and
        // clears its learned MAC. Without detection the second answer is counted but the MAC
        // learned first stays.
        const ItemState expected = detect ? ItemState{handle, LearningState::Failure, {}}
                                          : ItemState{handle, LearningState::Successful, GATEWAY_MAC};
        EXPECT_EQ(port.Engine().CurrentState(false, handle), expected) << "detection " << detect;
        EXPECT_EQ(port.Engine().Counters().rxNeighborAdvertisements, 2u);
    }
}

// One answer from another MAC tells of a duplicate to every interface behind that gateway, not only to
// the one it answers.
TEST_F(LearningEngineTest, AnAnswerFromASecondMacFailsEveryInterfaceSharingTheGateway) {
    // The detected cases differ only in the second MAC, so detection may not depend on how the two
    // addresses compare in order.
    const struct {
        const char* name;
        bool detect;
        CMacAddress second;
    } cases[] = {
        {"detected_mac_above", true, SECOND_MAC},
        {"detected_mac_below", true, CMacAddress("00:00:5e:00:00:01")},
        {"not_detected", false, SECOND_MAC},
    };
    for (const auto& c : cases) {
        CDut dut;
        test::RecordingObserver observer;
        CSimulatedPort port(dut, observer);
        dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
        LearningConfig config = DefaultLearningConfig();
        config.arp.dupGatewayDetection = c.detect;
        port.Engine().SetLearningParams(config, 0);
        const std::vector<std::uint32_t> handles =
            port.Engine().ConfigInterfaces({Stack(HOST_IP, 0), Stack(HOST_IP, 1), Stack(HOST_IP, 2)});
        port.Engine().StartLearning({}, {{handles[0], GATEWAY_IP}, {handles[1], GATEWAY_IP}, {handles[2], GATEWAY_IP}},
                                    false, 0, 1000, 0);
        // All three interfaces have to be resolved from the first MAC before it changes, or there
        // would be no conflict to detect.
        port.RunUntil(5);
        // The MAC is swapped before the announcement, so the frame due at 6 ms carries the new
        // address. No interface has a request outstanding by then.
        dut.Neighbour(VLANS, GATEWAY_IP).mac = c.second;
        dut.Announce(VLANS, GATEWAY_IP, 6, true);
        port.RunUntil(10);
        for (const std::uint32_t handle : handles) {
            const ItemState expected = c.detect ? ItemState{handle, LearningState::Failure, {}}
                                                : ItemState{handle, LearningState::Successful, GATEWAY_MAC};
            EXPECT_EQ(port.Engine().CurrentState(false, handle), expected) << c.name;
        }
    }
}

// The same gateway address behind two VLAN stacks is two gateways: each learns its own MAC, and an
// answer from another MAC on one stack fails only the interfaces behind that stack.
TEST_F(LearningEngineTest, AGatewayAddressOnAnotherVlanStackIsAnotherGateway) {
    const std::vector<std::uint16_t> otherVlans{200};
    CDut dut;
    test::RecordingObserver observer;
    CSimulatedPort port(dut, observer);
    dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    // The same address is registered a second time under VLAN 200 with another MAC, so each
    // interface's result shows which neighbour answered it.
    dut.SetNeighbour(otherVlans, GATEWAY_IP, Gateway(SECOND_MAC));
    LearningConfig config = DefaultLearningConfig();
    config.arp.dupGatewayDetection = true;
    port.Engine().SetLearningParams(config, 0);
    InterfaceStack other = Stack(HOST_IP, 1);
    // The stack has to carry the VLAN under which the second neighbour is registered, or its
    // requests would reach the first one or nobody.
    other.vlans.front().vlanId = otherVlans.front();
    const std::vector<std::uint32_t> handles = port.Engine().ConfigInterfaces({Stack(HOST_IP, 0), other});
    port.Engine().StartLearning({}, {{handles[0], GATEWAY_IP}, {handles[1], GATEWAY_IP}}, false, 0, 1000, 0);
    port.RunUntil(5);
    EXPECT_EQ(port.Engine().CurrentState(false, handles[0]),
              (ItemState{handles[0], LearningState::Successful, GATEWAY_MAC}));
    EXPECT_EQ(port.Engine().CurrentState(false, handles[1]),
              (ItemState{handles[1], LearningState::Successful, SECOND_MAC}));
    // This differs from the MAC learned on VLAN 200, so only the gateway on that stack has a
    // conflict. The first interface must keep both its state and its MAC.
    dut.Neighbour(otherVlans, GATEWAY_IP).mac = CMacAddress("00:00:5e:00:01:42");
    dut.Announce(otherVlans, GATEWAY_IP, 6, true);
    port.RunUntil(10);
    EXPECT_EQ(port.Engine().CurrentState(false, handles[0]),
              (ItemState{handles[0], LearningState::Successful, GATEWAY_MAC}));
    EXPECT_EQ(port.Engine().CurrentState(false, handles[1]), (ItemState{handles[1], LearningState::Failure, {}}));
}

TEST_F(LearningEngineTest, RateAndBurstSetWhenTheLastGatewayIsResolved) {
    // A burst goes out at once and the rest follow at the rate. For ten requests at 100 per second
    // with burst 1, one goes at 0 and nine follow 10 ms apart, ending at 90. At 50 with burst 5,
    // five go at 0 and five follow 20 ms apart, ending at 100. At 1000 with burst 4, the last six
    // end at 6. A rate of 0 sets no limit, so all go at 0 despite a burst of 1.
    const struct {
        std::uint32_t rate, burst;
        std::uint64_t lastResolvedMs;
    } cases[] = {{100, 1, 90}, {100, 10, 0}, {50, 5, 100}, {0, 1, 0}, {1000, 4, 6}};
    for (const auto& c : cases) {
        CDut dut;
        test::RecordingObserver observer;
        CSimulatedPort port(dut, observer);
        LearningConfig config = DefaultLearningConfig();
        config.arp.ratePps = c.rate;
        config.arp.maxBurst = c.burst;
        port.Engine().SetLearningParams(config, 0);
        std::vector<InterfaceStack> stacks;
        std::vector<LearningTarget> targets;
        for (std::uint32_t i = 0; i < 10; ++i) {
            stacks.push_back(Stack(HOST_IP, i));
            const CIpAddress gateway(0x0A000100u + i);
            dut.SetNeighbour(VLANS, gateway, Gateway());
            // A new engine gives handles from 1 in order, so interface i gets handle i + 1. The
            // targets can therefore be written before ConfigInterfaces is called, and handle 10 is
            // the last one sent for.
            targets.push_back(LearningTarget{i + 1, gateway});
        }
        port.Engine().ConfigInterfaces(stacks);
        port.Engine().StartLearning({}, targets, false, 0, 1000, 0);
        std::uint64_t at = 0;
        // Steps the clock one millisecond at a time, so the loop ends at the first millisecond in
        // which the last gateway is resolved. The limit of 2000 ends the test with a mismatch
        // instead of a hang.
        for (port.RunUntil(at); port.Engine().CurrentState(false, 10).state != LearningState::Successful && at < 2000;
             port.RunUntil(++at)) {
        }
        EXPECT_EQ(at, c.lastResolvedMs) << c.rate << " pps burst " << c.burst;
        // One request each: waiting for its turn under the rate limit must not count as a time out
        // and cause a retry.
        EXPECT_EQ(port.Engine().Counters().txArpRequests, 10u);
    }
}

TEST_F(LearningEngineTest, StateNotificationsCarryOnlyChangesOncePerInterval) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    CNeighbourScript slow = Gateway();
    // The answer falls between the notices due at 1000 and 2000, so the second interface is still
    // learning in the first and resolved in the second.
    slow.answerDelayMs = 1500;
    const CIpAddress slowGateway("10.0.0.9");
    m_dut.SetNeighbour(VLANS, slowGateway, slow);
    // Longer than the whole run, so the slow interface stays in LearningGateway and never passes
    // through a retry state.
    Params([](LearningConfig& config) { config.arp.retryTimeoutMsec = 5000; });
    const std::vector<std::uint32_t> handles = Learn({{HOST_IP, GATEWAY_IP}, {CIpAddress("10.0.0.3"), slowGateway}});
    Engine().RequestStateNotification(7, {}, handles, 1000, 0);
    m_port.RunUntil(999);
    EXPECT_TRUE(m_observer.states.empty());
    // Notices are due at 1000, 2000 and 3000, but nothing changes after 1500, so the third is left
    // out and two remain.
    m_port.RunUntil(3500);
    ASSERT_EQ(m_observer.states.size(), 2u);
    EXPECT_EQ(m_observer.states[0].notifierId, 7u);
    EXPECT_EQ(m_observer.states[0].interfaces,
              (std::vector<ItemState>{{handles[0], LearningState::Successful, GATEWAY_MAC},
                                      {handles[1], LearningState::LearningGateway, {}}}));
    // The first interface has not changed since the notice before, so it is missing here.
    EXPECT_EQ(m_observer.states[1].interfaces,
              (std::vector<ItemState>{{handles[1], LearningState::Successful, GATEWAY_MAC}}));
    for (const StateNotice& notice : m_observer.states) {
        for (const ItemState& item : notice.interfaces) {
            EXPECT_NE(item.state, LearningState::Idle);
        }
    }
}

TEST_F(LearningEngineTest, ANotifierRequestedAfterTheOutcomeStillTellsIt) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    const std::vector<std::uint32_t> handles = Learn({{HOST_IP, GATEWAY_IP}, {CIpAddress("10.0.0.3"), GATEWAY_IP}});
    m_port.RunUntil(10);
    // The interval counts from the time passed in, so a request at 10 gives its first notice at
    // 1010. Both items were finished before the notifier existed, and its first notice has to tell
    // their state all the same.
    Engine().RequestStateNotification(7, {}, handles, 1000, m_port.NowMs());
    m_port.RunUntil(1010);
    ASSERT_EQ(m_observer.states.size(), 1u);
    EXPECT_EQ(m_observer.states[0].interfaces,
              (std::vector<ItemState>{{handles[0], LearningState::Successful, GATEWAY_MAC},
                                      {handles[1], LearningState::Successful, GATEWAY_MAC}}));
}

// A learner that starts an item again waits for its outcome: ending where it ended before must still
// be told, or the learner would wait for ever.
TEST_F(LearningEngineTest, AnItemStartedAgainIsReportedEvenWhenItEndsAsBefore) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    const std::uint32_t handle = Learn({{HOST_IP, GATEWAY_IP}}).front();
    Engine().RequestStateNotification(7, {}, {handle}, 1000, 0);
    m_port.RunUntil(1000);
    ASSERT_EQ(m_observer.states.size(), 1u);

    // The item leaves Successful and is back in it before the notice at 2000. Comparing only the
    // states at the two notices would show no change, so the restart itself has to mark the item
    // for reporting.
    Engine().StartLearning({}, {LearningTarget{handle, GATEWAY_IP}}, false, 0, 1000, m_port.NowMs());
    m_port.RunUntil(2000);
    ASSERT_EQ(m_observer.states.size(), 2u);
    EXPECT_EQ(m_observer.states[1].interfaces,
              (std::vector<ItemState>{{handle, LearningState::Successful, GATEWAY_MAC}}));
}

TEST_F(LearningEngineTest, RequestStateNotificationReplacesTheWatchedItems) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    const std::vector<std::uint32_t> handles = Learn({{HOST_IP, GATEWAY_IP}, {CIpAddress("10.0.0.3"), GATEWAY_IP}});
    Engine().RequestStateNotification(7, {}, {handles[0]}, 1000, 0);
    // The same notifier id again: the new list takes the place of the old one and does not add to
    // it, so handles[0] is absent from the notice and only one notice comes.
    Engine().RequestStateNotification(7, {}, {handles[1]}, 1000, 0);
    m_port.RunUntil(1000);
    ASSERT_EQ(m_observer.states.size(), 1u);
    EXPECT_EQ(m_observer.states[0].interfaces,
              (std::vector<ItemState>{{handles[1], LearningState::Successful, GATEWAY_MAC}}));
    Engine().DeleteStateNotifier(7);
    Learn({{CIpAddress("10.0.0.4"), GATEWAY_IP}});
    m_port.RunUntil(5000);
    EXPECT_EQ(m_observer.states.size(), 1u);
}

TEST_F(LearningEngineTest, StopLearningIdlesItemsInProgressAndKeepsFinishedOnes) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    CNeighbourScript silent = Gateway();
    silent.answers = false;
    m_dut.SetNeighbour(VLANS, CIpAddress("10.0.0.9"), silent);
    const std::vector<std::uint32_t> handles = Learn({{HOST_IP, GATEWAY_IP}, {CIpAddress("10.0.0.3"), CIpAddress("10.0.0.9")}});
    m_port.RunUntil(10);
    // By 10 ms the first interface is resolved and the second still waits on a silent gateway, so
    // one call covers both a finished item and one in progress.
    Engine().StopLearning({}, handles);
    EXPECT_EQ(Engine().CurrentState(false, handles[0]), (ItemState{handles[0], LearningState::Successful, GATEWAY_MAC}));
    EXPECT_EQ(StateOf(handles[1]), LearningState::Idle);
    // Runs on long after the stop to show that no pending timer brings the item back: the request
    // count stays at one for each interface.
    m_port.RunUntil(20000);
    EXPECT_EQ(StateOf(handles[1]), LearningState::Idle);
    EXPECT_EQ(Engine().Counters().txArpRequests, 2u);
}

TEST_F(LearningEngineTest, StreamBlocksLearnTheMacOfEachDestination) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    CNeighbourScript other = Gateway(SECOND_MAC);
    m_dut.SetNeighbour(VLANS, CIpAddress("10.0.0.5"), other);
    Engine().DefineStreamBlock(40, StreamBlockDefinition{Stack(HOST_IP), {GATEWAY_IP, CIpAddress("10.0.0.5")}});
    // The call returns one number for each stream block, here the count of its destinations. Block
    // 41 was never defined: it yields 0 and goes to Failure, while an unknown interface handle
    // makes the call throw.
    EXPECT_EQ(Engine().StartLearning({40, 41}, {}, false, 0, 1000, 0), (std::vector<std::uint32_t>{2, 0}));
    // Stream blocks report LearningMac while they wait, where interfaces report LearningGateway.
    EXPECT_EQ(Engine().CurrentState(true, 40).state, LearningState::LearningMac);
    EXPECT_EQ(Engine().CurrentState(true, 41).state, LearningState::Failure);
    m_port.RunUntil(0);
    // The state has room for one MAC and shows that of the first destination. GetLearningResult
    // lists them all, in the order of the destinations.
    EXPECT_EQ(Engine().CurrentState(true, 40), (ItemState{40, LearningState::Successful, GATEWAY_MAC}));
    const LearningResults results = Engine().GetLearningResult({40}, {});
    EXPECT_EQ(results.streamBlocks.at(0).learnedMacs, (std::vector<CMacAddress>{GATEWAY_MAC, SECOND_MAC}));
}

// An interface updated, or a stream block defined anew, while it learns asks and is answered from the
// source it started with, and reports that source, until it starts again from its new one.
TEST_F(LearningEngineTest, AnItemChangedWhileItLearnsKeepsItsSourceUntilItStartsAgain) {
    const CIpAddress before("10.0.0.2");
    const CIpAddress after("10.0.0.9");
    for (const bool isStreamBlock : {false, true}) {
        CDut dut;
        test::RecordingObserver observer;
        CSimulatedPort port(dut, observer);
        CNeighbourScript late = Gateway();
        // The delay leaves the first request outstanding while the source is changed at time 0.
        late.answerDelayMs = 50;
        dut.SetNeighbour(VLANS, GATEWAY_IP, late);
        LearningConfig config = DefaultLearningConfig();
        // With unsolicited replies refused, the answer counts only if it matches the outstanding
        // request, so success proves that the engine still expects it at the old source.
        config.arp.allowUnsolicitedReplies = false;
        port.Engine().SetLearningParams(config, 0);
        CLearningEngine& engine = port.Engine();
        const std::uint32_t id = isStreamBlock ? 40 : engine.ConfigInterfaces({Stack(before)}).front();
        // Changes the source in the way that suits the item. DefineStreamBlock both creates a
        // block and replaces it, so the same call serves for the first definition.
        const auto change = [&](const AnyIpAddress& source) {
            if (isStreamBlock) {
                engine.DefineStreamBlock(id, StreamBlockDefinition{Stack(source), {GATEWAY_IP}});
            } else {
                engine.UpdateInterfaces({id}, {Stack(source)});
            }
        };
        // Exactly one of these two lists holds the id, so the same start and result calls work for
        // either kind of item.
        const std::vector<std::uint32_t> blocks = isStreamBlock ? std::vector<std::uint32_t>{id} : std::vector<std::uint32_t>{};
        const std::vector<std::uint32_t> interfaces = isStreamBlock ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{id};
        const auto start = [&](std::uint64_t nowMs) {
            std::vector<LearningTarget> targets;
            if (!isStreamBlock) targets.push_back(LearningTarget{id, GATEWAY_IP});
            engine.StartLearning(blocks, targets, false, 0, 1000, nowMs);
        };
        // Asks the engine anew at each call, so the checks after the second start do not see an
        // older result.
        const auto result = [&] {
            const LearningResults results = engine.GetLearningResult(blocks, interfaces);
            return isStreamBlock ? results.streamBlocks.at(0) : results.interfaces.at(0);
        };
        // The interface already got its first source from ConfigInterfaces; a stream block has to
        // be defined before it can start.
        if (isStreamBlock) change(before);
        start(0);
        // The change falls between the request at 0 and its answer at 50.
        change(after);
        port.RunUntil(100);
        EXPECT_EQ(result().state, LearningState::Successful) << "stream block " << isStreamBlock;
        EXPECT_EQ(result().sourceAddresses, std::vector<AnyIpAddress>{before}) << "stream block " << isStreamBlock;
        // Starting again takes up the new source. This request is answered at 150, before the
        // check at 200.
        start(100);
        port.RunUntil(200);
        EXPECT_EQ(result().state, LearningState::Successful) << "stream block " << isStreamBlock;
        EXPECT_EQ(result().sourceAddresses, std::vector<AnyIpAddress>{after}) << "stream block " << isStreamBlock;
    }
}

TEST_F(LearningEngineTest, CyclicExpansionResolvesEveryGatewayOfABlock) {
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_dut.SetNeighbour(VLANS, CIpAddress(0x0A000001u + i), Gateway());
    }
    for (const bool cyclic : {true, false}) {
        Params([cyclic](LearningConfig& config) { config.arp.cyclicAddressExpansion = cyclic; });
        InterfaceStack block = Stack(CIpAddress("10.0.1.1"));
        block.count = 4;
        const std::uint32_t handle = Engine().ConfigInterfaces({block}).front();
        // The fixture's clock runs on through both passes, so the second start has to pass the
        // current time and not 0.
        Engine().StartLearning({}, {{handle, GATEWAY_IP}}, false, 0, 1000, m_port.NowMs());
        m_port.RunUntil(m_port.NowMs() + 1);
        const ItemResult result = Engine().GetLearningResult({}, {handle}).interfaces.at(0);
        EXPECT_EQ(result.state, LearningState::Successful);
        const std::vector<AnyIpAddress> expected =
            cyclic ? std::vector<AnyIpAddress>{CIpAddress("10.0.0.1"), CIpAddress("10.0.0.2"), CIpAddress("10.0.0.3"),
                                               CIpAddress("10.0.0.4")}
                   : std::vector<AnyIpAddress>{CIpAddress("10.0.0.1")};
        EXPECT_EQ(result.targetAddresses, expected) << "cyclic " << cyclic;
        // Each target is asked for from one source address, so there are four sources with
        // expansion and one without.
        EXPECT_EQ(result.sourceAddresses.size(), expected.size());
    }
}

TEST_F(LearningEngineTest, RefusesABlockExpandingToMoreGatewaysThanItLearnsAndChangesNothing) {
    const std::uint32_t plain = Engine().ConfigInterfaces({Stack(HOST_IP)}).front();
    // The first count is just over the limit. The second is the largest 32-bit value, for which
    // the check must neither wrap round nor expand the block before refusing it.
    for (const std::uint32_t count : {CLearningEngine::MAX_EXPANDED_TARGETS + 1, 0xFFFFFFFFu}) {
        InterfaceStack block = Stack(CIpAddress("10.0.1.1"));
        block.count = count;
        const std::uint32_t handle = Engine().ConfigInterfaces({block}).front();
        Params([](LearningConfig& config) { config.arp.cyclicAddressExpansion = true; });
        // Taken anew in each pass, since the start without expansion at the end of the first pass
        // may already have sent a request.
        const std::uint32_t sent = Engine().Counters().txArpRequests;
        // The plain interface comes first in the list, so the size of the block has to be checked
        // before any item starts. Otherwise the plain one would have left Idle.
        EXPECT_THROW(Engine().StartLearning({}, {{plain, GATEWAY_IP}, {handle, GATEWAY_IP}}, false, 0, 1000, 0),
                     CIlRequestError)
            << count;
        EXPECT_EQ(StateOf(plain), LearningState::Idle);
        EXPECT_EQ(Engine().Counters().txArpRequests, sent);
        // Without expansion the same block learns its one gateway.
        Params([](LearningConfig& config) { config.arp.cyclicAddressExpansion = false; });
        Engine().StartLearning({}, {{handle, GATEWAY_IP}}, false, 0, 1000, 0);
        // The clock is not moved on, so this shows only that the start was accepted, not that the
        // gateway was resolved.
        EXPECT_NE(StateOf(handle), LearningState::Idle) << count;
    }
}

TEST_F(LearningEngineTest, GratuitousRequestsResolveAFailedGatewayOnlyWhenAllowed) {
    for (const bool allow : {true, false}) {
        CDut dut;
        test::RecordingObserver observer;
        CSimulatedPort port(dut, observer);
        CNeighbourScript silent = Gateway();
        silent.answers = false;
        dut.SetNeighbour(VLANS, GATEWAY_IP, silent);
        LearningConfig config = DefaultLearningConfig();
        // Without retries the item fails at 10 ms, so it is already in Failure at 20 and the
        // announcement at 30 has to revive it.
        config.arp.retryCount = 0;
        config.arp.retryTimeoutMsec = 10;
        config.arp.allowGratuitousRequests = allow;
        port.Engine().SetLearningParams(config, 0);
        const std::uint32_t handle = port.Engine().ConfigInterfaces({Stack(HOST_IP)}).front();
        port.Engine().StartLearning({}, {{handle, GATEWAY_IP}}, false, 0, 1000, 0);
        port.RunUntil(20);
        // The silent neighbour ignores requests but can still announce itself, so the announcement
        // is the only frame that can resolve the item.
        dut.Announce(VLANS, GATEWAY_IP, 30);
        port.RunUntil(30);
        EXPECT_EQ(port.Engine().CurrentState(false, handle).state,
                  allow ? LearningState::Successful : LearningState::Failure);
        // The frame is counted whether or not it may resolve anything, and it counts as gratuitous
        // only, not as an ordinary request as well.
        EXPECT_EQ(port.Engine().Counters().rxArpGratuitousRequests, 1u);
        EXPECT_EQ(port.Engine().Counters().rxArpRequests, 0u);
    }
}

struct FaultCase {
    const char* name;
    NdFault fault;
    // A pointer to the member lets each row name the counter that its fault should raise, so one
    // loop checks every fault.
    std::uint32_t LearningCounters::*counter;
};

TEST_F(LearningEngineTest, EachFaultyAdvertisementIsDroppedAndCountedInItsErrorCounter) {
    const FaultCase cases[] = {
        {"hop_limit", NdFault::HopLimit, &LearningCounters::rxIpV6HopLimitErrors},
        {"checksum", NdFault::Checksum, &LearningCounters::rxIcmpV6ChecksumErrors},
        {"code", NdFault::Code, &LearningCounters::rxIcmpV6CodeErrors},
        {"length", NdFault::Length, &LearningCounters::rxIcmpV6LengthErrors},
        {"payload_length", NdFault::PayloadLength, &LearningCounters::rxIpV6PayloadLengthErrors},
        {"dest_address", NdFault::DestAddress, &LearningCounters::rxNDDestAddressErrors},
        {"target_address", NdFault::TargetAddress, &LearningCounters::rxNDTargetAddressErrors},
        {"option", NdFault::Option, &LearningCounters::rxNDOptionErrors},
    };
    for (const FaultCase& c : cases) {
        CNeighbourScript faulty = Gateway();
        faulty.ndFault = c.fault;
        const FaultyRun run = LearnThroughFaultyGateway(faulty, HOST_IP6, GATEWAY_IP6);
        LearningCounters expected;
        // Two attempts draw two faulty answers, so the counter for the fault is 2 as well.
        // Comparing the whole structure also proves that no other counter moved,
        // rxNeighborAdvertisements among them.
        expected.txNeighborSolicitations = 2;
        expected.*c.counter = 2;
        EXPECT_EQ(run.counters, expected) << c.name;
        EXPECT_EQ(run.state.state, LearningState::Failure) << c.name;
    }
}

// A reply that fails a header check counts as a header error; one from an address nobody asked is
// an ordinary reply that resolves nothing.
TEST_F(LearningEngineTest, EachFaultyArpReplyIsDroppedAndCountedWhereItsCounterIs) {
    struct Case {
        const char* name;
        ArpFault fault;
        std::uint32_t LearningCounters::*counter;
    };
    // The header faults share one counter, so unlike the neighbour discovery table this one cannot
    // show which check refused the frame.
    const Case cases[] = {
        {"length", ArpFault::Length, &LearningCounters::rxArpHeaderErrors},
        {"hardware_type", ArpFault::HardwareType, &LearningCounters::rxArpHeaderErrors},
        {"protocol_type", ArpFault::ProtocolType, &LearningCounters::rxArpHeaderErrors},
        {"hardware_length", ArpFault::HardwareLength, &LearningCounters::rxArpHeaderErrors},
        {"protocol_length", ArpFault::ProtocolLength, &LearningCounters::rxArpHeaderErrors},
        {"operation", ArpFault::Operation, &LearningCounters::rxArpHeaderErrors},
        {"sender_address", ArpFault::SenderAddress, &LearningCounters::rxArpReplies},
    };
    for (const Case& c : cases) {
        CNeighbourScript faulty = Gateway();
        faulty.arpFault = c.fault;
        const FaultyRun run = LearnThroughFaultyGateway(faulty, HOST_IP, GATEWAY_IP);
        LearningCounters expected;
        expected.txArpRequests = 2;
        expected.*c.counter = 2;
        EXPECT_EQ(run.counters, expected) << c.name;
        EXPECT_EQ(run.state.state, LearningState::Failure) << c.name;
        // Not even a reply that was counted as ordinary may leave its MAC behind in the failed
        // item.
        EXPECT_EQ(run.state.learnedMac, CMacAddress()) << c.name;
    }
}

TEST_F(LearningEngineTest, CountersMatchTheFramesOnTheWire) {
    CNeighbourScript lossy = Gateway();
    lossy.loseEveryNth = 2;
    // Two answers for each request that is not lost, so sent and received frames differ in number
    // and a mix-up between the counters would show.
    lossy.secondMac = SECOND_MAC;
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, lossy);
    m_dut.SetNeighbour(VLANS, GATEWAY_IP6, lossy);
    Params([](LearningConfig& config) {
        config.arp.retryTimeoutMsec = 50;
        config.nd.nsRetryTimeoutMsec = 50;
    });
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Every pass adds one IPv4 and one IPv6 interface with new source addresses, all behind
        // the same two gateways.
        Learn({{CIpAddress(0x0A000010u + i), GATEWAY_IP}, {Stepped(HOST_IP6, CIpv6Address("::1"), 16 + i), GATEWAY_IP6}});
    }
    m_port.RunUntil(2000);
    const LearningCounters& counters = Engine().Counters();
    // The port counts frames by itself, so the engine's counters are checked against a second
    // count and not against their own sum.
    EXPECT_EQ(counters.txArpRequests + counters.txNeighborSolicitations, m_port.FramesSent());
    EXPECT_EQ(counters.rxArpReplies + counters.rxNeighborAdvertisements, m_port.FramesReceived());
    // RequestsSeen covers both protocols and includes the requests that get lost, so taking off
    // the solicitations leaves the ARP requests.
    EXPECT_EQ(counters.txArpRequests, m_dut.RequestsSeen() - counters.txNeighborSolicitations);
    // Six interfaces need at least six requests; more than that shows that the losses did lead to
    // retries and the counts above covered them.
    EXPECT_GT(counters.txArpRequests, 6u);
}

TEST_F(LearningEngineTest, StatsNotificationsCarryTheCountersAndKeepTheirOwnIds) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    Engine().RequestStatsNotification(5, 1000, 0);
    // The same id as the statistics notifier on purpose: the two kinds keep separate ids, so
    // neither request replaces the other.
    Engine().RequestStateNotification(5, {}, {}, 1000, 0);
    LearnOne();
    m_port.RunUntil(1000);
    ASSERT_EQ(m_observer.stats.size(), 1u);
    EXPECT_EQ(m_observer.stats[0].notifierId, 5u);
    EXPECT_EQ(m_observer.stats[0].counters.txArpRequests, 1u);
    EXPECT_EQ(m_observer.stats[0].counters.rxArpReplies, 1u);
    // Removes only the state notifier; the statistics notice due at 2000 must still come.
    Engine().DeleteStateNotifier(5);
    Engine().ResetStats();
    m_port.RunUntil(2000);
    ASSERT_EQ(m_observer.stats.size(), 2u);
    // The reset clears every counter, and the notice is sent although nothing has been transmitted
    // or received since.
    EXPECT_EQ(m_observer.stats[1].counters, LearningCounters{});
    Engine().DeleteStatsNotifier(5);
    m_port.RunUntil(5000);
    EXPECT_EQ(m_observer.stats.size(), 2u);
}

// A wire that keeps what the engine sends, for the engine's answers to requests.
class RecordingWire : public IFrameWire {
public:
    // Decodes each frame at once, so the tests can compare ARP fields and VLAN tags instead of raw
    // bytes. The send time is ignored.
    void Transmit(std::uint64_t, std::vector<std::uint8_t> frame) override { frames.push_back(CFrame::Deserialize(frame)); }
    std::vector<CFrame> frames;
};

TEST(LearningEngineAnswerTest, AnswersRequestsForItsOwnAddressesOrEveryRequestWithAUniqueMac) {
    const struct {
        const char* name;
        bool unique;
        CIpAddress asked;
        // Left empty where the engine must stay silent.
        std::optional<CMacAddress> answer;
    } cases[] = {
        {"own_address", false, HOST_IP, test::HOST_MAC},
        {"other_address", false, CIpAddress("10.0.0.77"), std::nullopt},
        {"unique_mac", true, CIpAddress("10.0.0.77"), CMacAddress("be:ef:0a:00:00:4d")},
    };
    for (const auto& c : cases) {
        RecordingWire wire;
        test::RecordingObserver observer;
        CLearningEngine engine(wire, observer);
        LearningConfig config = DefaultLearningConfig();
        config.arp.replyAllReqsUniqueMac = c.unique;
        config.arp.uniqueMacPattern = 0xBEEF;
        engine.SetLearningParams(config, 0);
        InterfaceStack stack;
        stack.mac = test::HOST_MAC;
        stack.vlans = {CVlanTag{CVlanTag::TPID_8021Q, 0, false, 100}};
        stack.address = HOST_IP;
        // The interface is only configured and never starts learning; answering requests does not
        // depend on it.
        engine.ConfigInterfaces({stack});
        const CFrame request = CFrame::Of(CMacAddress("ff:ff:ff:ff:ff:ff"), GATEWAY_MAC, stack.vlans,
                                          CArpPacket::Request(GATEWAY_MAC, GATEWAY_IP, c.asked));
        engine.Receive(request.Serialize(), 0);
        EXPECT_EQ(engine.Counters().rxArpRequests, 1u) << c.name;
        // An ASSERT, so that a missing reply ends the test before frames[0] is read.
        ASSERT_EQ(wire.frames.size(), c.answer ? 1u : 0u) << c.name;
        if (c.answer) {
            // The reply names the address asked for as its sender, even where no interface owns
            // it, and goes back to the MAC and address that asked.
            EXPECT_EQ(*wire.frames[0].Arp(), CArpPacket::Reply(*c.answer, c.asked, GATEWAY_MAC, GATEWAY_IP)) << c.name;
            // The reply must carry the VLAN tags of the request, or it would not reach the asker's
            // network.
            EXPECT_EQ(wire.frames[0].ethernet.tags, stack.vlans) << c.name;
            EXPECT_EQ(engine.Counters().txArpReplies, 1u) << c.name;
        }
    }
}

TEST(LearningEngineAnswerTest, CountsUndecodableArpAsHeaderErrors) {
    RecordingWire wire;
    test::RecordingObserver observer;
    CLearningEngine engine(wire, observer);
    std::vector<std::uint8_t> bytes = CFrame::Of(CMacAddress("ff:ff:ff:ff:ff:ff"), GATEWAY_MAC, {},
                                                 CArpPacket::Request(GATEWAY_MAC, GATEWAY_IP, HOST_IP))
                                          .Serialize();
    // Without VLAN tags the Ethernet header takes 14 bytes, and the hardware type and protocol
    // type take 4 more, which puts this field at offset 18. Ethernet addresses need 6 here.
    bytes[18] = 8;  // hardware address length
    engine.Receive(bytes, 0);
    // Cut to 20 bytes, the frame still names ARP as its type but holds only 6 of the 28 bytes of
    // an ARP packet, so it is the second header error.
    engine.Receive(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20), 0);
    // Five bytes do not even fill an Ethernet header, so nothing marks this frame as ARP and the
    // count stays at 2.
    engine.Receive(std::vector<std::uint8_t>(5, 0), 0);
    EXPECT_EQ(engine.Counters().rxArpHeaderErrors, 2u);
    EXPECT_EQ(engine.Counters().rxArpRequests, 0u);
}

}  // namespace
}  // namespace zel::chassis
