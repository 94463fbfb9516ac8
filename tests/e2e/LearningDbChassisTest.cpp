// The learning database against the simulated chassis: what an apply sets up on each port's chassis
// side, how later applies keep it current, and how the chassis' state notifications come back into the
// data model and to the learning jobs.
#include "e2e/ChassisFixture.h"
#include "e2e/LearningJob.h"

#include <core/CEthernetPhy.h>
#include <core/CRpcManager.h>
#include <core/CSerialPhy.h>
#include <core/CVlanIf.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace zel::e2e {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// These are the states the chassis reports in notifications, as the jobs receive them. The
// interfaces store the same outcomes on another scale, 0 and 2, so the two pairs must not be
// mixed.
constexpr std::uint32_t SUCCESSFUL = 5;
constexpr std::uint32_t FAILURE = 6;
// Gateway resolve and learning states written to interfaces.
constexpr std::uint8_t RESOLVED = 0;
constexpr std::uint8_t RESOLVE_FAILED = 2;

// Served counts a port's requests under these method names. The counts add up over the whole test,
// so a later check expects the total so far rather than the requests of the last apply.
const char* const SET_PARAMS = "learning_1.SetLearningParams";
const char* const CONFIG_INTERFACES = "learning_1.ConfigInterfaces";
const char* const REQUEST_NOTIFIER = "learning_1.RequestStateNotification";

std::vector<std::uint16_t> VlanIdsOf(const chassis::InterfaceStack& stack) {
    // The order of the tags in the stack is kept, and an untagged stack gives an empty list.
    std::vector<std::uint16_t> ids;
    for (const chassis::CVlanTag& tag : stack.vlans) ids.push_back(tag.vlanId);
    return ids;
}

common::CMacAddress MacOf(const ifSetup_1_bll::MacAddress_t& mac) {
    // The notification carries the address as a plain array. It is copied into the MAC class so
    // that it can be compared with the address scripted for the gateway.
    common::CMacAddress::Bytes_t bytes{};
    std::copy(std::begin(mac.address), std::end(mac.address), bytes.begin());
    return common::CMacAddress(bytes);
}

using LearningDbSetup = ChassisFixture;

TEST_F(LearningDbSetup, OnlyOnlinePortsOfTheLearningPhyAreSetUpOnTheChassis) {
    struct Case {
        const char* name;
        bool online;
        framework::ClassId phy;
        bool recorded;
    };
    // The second and third cases each differ from the first in one condition, so a port without a
    // record can be put down to that condition alone.
    const Case cases[] = {
        {"online learning phy", true, core::CEthernetPhy::CLASS_ID, true},
        {"offline", false, core::CEthernetPhy::CLASS_ID, false},
        {"other phy", true, core::CSerialPhy::CLASS_ID, false},
    };
    std::vector<core::CPort*> ports;
    for (const Case& one : cases) {
        testsupport::ProjectBuilder::PortOptions options;
        options.online = one.online;
        options.phyClass = one.phy;
        ports.push_back(&AddPort(options));
        // Every port gets a host, including those that should be left out. The absence of
        // interface requests there is then due to the port and not to a lack of interfaces.
        AddIpv4Host(*ports.back(), {"10.0.0.2", "10.0.0.1"});
    }
    Config().SetRetryCount(4);
    Config().SetTimeOut(750);
    Config().SetLearningRate(250);
    Config().SetMaxBurst(8);
    Apply();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const core::CPort& port = *ports[i];
        const std::size_t expected = cases[i].recorded ? 1 : 0;
        EXPECT_EQ(Db().HasPort(port.GetObjectHandle()), cases[i].recorded);
        EXPECT_EQ(Served(port, SET_PARAMS), expected);
        EXPECT_EQ(Served(port, CONFIG_INTERFACES), expected);
        EXPECT_EQ(Engine(port).StateNotifierIds().size(), expected);
        EXPECT_EQ(ChassisIlHandles(port).size(), expected);
        // The other ports were sent no parameters, so there is nothing to compare for them.
        if (!cases[i].recorded) continue;
        const chassis::LearningConfig& params = Engine(port).LearningParams();
        EXPECT_EQ(params.arp.retryCount, 4);
        EXPECT_EQ(params.arp.retryTimeoutMsec, 750u);
        EXPECT_EQ(params.arp.ratePps, 250u);
        EXPECT_EQ(params.arp.maxBurst, 8u);
        // One configuration object feeds both protocols: the 4 retries, 750 ms and 250 a second
        // set above must show up for neighbour discovery as well as for ARP.
        EXPECT_EQ(params.nd.nsRetryCount, 4);
        EXPECT_EQ(params.nd.nsRetryTimeoutMsec, 750u);
        EXPECT_EQ(params.nd.ratePps, 250u);
    }
}

// Each change of the configuration object sends the learning parameters once more; an apply without
// one sends none.
TEST_F(LearningDbSetup, LearningParametersAreSentAgainOnlyWhenTheConfigurationChanged) {
    using Params = chassis::LearningConfig;
    struct Change {
        const char* name;
        std::function<void(arp::CArpNdConfig&)> make;
        std::function<bool(const Params&)> holds;
    };
    // The changes are made one after another on the same object and are not undone, so each check
    // looks just at the values its own change touches, in both the ARP and the ND part where both
    // have them.
    const Change changes[] = {
        {"retry count", [](arp::CArpNdConfig& c) { c.SetRetryCount(7); },
         [](const Params& p) { return p.arp.retryCount == 7 && p.nd.rsRetryCount == 7; }},
        {"time-out", [](arp::CArpNdConfig& c) { c.SetTimeOut(300); },
         [](const Params& p) { return p.arp.retryTimeoutMsec == 300 && p.nd.nsRetryTimeoutMsec == 300; }},
        {"gratuitous requests off", [](arp::CArpNdConfig& c) { c.SetProcessGratuitousArpRequests(false); },
         [](const Params& p) { return !p.arp.allowGratuitousRequests; }},
        {"unsolicited replies off", [](arp::CArpNdConfig& c) { c.SetProcessUnsolicitedArpReplies(false); },
         [](const Params& p) { return !p.arp.allowUnsolicitedReplies && !p.nd.allowUnsolicitedReplies; }},
        {"cyclic addresses off", [](arp::CArpNdConfig& c) { c.SetEnableCyclicArp(false); },
         [](const Params& p) { return !p.arp.cyclicAddressExpansion && !p.nd.cyclicAddressExpansion; }},
        {"unique MAC pattern", [](arp::CArpNdConfig& c) { c.SetEnableUniqueMacPattern(0x2a2a); },
         [](const Params& p) { return p.arp.uniqueMacPattern == 0x2a2a && p.nd.uniqueMacPattern == 0x2a2a; }},
    };
    core::CPort& port = AddPort();
    Apply();
    // The port has no hosts, yet the first apply sends its parameters: they belong to the port and
    // do not wait for an interface.
    ASSERT_EQ(Served(port, SET_PARAMS), 1u);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // The idle apply comes first in each round, which also shows that the previous change was
        // not left pending. In the first round the count goes 1, 1, 2, and each further round adds
        // one.
        const std::size_t before = Served(port, SET_PARAMS);
        Apply();
        EXPECT_EQ(Served(port, SET_PARAMS), before);
        change.make(Config());
        Apply();
        EXPECT_EQ(Served(port, SET_PARAMS), before + 1);
        EXPECT_TRUE(change.holds(Engine(port).LearningParams()));
    }
}

// The IL handle the plug-in holds for each capable interface is the one the chassis configured it
// under, with the interface's own stack.
TEST_F(LearningDbSetup, InterfacesAreConfiguredWithTheIlHandlesTheChassisGave) {
    core::CPort& port = AddPort();
    const auto untagged = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const auto tagged = AddIpv4Host(port, {"10.0.1.2", "10.0.1.1", 100});
    const auto ipv6 = AddIpv6Host(port, {"2001:db8::2", "2001:db8::1", 200});
    Apply();

    const PortItems items = Interfaces(port);
    // The plug-in's interface handles are expected in the order the hosts were added, whereas its
    // IL handles only have to be the same set as the chassis holds.
    EXPECT_THAT(items.handles, ElementsAre(untagged.ip->GetObjectHandle(), tagged.ip->GetObjectHandle(),
                                           ipv6.ip->GetObjectHandle()));
    EXPECT_THAT(items.ilHandles, UnorderedElementsAreArray(ChassisIlHandles(port)));
    struct Expected {
        const core::CNetworkInterface* ip;
        common::CMacAddress mac;
        chassis::AnyIpAddress address;
        std::vector<std::uint16_t> vlans;
    };
    const Expected expected[] = {
        {untagged.ip, untagged.mac, untagged.ip->GetAddress(), {}},
        {tagged.ip, tagged.mac, tagged.ip->GetAddress(), {100}},
        {ipv6.ip, ipv6.mac, ipv6.ip->GetAddress(), {200}},
    };
    for (const Expected& one : expected) {
        SCOPED_TRACE(one.ip->GetObjectHandle());
        // Zero stands for no handle, so it has to be ruled out before the stack is looked up under
        // it.
        const std::uint32_t ilHandle = IlHandleOf(port, *one.ip);
        ASSERT_NE(ilHandle, 0u);
        const chassis::InterfaceStack& stack = Engine(port).Interfaces().Get(ilHandle);
        EXPECT_EQ(stack.mac, one.mac);
        EXPECT_EQ(stack.address, one.address);
        EXPECT_EQ(VlanIdsOf(stack), one.vlans);
    }
}

TEST_F(LearningDbSetup, ChangedRemovedAndAddedDevicesReachTheChassis) {
    core::CPort& port = AddPort();
    const auto first = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const auto second = AddIpv4Host(port, {"10.0.1.2", "10.0.1.1", 100});
    Apply();
    // Both handles are noted before any change, so that the later checks can tell an update in
    // place from a deletion followed by a new configuration.
    const std::uint32_t firstIl = IlHandleOf(port, *first.ip);
    const std::uint32_t secondIl = IlHandleOf(port, *second.ip);

    // A new address is updated in place, under the same IL handle.
    first.ip->SetAddress(common::CIpAddress("10.0.0.22"));
    Apply();
    EXPECT_EQ(IlHandleOf(port, *first.ip), firstIl);
    EXPECT_EQ(Engine(port).Interfaces().Get(firstIl).address, chassis::AnyIpAddress(common::CIpAddress("10.0.0.22")));

    // So is a new VLAN.
    auto* vlan = dynamic_cast<core::CVlanIf*>(second.ip->GetStackedOnInterface());
    // The second host is tagged, so its IP interface sits directly on a VLAN interface. The cast
    // fails if the stack is built in another way.
    ASSERT_NE(vlan, nullptr);
    // The property is set by its identifier, so the value is given explicitly as a 16-bit number
    // instead of a plain int.
    vlan->Set(core::CVlanIf::PROP_VLAN_ID, std::uint16_t{300});
    Apply();
    EXPECT_EQ(IlHandleOf(port, *second.ip), secondIl);
    EXPECT_THAT(VlanIdsOf(Engine(port).Interfaces().Get(secondIl)), ElementsAre(300));

    // A removed device's interface is deleted on the chassis.
    second.device->MarkDelete(true, true);
    Apply();
    // The deletion has to show on both sides: in the chassis' list and in the plug-in's own, which
    // would otherwise keep a handle the chassis no longer knows.
    EXPECT_THAT(ChassisIlHandles(port), ElementsAre(firstIl));
    EXPECT_THAT(Interfaces(port).ilHandles, ElementsAre(firstIl));

    // An added one is configured under a new handle.
    const auto third = AddIpv6Host(port, {"2001:db8::2", "2001:db8::1"});
    Apply();
    const std::uint32_t thirdIl = IlHandleOf(port, *third.ip);
    EXPECT_NE(thirdIl, 0u);
    // The first interface must still be there, under the handle it has had since the first apply,
    // next to the new one.
    EXPECT_THAT(ChassisIlHandles(port), ElementsAre(firstIl, thirdIl));
    EXPECT_EQ(Engine(port).Interfaces().Get(thirdIl).mac, third.mac);
}

TEST_F(LearningDbSetup, EachPortHasOnePortWideStateNotifierOnTheChassis) {
    core::CPort& first = AddPort();
    core::CPort& second = AddPort();
    AddIpv4Host(first, {"10.0.0.2", "10.0.0.1"});
    AddIpv4Host(second, {"10.0.1.2", "10.0.1.1"});
    Apply();
    // The second apply is the point of the test: it repeats the request, and the port must still
    // end up with one notifier rather than two.
    Apply();
    for (const core::CPort* port : {&first, &second}) {
        SCOPED_TRACE(port->GetObjectHandle());
        const auto notifiers = Handler().GetPortNotifiers(port->GetObjectHandle());
        // The size is asserted because front() on an empty list is undefined.
        ASSERT_EQ(notifiers.size(), 1u);
        EXPECT_TRUE(Handler().IsNotifierCommitted(notifiers.front()));
        // Requested again at the second apply, under the same id.
        EXPECT_EQ(Served(*port, REQUEST_NOTIFIER), 2u);
        EXPECT_THAT(Engine(*port).StateNotifierIds(), ElementsAre(notifiers.front()));
    }
}

// Going offline tears the record down at once and sends nothing; the chassis keeps what it was given.
// Back online, the next apply sets the port up anew.
TEST_F(LearningDbSetup, APortGoingOfflineLosesItsRecordAndComesBackAtTheNextApply) {
    core::CPort& port = AddPort();
    const auto host = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    Apply();
    const std::uint32_t handle = port.GetObjectHandle();
    // The chassis' handles are noted while the port is online, to show afterwards that losing the
    // record did not remove them there.
    const std::vector<std::uint32_t> configured = ChassisIlHandles(port);

    port.SetOnline(false);
    EXPECT_FALSE(Db().HasPort(handle));
    EXPECT_FALSE(Handler().HasPortRegistration(handle));
    EXPECT_THAT(Handler().GetPortNotifiers(handle), IsEmpty());
    EXPECT_EQ(Served(port, "learning_1.DeleteInterfaces"), 0u);
    EXPECT_EQ(Served(port, "learning_1.DeleteStateNotifier"), 0u);
    EXPECT_EQ(ChassisIlHandles(port), configured);
    // The chassis' notifications of the port reach no record.
    Advance(3000);
    // An apply while the port is offline must neither recreate the record nor send anything, so
    // the parameter count stays at the 1 of the first apply.
    Apply();
    EXPECT_FALSE(Db().HasPort(handle));
    EXPECT_EQ(Served(port, SET_PARAMS), 1u);

    port.SetOnline(true);
    Apply();
    EXPECT_TRUE(Db().HasPort(handle));
    // The totals of 2 are the first setup plus the one after the return: the port gets its
    // parameters and interfaces again although neither has changed.
    EXPECT_EQ(Served(port, SET_PARAMS), 2u);
    EXPECT_EQ(Served(port, CONFIG_INTERFACES), 2u);
    const std::uint32_t ilHandle = IlHandleOf(port, *host.ip);
    EXPECT_NE(ilHandle, 0u);
    // The check is for containing the handle and not for an exact list, since the chassis was
    // never told to delete what it had before the port went offline.
    EXPECT_THAT(ChassisIlHandles(port), ::testing::Contains(ilHandle));
    ASSERT_EQ(Handler().GetPortNotifiers(handle).size(), 1u);
    EXPECT_TRUE(Handler().IsNotifierCommitted(Handler().GetPortNotifiers(handle).front()));
}

// An apply with nothing to do leaves the answer to the port-wide notifier's request for the next pump;
// a port that goes offline before it comes must not be called back through its freed record.
TEST_F(LearningDbSetup, APortGoingOfflineRightAfterAnApplyIsNotCalledBackLater) {
    core::CPort& port = AddPort();
    AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    Apply();
    Apply();
    port.SetOnline(false);
    // This gives a late answer time to arrive. Afterwards the record must still be absent and no
    // request may be left outstanding.
    Advance(100);
    EXPECT_FALSE(Db().HasPort(port.GetObjectHandle()));
    EXPECT_EQ(core::CRpcManager::Instance().GetOutstandingCount(), 0u);
}

using LearningDbNotifications = ChassisFixture;

// Two jobs on one port: the chassis resolves against its device under test (one gateway and one
// destination answering, one of each silent), the record writes the outcomes into the interfaces and
// stream blocks and hands each job the entries of its own items only.
TEST_F(LearningDbNotifications, StatesReachTheDataModelAndEachJobGetsItsOwnSlice) {
    core::CPort& port = AddPort();
    const auto answering = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1", 100});
    const auto answeringV6 = AddIpv6Host(port, {"2001:db8::2", "2001:db8::1"});
    const auto silent = AddIpv4Host(port, {"10.0.1.2", "10.0.1.1", 0, false});
    ScriptNeighbour(port, "10.0.2.1");
    ScriptNeighbour(port, "10.0.3.1", 0, false);
    l2l3::CStreamBlock& resolved = AddStreamBlock(port, "10.0.2.2", {"10.0.2.1"});
    l2l3::CStreamBlock& unresolved = AddStreamBlock(port, "10.0.3.2", {"10.0.3.1"});
    // A silent item is sent once and retried once with 500 ms to wait each time, so it fails well
    // within the 5000 ms below. The values are set before the apply because that is when they
    // reach the chassis.
    Config().SetRetryCount(1);
    Config().SetTimeOut(500);
    Apply();

    LearningJob first;
    LearningJob second;
    // The first job gets the items that will be answered and the second the silent ones, so an
    // entry handed to the wrong job would also carry the wrong outcome.
    ASSERT_NE(first.Start(port, {answering.ip, answeringV6.ip}, {&resolved}), 0u);
    ASSERT_NE(second.Start(port, {silent.ip}, {&unresolved}), 0u);
    Advance(5000);
    ASSERT_TRUE(first.IsCommitted());
    ASSERT_TRUE(second.IsCommitted());

    EXPECT_EQ(answering.ip->GetGatewayMac(), answering.gatewayMac);
    EXPECT_EQ(answering.ip->GetGatewayMacResolveState(), RESOLVED);
    EXPECT_EQ(answering.ip->GetGatewayLearningState(), RESOLVED);
    EXPECT_EQ(answeringV6.ip->GetGatewayMac(), answeringV6.gatewayMac);
    EXPECT_EQ(answeringV6.ip->GetGatewayMacResolveState(), RESOLVED);
    // A failed resolve leaves the gateway MAC at its default value, so the state is what tells
    // failure from success.
    EXPECT_EQ(silent.ip->GetGatewayMac(), common::CMacAddress());
    EXPECT_EQ(silent.ip->GetGatewayMacResolveState(), RESOLVE_FAILED);
    EXPECT_EQ(silent.ip->GetGatewayLearningState(), RESOLVE_FAILED);
    EXPECT_TRUE(resolved.GetIsArpResolved());
    EXPECT_FALSE(resolved.GetArpAlarm());
    EXPECT_FALSE(unresolved.GetIsArpResolved());
    EXPECT_TRUE(unresolved.GetArpAlarm());

    const std::set<std::uint32_t> firstIl{IlHandleOf(port, *answering.ip), IlHandleOf(port, *answeringV6.ip)};
    const std::uint32_t secondIl = IlHandleOf(port, *silent.ip);
    // The checks below hold trivially for an empty list, so each job must first be shown to have
    // received something.
    ASSERT_FALSE(first.Slices().empty());
    ASSERT_FALSE(second.Slices().empty());
    for (std::uint32_t ilHandle : first.NotifiedIlHandles()) EXPECT_EQ(firstIl.count(ilHandle), 1u) << ilHandle;
    EXPECT_THAT(first.NotifiedStreamIndexes(), Each(resolved.GetStreamIndex()));
    EXPECT_THAT(second.NotifiedIlHandles(), Each(secondIl));
    EXPECT_THAT(second.NotifiedStreamIndexes(), Each(unresolved.GetStreamIndex()));

    // The last word on each item is its outcome, with the learned MAC for a success.
    struct Outcome {
        const char* name;
        const LearningJob* job;
        bool streamBlock;
        std::uint32_t id;
        std::uint32_t state;
        common::CMacAddress mac;
    };
    const Outcome outcomes[] = {
        {"IPv4 gateway", &first, false, IlHandleOf(port, *answering.ip), SUCCESSFUL, answering.gatewayMac},
        {"IPv6 gateway", &first, false, IlHandleOf(port, *answeringV6.ip), SUCCESSFUL, answeringV6.gatewayMac},
        {"silent gateway", &second, false, secondIl, FAILURE, common::CMacAddress()},
        {"resolved block", &first, true, resolved.GetStreamIndex(), SUCCESSFUL, {}},
        {"unresolved block", &second, true, unresolved.GetStreamIndex(), FAILURE, {}},
    };
    for (const Outcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        // Each match overwrites the one before, so after all slices, in the order they came, this
        // holds the item's final state. It stays empty if the item was never reported.
        std::optional<std::pair<std::uint32_t, common::CMacAddress>> last;
        for (const LearningJob::Slice& slice : outcome.job->Slices()) {
            // A slice keeps ids, states and MACs in parallel lists, one group for interfaces and
            // one for stream blocks. All three must come from the same group for the index to fit.
            const auto& ids = outcome.streamBlock ? slice.streamIndexes : slice.ilHandles;
            const auto& states = outcome.streamBlock ? slice.streamStates : slice.interfaceStates;
            const auto& macs = outcome.streamBlock ? slice.streamMacs : slice.interfaceMacs;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == outcome.id) last = std::make_pair(states[i], MacOf(macs[i]));
        }
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->first, outcome.state);
        // The MAC is compared for interfaces alone; the empty one in the stream-block rows is just
        // a filler.
        if (!outcome.streamBlock) {
            EXPECT_EQ(last->second, outcome.mac);
        }
    }

    // One request per answering item; the silent ones are sent once and retried once.
    const chassis::LearningCounters& counters = Engine(port).Counters();
    // The answering IPv4 gateway and the resolved block's gateway take one request each. The
    // silent gateway and the unresolved block's take two each, which makes 6 requests and 2
    // replies. The IPv6 gateway is counted apart, as one solicitation and one advertisement.
    EXPECT_EQ(counters.txArpRequests, 2u + 2u * 2u);
    EXPECT_EQ(counters.rxArpReplies, 2u);
    EXPECT_EQ(counters.txNeighborSolicitations, 1u);
    EXPECT_EQ(counters.rxNeighborAdvertisements, 1u);
}

}  // namespace
}  // namespace zel::e2e
