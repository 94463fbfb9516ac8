// The counters result handler as the host's result module drives it: subscriptions of ports or of the
// project, the ports registered with their IL for counter notifications, the online property followed,
// and the notifications copied into each port's ArpNdResults.
#include "StatsFixture.h"

#include <core/CRpcManager.h>
#include <framework/CHandleRegistry.h>
#include <framework/CSafePoint.h>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using chassis::il::wire::ArpCounters;
using chassis::il::wire::NdCounters;

// A subscribed port that is online is registered with its IL under the next notifier id, has its
// notifications copied into its results, and loses its notifier when it goes offline. The tests
// steer this by subscribing, switching the port on and off and letting the peer refuse requests.
// They then read the notifier ids the peer recorded, the log lines and the results. Ids can be
// compared as plain numbers because each test has its own handler, which counts from 1.
class LearningResultsHandlerTest : public StatsFixture {};

TEST_F(LearningResultsHandlerTest, ProjectSubscriptionRegistersEachOnlinePortInOrder) {
    core::CPort& first = AddPort("P1");
    core::CPort& offline = AddPort("P2", false);
    core::CPort& third = AddPort("P3");

    const std::uint32_t subscription = Subscribe({Project().GetObjectHandle()});

    EXPECT_THAT(StatsRequests(first), ElementsAre(1u));
    EXPECT_THAT(StatsRequests(offline), IsEmpty());
    // The offline port used up no id, so the third port gets 2 and not 3.
    EXPECT_THAT(StatsRequests(third), ElementsAre(2u));
    const auto& request = Peer(first).GetRequests().back();
    EXPECT_EQ(chassis::il::wire::ReadRequestStatsNotificationRequest(request).bllAsyncNotifierIntervalMsec, 1000u);
    EXPECT_TRUE(request.get_header().get_discard_eligible());
    // A port that is offline when the subscription is processed is not watched, so coming online
    // later does not register it by itself.
    EXPECT_EQ(offline.CountPropertyChangeDelegates(core::CPort::PROP_ONLINE), 0u);

    // every covered port has its result, shown as the port's result; the offline one too
    std::vector<framework::StcHandle> results;
    for (core::CPort* port : {&first, &offline, &third}) {
        ASSERT_NE(ResultsOf(*port), nullptr) << port->GetName();
        EXPECT_EQ(port->GetObject(CArpNdResults::CLASS_ID, kResultChild), ResultsOf(*port));
        results.push_back(ResultsOf(*port)->GetObjectHandle());
    }
    // The shown results are compared in ascending handle order, which need not be the order of the
    // ports.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(Module().GetShownResults(subscription), results);
}

TEST_F(LearningResultsHandlerTest, ProcessingAgainSendsNothingAndHooksTheOnlinePropertyOnce) {
    core::CPort& port = AddPort("P1");
    Subscribe({port.GetObjectHandle()});
    // Together with the two subscriptions this makes three passes over the same port, which must
    // still end with one request and one delegate.
    Handler().UpdateSubscription();
    Subscribe({Project().GetObjectHandle()});

    EXPECT_THAT(StatsRequests(port), ElementsAre(1u));
    EXPECT_EQ(port.CountPropertyChangeDelegates(core::CPort::PROP_ONLINE), 1u);
    port.SetOnline(false);
    // These lines are logged at debug level in spite of their "Error:" text. A second delegate on
    // the property would make the first line appear twice.
    EXPECT_THAT(Lines(framework::LOG_DEBUG), ElementsAre("Error: Learning Results online property modifier handler",
                                                         "Error: Sending Delete Stats Notifier"));
    EXPECT_THAT(DeleteRequests(port), ElementsAre(1u));
}

// The host calls the handler directly here: the same subscription handle twice, then withdrawals.
TEST_F(LearningResultsHandlerTest, EachSubscriptionCountsItsHandlesUntilWithdrawn) {
    core::CPort& port = AddPort("P1", false);
    const core::ResultSubscription subscription{kArpNdResultsOfPorts, {port.GetObjectHandle()}, 7};
    // Two subscribes under handle 7 count the port twice, but the handle itself is held once. The
    // first withdrawal takes one count off; the second finds nothing under 7, just as 99 is
    // unknown, and neither changes the count. So 2 - 1 = 1 is left, enough for the port to
    // register once it is online and processed again.
    Handler().HandleSubscribe(subscription, 7);
    Handler().HandleSubscribe(subscription, 7);
    Handler().HandleUnsubscribe(7);
    Handler().HandleUnsubscribe(7);
    Handler().HandleUnsubscribe(99);
    Handler().UpdateSubscription();
    // offline while processed: not followed, so coming online alone registers nothing
    port.SetOnline(true);
    EXPECT_THAT(StatsRequests(port), IsEmpty());

    // one count of the port is left
    Handler().UpdateSubscription();
    EXPECT_THAT(StatsRequests(port), ElementsAre(1u));
}

TEST_F(LearningResultsHandlerTest, OfflinePortDeletesItsNotifierAndComesBackWithTheNextId) {
    core::CPort& port = AddPort("P1");
    Subscribe({port.GetObjectHandle()});
    CArpNdResults* results = ResultsOf(port);
    // Taken after subscribing, so the number includes this port's own registration for
    // notifications. Going offline must give back exactly that one, and coming online must take it
    // again.
    const std::size_t registrations = core::CRpcManager::Instance().GetRegistrationCount();

    port.SetOnline(false);
    EXPECT_THAT(DeleteRequests(port), ElementsAre(1u));
    EXPECT_EQ(core::CRpcManager::Instance().GetRegistrationCount(), registrations - 1);

    port.SetOnline(true);
    // An id is not reused: the notifier deleted as 1 returns as 2.
    EXPECT_THAT(StatsRequests(port), ElementsAre(1u, 2u));
    // The results object outlives the offline spell, so whoever holds it keeps a valid pointer.
    EXPECT_EQ(ResultsOf(port), results);
    EXPECT_EQ(core::CRpcManager::Instance().GetRegistrationCount(), registrations);
}

TEST_F(LearningResultsHandlerTest, NotifierThatCannotBeDeletedKeepsThePortRegistered) {
    core::CPort& port = AddPort("P1");
    Subscribe({port.GetObjectHandle()});
    // The refusal must be in place before the port goes offline, since the delete is sent from
    // that property change.
    Peer(port).SetRefuse(true);
    port.SetOnline(false);
    // Accepting requests again before the port comes online means that a missing second request is
    // the handler's choice and not the peer's refusal.
    Peer(port).SetRefuse(false);
    port.SetOnline(true);

    EXPECT_THAT(Lines(framework::LOG_FATAL), ElementsAre("Error: Delete Stats Notifier Command message error"));
    // With the delete failed, the port still counts as registered under id 1, so no request with
    // id 2 follows.
    EXPECT_THAT(StatsRequests(port), ElementsAre(1u));
}

TEST_F(LearningResultsHandlerTest, RefusedRegistrationIsLoggedAndNotTriedAgain) {
    core::CPort& port = AddPort("P1");
    Peer(port).SetRefuse(true);
    Subscribe({port.GetObjectHandle()});
    Peer(port).SetRefuse(false);
    // Processes the port a second time, now with a willing peer; a retry would show up as a
    // recorded request.
    Subscribe({port.GetObjectHandle()});

    EXPECT_THAT(Lines(framework::LOG_ERROR), ElementsAre("Error: Could not send RequestArpCounters message"));
    EXPECT_THAT(StatsRequests(port), IsEmpty());
    // The results are there although the registration failed, so the port can be shown without
    // counters from its IL.
    EXPECT_NE(ResultsOf(port), nullptr);
}

TEST_F(LearningResultsHandlerTest, NotificationFillsTheSeventeenCounters) {
    core::CPort& port = AddPort("P1");
    const std::uint32_t subscription = Subscribe({port.GetObjectHandle()});
    // The counters that must arrive carry the values 1 to 17, each used once, so two swapped
    // fields cannot go unnoticed. The values 96 to 99 sit in fields that have no counterpart in
    // the results and must not turn up there.
    const ArpCounters arp{.txArpRequests = 2, .txArpReplies = 1, .rxArpRequests = 4, .rxArpGratuitousRequests = 5,
                          .rxArpReplies = 3, .rxArpHeaderErrors = 99};
    const NdCounters nd{.txNeighborSolicitations = 6, .txNeighborAdvertisements = 7, .rxNeighborSolicitations = 8,
                        .rxNeighborAdvertisements = 9, .txRouterSolicitations = 98, .rxRouterAdvertisements = 97,
                        .rxIpV6HopLimitErrors = 10, .rxIpV6PayloadLengthErrors = 11, .rxIcmpV6ChecksumErrors = 12,
                        .rxIcmpV6CodeErrors = 13, .rxIcmpV6LengthErrors = 14, .rxNDSourceAddressErrors = 96,
                        .rxNDDestAddressErrors = 15, .rxNDTargetAddressErrors = 16, .rxNDOptionErrors = 17};
    // the notifier id is not compared: the registration names the port
    NotifyCounters(port, 42, arp, nd);

    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"TxArpReplyCount", 1}, {"TxArpRequestCount", 2}, {"RxArpReplyCount", 3}, {"RxArpRequestCount", 4},
        {"RxGratuitousArpCount", 5}, {"TxNeighborSolicitationCount", 6}, {"TxNeighborAdvertisementCount", 7},
        {"RxNeighborSolicitationCount", 8}, {"RxNeighborAdvertisementCount", 9}, {"RxIpV6HopLimitErrorCount", 10},
        {"RxIpV6PayloadLengthErrorCount", 11}, {"RxIcmpV6ChecksumErrorCount", 12}, {"RxIcmpV6CodeErrorCount", 13},
        {"RxIcmpV6LengthErrorCount", 14}, {"RxNdDestAddrErrorCount", 15}, {"RxNdTargetAddrErrorCount", 16},
        {"RxNdOptionErrorCount", 17},
    };
    ASSERT_NE(ResultsOf(port), nullptr);
    for (const auto& [name, value] : expected) EXPECT_EQ(ResultsOf(port)->Get(name), std::to_string(value)) << name;
    // One change is reported for each counter, 17 in all, and the ignored fields add none.
    EXPECT_EQ(Module().GetResultChangeCount(subscription), expected.size());
}

TEST_F(LearningResultsHandlerTest, NotificationForAPortWithoutResultsCreatesThem) {
    core::CPort& port = AddPort("P1");
    Subscribe({port.GetObjectHandle()});
    ResultsOf(port)->MarkDelete();
    // Marking alone leaves the object in place until collection; after this the port really has no
    // results when the notification comes.
    framework::CSafePoint::Collect();

    NotifyCounters(port, 1, ArpCounters{.txArpRequests = 3}, NdCounters{});

    ASSERT_NE(ResultsOf(port), nullptr);
    EXPECT_EQ(ResultsOf(port)->GetTxArpRequestCount(), 3u);
    EXPECT_THAT(CallbackFailures(), IsEmpty());
}

// Another receiver of the same notification, called first, deletes the port.
struct PortRemover {
    core::CPort* port;
    // Matches the manager's delegate signature; the arguments are unused because the port is
    // already known.
    void OnNotification(std::uint16_t, wynrpc::Message*, void*) { port->MarkDelete(); }
};

TEST_F(LearningResultsHandlerTest, NotificationForAPortThatIsGoneIsSkipped) {
    core::CPort& port = AddPort("P1");
    PortRemover remover{&port};
    std::int32_t registration = 0;
    core::CRpcManager::Instance().RegisterForNotification(
        port, kStatsNotification,
        core::CRpcManager::ResponseDelegate(fastdelegate::MakeDelegate(&remover, &PortRemover::OnNotification)),
        nullptr, &registration);
    // Subscribing after the remover has registered puts the handler behind it in the delivery, so
    // the port is marked deleted by the time the handler runs.
    Subscribe({port.GetObjectHandle()});

    // The last use of the port reference: the remover marks the port for deletion during this
    // delivery, so only the log is checked afterwards.
    NotifyCounters(port, 1, ArpCounters{.txArpRequests = 3}, NdCounters{});

    EXPECT_THAT(CallbackFailures(), IsEmpty());
}

// What a handler throws stays in the pump: the next notification is still taken.
TEST_F(LearningResultsHandlerTest, UnreadableNotificationLeavesTheNextOneToCount) {
    core::CPort& port = AddPort("P1");
    Subscribe({port.GetObjectHandle()});
    // An empty message has none of the counters the handler reads, so reading it throws inside the
    // callback.
    Peer(port).Notify(kStatsNotification, wynrpc::Message{});
    Pump();
    NotifyCounters(port, 1, ArpCounters{.rxArpReplies = 7}, NdCounters{});

    // One logged failure for two notifications: the empty one failed, and the second was taken and
    // set the counter to 7.
    EXPECT_EQ(CallbackFailures().size(), 1u);
    EXPECT_EQ(ResultsOf(port)->GetRxArpReplyCount(), 7u);
}

}  // namespace
}  // namespace zel::arp::test
