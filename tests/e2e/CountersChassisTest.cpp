// The ARP/ND counters end to end: ArpNdResults subscribed as a user's results view subscribes them, the
// ports' ILs on the simulated chassis counting the frames they really send and receive while ARP/ND
// runs, the online property followed, and results cleared through the host's clear-results registry.
#include "e2e/ChassisFixture.h"

#include "model/CArpNdResults.h"

#include <core/CClearResultHandlerRegistry.h>
#include <core/CResultModule.h>
#include <framework/CCommand.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using Counters = std::map<std::string, std::uint32_t>;
using chassis::LearningCounters;

// Served counts requests by these exact names, so a name that no longer matched would read as zero
// requests.
const std::string kStatsRequest = "learning_1.RequestStatsNotification";
const std::string kDeleteStats = "learning_1.DeleteStatsNotifier";
const std::string kResetStats = "learning_1.ResetStats";
// The pair names the parent class and the result class below it. It stays the same whether a test
// subscribes a single port or the whole project.
constexpr core::ResultType kArpNdResultsOfPorts{core::CPort::CLASS_ID, arp::CArpNdResults::CLASS_ID};
// Past one notification interval.
constexpr int kNextNotificationMs = 1100;

// Each shown counter and the IL's count it shows.
const std::pair<const char*, std::uint32_t LearningCounters::*> kShownCounters[] = {
    {"TxArpReplyCount", &LearningCounters::txArpReplies},
    {"TxArpRequestCount", &LearningCounters::txArpRequests},
    {"RxArpReplyCount", &LearningCounters::rxArpReplies},
    {"RxArpRequestCount", &LearningCounters::rxArpRequests},
    {"RxGratuitousArpCount", &LearningCounters::rxArpGratuitousRequests},
    {"TxNeighborSolicitationCount", &LearningCounters::txNeighborSolicitations},
    {"TxNeighborAdvertisementCount", &LearningCounters::txNeighborAdvertisements},
    {"RxNeighborSolicitationCount", &LearningCounters::rxNeighborSolicitations},
    {"RxNeighborAdvertisementCount", &LearningCounters::rxNeighborAdvertisements},
    {"RxIpV6HopLimitErrorCount", &LearningCounters::rxIpV6HopLimitErrors},
    {"RxIpV6PayloadLengthErrorCount", &LearningCounters::rxIpV6PayloadLengthErrors},
    {"RxIcmpV6ChecksumErrorCount", &LearningCounters::rxIcmpV6ChecksumErrors},
    {"RxIcmpV6CodeErrorCount", &LearningCounters::rxIcmpV6CodeErrors},
    {"RxIcmpV6LengthErrorCount", &LearningCounters::rxIcmpV6LengthErrors},
    {"RxNdDestAddrErrorCount", &LearningCounters::rxNDDestAddressErrors},
    {"RxNdTargetAddrErrorCount", &LearningCounters::rxNDTargetAddressErrors},
    {"RxNdOptionErrorCount", &LearningCounters::rxNDOptionErrors},
};

// Adds subscriptions, a complete ARP/ND run and two views of the same counters: Shown reads what
// the user sees, CountedByTheIl what the chassis holds. Both are keyed by property name, so they
// can be compared as whole maps.
class CountersChassis : public ChassisFixture {
protected:
    // The result module is a singleton that outlives the test, so subscriptions are withdrawn
    // while the ports they refer to still exist.
    void TearDown() override {
        for (std::uint32_t subscription : m_subscriptions) core::CResultModule::Instance().Unsubscribe(subscription);
        ChassisFixture::TearDown();
    }

    // Takes a port or the project; subscribing the project covers the ports below it.
    void Subscribe(const framework::CScriptable& object) {
        m_subscriptions.push_back(
            core::CResultModule::Instance().Subscribe(kArpNdResultsOfPorts, {object.GetObjectHandle()}));
    }
    // ARP/ND on the port, as a script starts it and waits for its end.
    void RunArpNd(const core::CPort& port) {
        // Made directly and not with NewCommand, because it is deleted as soon as the run ends. A
        // command from NewCommand is also deleted in TearDown, which would then use a pointer to
        // an object already gone.
        auto* command = dynamic_cast<framework::CCommand*>(
            framework::CScriptableCreator::Create("ArpNdStartCommand", &Builder().Project()));
        // A fatal failure leaves only this helper; the calling test goes on.
        ASSERT_NE(command, nullptr);
        command->Set("HandleList", std::to_string(port.GetObjectHandle()));
        // WaitForArpToFinish is left at its default. The callers need the run to be over on
        // return, since they read the counters soon afterwards.
        command->Execute(false);
        command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
    }
    // Gives null until the port has a results object, which a subscription brings about; Shown
    // must therefore be called only after Subscribe.
    static arp::CArpNdResults* ResultsOf(const core::CPort& port) {
        return dynamic_cast<arp::CArpNdResults*>(port.GetObject(arp::CArpNdResults::CLASS_ID));
    }
    // Reads each counter through its property as text, so a wrong property name or a value that is
    // not a number shows up here.
    static Counters Shown(const core::CPort& port) {
        Counters shown;
        for (const auto& [name, count] : kShownCounters) shown[name] = std::stoul(ResultsOf(port)->Get(name));
        return shown;
    }
    // Follows the member pointers of the same table into the engine's live counters, which are
    // ahead of the shown ones until a notification arrives.
    Counters CountedByTheIl(const core::CPort& port) {
        Counters counted;
        for (const auto& [name, count] : kShownCounters) counted[name] = Engine(port).Counters().*count;
        return counted;
    }
    // Subscribes the port, runs ARP/ND on it and, past the next notification, what the port shows, which
    // must be what its IL counted.
    Counters CountersOfARun(core::CPort& port) {
        // The order matters: the apply gives the chassis the hosts, and the subscription must be
        // in place before time moves on, since the shown values come from its notifications.
        Apply();
        Subscribe(port);
        RunArpNd(port);
        Advance(kNextNotificationMs);
        const Counters shown = Shown(port);
        // Compares all 17 counters, so a frame counted under the wrong name fails here even if the
        // calling test looks at only a few of them.
        EXPECT_EQ(shown, CountedByTheIl(port));
        return shown;
    }
    // What the port sent: ARP and ND frames only.
    std::uint64_t FramesSent(const core::CPort& port) { return Endpoint(port).Port().FramesSent(); }

private:
    std::vector<std::uint32_t> m_subscriptions;
};

// Registering with the IL and having a results object are separate things: the offline port gets
// the object but sends no request.
TEST_F(CountersChassis, ProjectSubscriptionRegistersEachOnlinePortAndGivesEveryPortItsResults) {
    core::CPort& online = AddPort();
    core::CPort& offline = AddPort({.online = false});
    Subscribe(Builder().Project());

    EXPECT_EQ(Served(online, kStatsRequest), 1u);
    EXPECT_EQ(Served(offline, kStatsRequest), 0u);
    ASSERT_NE(ResultsOf(online), nullptr);
    ASSERT_NE(ResultsOf(offline), nullptr);
    // No time has passed and no ARP/ND has run, so this checks that the values agree from the
    // moment of subscribing.
    EXPECT_EQ(Shown(online), CountedByTheIl(online));
}

TEST_F(CountersChassis, CountersFollowTheFramesOfAnArpNdRun) {
    core::CPort& port = AddPort();
    AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    // This host sits on VLAN 7, so the expected counts also cover a tagged request and its reply.
    AddIpv4Host(port, {"10.0.1.2", "10.0.1.1", 7});
    AddIpv6Host(port, {"2001:db8::2", "2001:db8::1"});

    const Counters shown = CountersOfARun(port);
    // Two IPv4 hosts give two requests and two replies, the IPv6 host one solicitation and one
    // advertisement. Each gateway answers the first time, so there are no retries to add.
    EXPECT_EQ(shown.at("TxArpRequestCount"), 2u);
    EXPECT_EQ(shown.at("RxArpReplyCount"), 2u);
    EXPECT_EQ(shown.at("TxNeighborSolicitationCount"), 1u);
    EXPECT_EQ(shown.at("RxNeighborAdvertisementCount"), 1u);
    // The frame total is kept by the simulated port and not taken from the shown counters, so a
    // frame that was sent but not counted would break the sum.
    EXPECT_EQ(FramesSent(port), shown.at("TxArpRequestCount") + shown.at("TxArpReplyCount") +
                                    shown.at("TxNeighborSolicitationCount") +
                                    shown.at("TxNeighborAdvertisementCount"));
}

// Pairs one way of spoiling an advertisement with the counter that must report it.
struct FaultCase {
    const char* name;
    chassis::NdFault fault;
    // The error counter the faulty advertisement shows in.
    const char* counter;
};

// A new fault needs a row here and its counter in kShownCounters, because the test looks the
// counter up there by name and at() throws for a missing one.
const FaultCase kNdFaults[] = {
    {"HopLimit", chassis::NdFault::HopLimit, "RxIpV6HopLimitErrorCount"},
    {"Checksum", chassis::NdFault::Checksum, "RxIcmpV6ChecksumErrorCount"},
    {"Code", chassis::NdFault::Code, "RxIcmpV6CodeErrorCount"},
    {"Length", chassis::NdFault::Length, "RxIcmpV6LengthErrorCount"},
    {"PayloadLength", chassis::NdFault::PayloadLength, "RxIpV6PayloadLengthErrorCount"},
    {"DestAddress", chassis::NdFault::DestAddress, "RxNdDestAddrErrorCount"},
    {"TargetAddress", chassis::NdFault::TargetAddress, "RxNdTargetAddrErrorCount"},
    {"Option", chassis::NdFault::Option, "RxNdOptionErrorCount"},
};

class FaultyAdvertisement : public CountersChassis, public ::testing::WithParamInterface<FaultCase> {};

// Every solicitation the port sends is answered with the faulty advertisement, which counts as an error.
TEST_P(FaultyAdvertisement, CountsInItsErrorCounter) {
    core::CPort& port = AddPort();
    AddIpv6Host(port, {"2001:db8::2", "2001:db8::1"});
    // Changes the neighbour AddIpv6Host has already scripted, so the empty VLAN list and the
    // address must match that host's gateway. It has to be done before the run starts.
    Dut(port).Neighbour({}, common::CIpv6Address("2001:db8::1")).ndFault = GetParam().fault;

    const Counters shown = CountersOfARun(port);
    // Rules out an empty success: without any solicitation the next check would compare zero with
    // zero. The exact number is left open because an unresolved gateway is asked again.
    EXPECT_GE(shown.at("TxNeighborSolicitationCount"), 1u);
    // If the port asks four times, the error counter must read four and the counter of good
    // advertisements must stay at zero.
    EXPECT_EQ(shown.at(GetParam().counter), shown.at("TxNeighborSolicitationCount"));
    EXPECT_EQ(shown.at("RxNeighborAdvertisementCount"), 0u);
}

INSTANTIATE_TEST_SUITE_P(NdFaults, FaultyAdvertisement, ::testing::ValuesIn(kNdFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(CountersChassis, OfflinePortDeletesItsNotifierAndRegistersAgainWhenBack) {
    core::CPort& port = AddPort();
    Subscribe(port);
    // Kept to show later that going offline and back does not replace the object a results view
    // may be holding.
    arp::CArpNdResults* results = ResultsOf(port);

    port.SetOnline(false);
    EXPECT_EQ(Served(port, kDeleteStats), 1u);
    port.SetOnline(true);
    // The count runs from the start of the test: one request from Subscribe and one from coming
    // back online.
    EXPECT_EQ(Served(port, kStatsRequest), 2u);
    EXPECT_EQ(ResultsOf(port), results);
}

TEST_F(CountersChassis, ClearAllResetsEachOnlinePortAndTheCountersReadZeroAfterTheNextNotification) {
    core::CPort& port = AddPort();
    core::CPort& offline = AddPort({.online = false});
    AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    Apply();
    Subscribe(Builder().Project());
    RunArpNd(port);
    Advance(kNextNotificationMs);
    // The counter must be above zero before the clear, or reading zero afterwards would prove
    // nothing.
    ASSERT_EQ(Shown(port).at("TxArpRequestCount"), 1u);

    // The online port is named twice, by its own handle and through the project, yet the check
    // below allows only one reset request for it.
    core::CClearResultHandlerRegistry::Instance().ClearResults(
        {Builder().Project().GetObjectHandle(), port.GetObjectHandle(), offline.GetObjectHandle()});
    // Clearing does not touch the shown value. The old count of 1 stays until the next
    // notification brings the IL's reset counters.
    EXPECT_EQ(Shown(port).at("TxArpRequestCount"), 1u);
    Advance(kNextNotificationMs);

    EXPECT_EQ(Served(port, kResetStats), 1u);
    // The offline port is in the list as well, but no reset request goes out for it.
    EXPECT_EQ(Served(offline, kResetStats), 0u);
    for (const auto& [name, count] : Shown(port)) EXPECT_EQ(count, 0u) << name;
}

}  // namespace
}  // namespace zel::e2e
