/*
 * Exercises how an apply turns project changes into requests to each port's IL, and what the
 * learning database and the event handler hold afterwards. A test builds ports, devices and
 * interface stacks through Builder(), runs Apply(), then reads a port's requests with
 * NewRequests() and their bodies with LastRequest(). NewRequests() returns what came since its
 * previous call, so a bare call discards setup traffic before the step under test. Interfaces()
 * shows the database side, where configured interfaces are listed with the IL handles from the
 * configuration reply. The last tests make requests fail through an injector shared by the whole
 * process.
 */
#include "LearningApplyFixture.h"

#include <core/CEthIIIf.h>
#include <core/CEthernetPhy.h>
#include <core/CSerialPhy.h>
#include <core/CVlanIf.h>
#include <framework/CScriptableCreator.h>

#include <gmock/gmock.h>

#include <functional>
#include <sstream>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using framework::LOG_ERROR;
using framework::LOG_WARN;

const common::CMacAddress kMac("02:10:92:00:00:02");

using RecordSetup = LearningApplyFixture;

// Eligibility takes both conditions: the port is online and its active phy is a CEthernetPhy. The
// second and third cases each break one of them, so neither check can stand in for the other.
TEST_F(RecordSetup, OnlyOnlinePortsOfTheLearningPhyGetARecord) {
    struct Case {
        const char* name;
        bool online;
        framework::ClassId phy;
        bool recorded;
    };
    const Case cases[] = {
        {"online learning phy", true, core::CEthernetPhy::CLASS_ID, true},
        {"offline", false, core::CEthernetPhy::CLASS_ID, false},
        {"other phy", true, core::CSerialPhy::CLASS_ID, false},
    };
    // Ports are collected in case order, so ports[i] belongs to cases[i] in the checking loop
    // below.
    std::vector<core::CPort*> ports;
    for (const Case& one : cases) {
        testsupport::ProjectBuilder::PortOptions options;
        options.online = one.online;
        options.phyClass = one.phy;
        ports.push_back(&AddPort(options));
    }
    // One apply covers all three ports, which also shows that an ineligible port does not stop the
    // eligible one beside it from getting its record.
    Apply();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(Db().HasPort(ports[i]->GetObjectHandle()), cases[i].recorded);
        // An ineligible port must see no traffic at all. An eligible one without interfaces gets
        // its parameters and a notifier request, but no empty ConfigInterfaces.
        if (cases[i].recorded)
            EXPECT_THAT(NewRequests(*ports[i]),
                        ElementsAre("learning_1.SetLearningParams", "learning_1.RequestStateNotification"));
        else
            EXPECT_THAT(NewRequests(*ports[i]), IsEmpty());
    }
}

// The order is a dependency: the notifier request names interfaces by IL handle, and those handles
// exist only once the reply to ConfigInterfaces has been committed to the record.
TEST_F(RecordSetup, InterfacesAreConfiguredAndTheirIlHandlesCommittedBeforeTheNotifierIsRequested) {
    core::CPort& port = AddPort();
    core::CEmulatedDevice& device = Builder().AddDevice(port);
    core::CIpv4If& ipv4 = Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"),
                                                 common::CIpAddress("10.0.0.1"), kMac);
    core::CIpv6If& ipv6 = Builder().AddIpv6Stack(device, common::CIpv6Address("2001:db8::2"),
                                                 common::CIpv6Address("2001:db8::1"), kMac);
    l2l3::CStreamBlock& block = Builder().AddStreamBlock(port);
    Apply();

    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.SetLearningParams", "learning_1.ConfigInterfaces",
                                               "learning_1.RequestStateNotification"));
    // Both stacks travel in a single request, one entry for the IPv4 interface and one for the
    // IPv6 interface.
    EXPECT_EQ(wire::ReadConfigInterfacesRequest(LastRequest(port, "learning_1.ConfigInterfaces")).size(), 2u);
    const PortItems items = Interfaces(port);
    EXPECT_THAT(items.interfaces, ElementsAre(ipv4.GetObjectHandle(), ipv6.GetObjectHandle()));
    // The test peer numbers interfaces from 1001 in the order they are configured, so the two
    // lists pair up by position: IPv4 with 1001 and IPv6 with 1002.
    EXPECT_THAT(items.ilHandles, ElementsAre(1001u, 1002u));
    const wire::StateNotifierRequest notifier =
        wire::ReadRequestStateNotificationRequest(LastRequest(port, "learning_1.RequestStateNotification"));
    EXPECT_THAT(notifier.ifHandleList, ElementsAre(1001u, 1002u));
    // Stream blocks need no configuration step of their own: the notifier request names them by
    // object handle, not by an IL handle.
    EXPECT_THAT(notifier.streamBlockIndexList, ElementsAre(block.GetObjectHandle()));
    const auto notifiers = Handler().GetPortNotifiers(port.GetObjectHandle());
    // A fatal check, because front() on an empty vector below would be undefined behaviour.
    ASSERT_EQ(notifiers.size(), 1u);
    // The id sent to the IL has to be the one the handler registered, since that id is what ties
    // the two sides together.
    EXPECT_EQ(notifier.bllAsyncNotifierId, notifiers.front());
    EXPECT_TRUE(Handler().IsNotifierCommitted(notifiers.front()));
}

using Updates = LearningApplyFixture;

// The parameters are remembered per record once sent. The notifier request is different: it goes
// out on each of the three applies, changed configuration or not.
TEST_F(Updates, LearningParametersAreSentAgainOnlyWhenTheConfigurationChanged) {
    core::CPort& port = AddPort();
    Apply();
    NewRequests(port);
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.RequestStateNotification"));
    // Derived from the current rate, so the new value is sure to differ whatever the configuration
    // started with.
    const std::uint32_t rate = Config().GetLearningRate() + 1;
    Config().SetLearningRate(rate);
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.SetLearningParams", "learning_1.RequestStateNotification"));
    EXPECT_EQ(wire::ReadSetLearningParamsRequest(LastRequest(port, "learning_1.SetLearningParams")).arp.ratePps, rate);
}

// Follows one port through update, delete and add. The handles tell the story: 1001 and 1002 are
// configured, 1001 is updated in place, 1002 is deleted, and the new interface gets 1003 because
// the peer does not reuse a freed number.
TEST_F(Updates, AddedChangedAndRemovedInterfacesReachTheIl) {
    core::CPort& port = AddPort();
    core::CEmulatedDevice& first = Builder().AddDevice(port);
    core::CIpv4If& kept = Builder().AddIpv4Stack(first, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kMac);
    core::CEmulatedDevice& second = Builder().AddDevice(port);
    Builder().AddIpv4Stack(second, common::CIpAddress("10.0.1.2"), common::CIpAddress("10.0.1.1"), kMac);
    Apply();
    NewRequests(port);

    // A changed stack of an interface in address resolve state 0 is updated in place.
    kept.SetGateway(common::CIpAddress("10.0.0.254"));
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.UpdateInterfaces", "learning_1.RequestStateNotification"));
    EXPECT_THAT(wire::ReadUpdateInterfacesRequest(LastRequest(port, "learning_1.UpdateInterfaces")).ifHandleList,
                ElementsAre(1001u));

    // A deleted device's interfaces are deleted on the IL.
    second.MarkDelete(true, true);
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.DeleteInterfaces", "learning_1.RequestStateNotification"));
    EXPECT_THAT(wire::ReadDeleteInterfacesRequest(LastRequest(port, "learning_1.DeleteInterfaces")), ElementsAre(1002u));
    // Deleting 1002 must not disturb its neighbour: the surviving interface keeps the handle it
    // was given at first.
    EXPECT_THAT(Interfaces(port).ilHandles, ElementsAre(1001u));

    // A new device is configured.
    core::CEmulatedDevice& third = Builder().AddDevice(port);
    core::CIpv6If& added = Builder().AddIpv6Stack(third, common::CIpv6Address("2001:db8::2"),
                                                  common::CIpv6Address("2001:db8::1"), kMac);
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.ConfigInterfaces", "learning_1.RequestStateNotification"));
    // The new interface is appended after the surviving one, and the IL handle list keeps the same
    // order, so position still pairs interface with handle.
    EXPECT_THAT(Interfaces(port).interfaces, ElementsAre(kept.GetObjectHandle(), added.GetObjectHandle()));
    EXPECT_THAT(Interfaces(port).ilHandles, ElementsAre(1001u, 1003u));
}

// The steps share two ports and one interface, and each starts from the state the previous one
// left, so their order matters. A "nothing changed" step after a change proves that the change was
// consumed and is not sent twice.
TEST_F(Updates, EachApplySendsWhatChangedSinceTheLastOneAndNothingMore) {
    core::CPort& from = AddPort();
    core::CPort& to = AddPort();
    core::CEmulatedDevice& device = Builder().AddDevice(from);
    core::CIpv4If& ipv4 = Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kMac);
    Apply();
    NewRequests(from);
    NewRequests(to);
    // An apply without work is not silent: it still renews the notifier, so this is the minimum
    // each port sees.
    const std::vector<std::string> nothing = {"learning_1.RequestStateNotification"};
    struct Step {
        const char* name;
        // A std::function is needed because several of the changes capture the test's local
        // objects; a plain function pointer could not hold them.
        std::function<void()> change;
        std::vector<std::string> onFrom, onTo;
    };
    // A move is a delete on the port left and a configuration on the port entered. The IL handle
    // belongs to the old port's IL, so an update could not carry the interface across.
    const Step steps[] = {
        {"nothing changed", [] {}, nothing, nothing},
        {"the device moved to the other port", [&] { device.SetPort(to); },
         {"learning_1.DeleteInterfaces", "learning_1.RequestStateNotification"},
         {"learning_1.ConfigInterfaces", "learning_1.RequestStateNotification"}},
        {"nothing changed since the move", [] {}, nothing, nothing},
        {"the interface marked modified", [&] { ipv4.SetObjectState(framework::CScriptable::STATE_MODIFIED); },
         nothing, {"learning_1.UpdateInterfaces", "learning_1.RequestStateNotification"}},
        {"nothing changed since the update", [] {}, nothing, nothing},
        {"a change set back to unchanged", [&] {
             // The object state decides, not the values. Here the gateway MAC really differs but
             // the state is put back to clean, so nothing goes out, while the earlier step sent an
             // update though no value had changed.
             ipv4.SetGatewayMac(common::CMacAddress("02:10:92:00:00:09"));
             ipv4.SetObjectState(framework::CScriptable::STATE_CLEAN);
         }, nothing, nothing},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        Apply();
        // Both ports are checked on each step, so a request sent to the wrong port fails the step
        // even when the right port also got its own.
        EXPECT_EQ(NewRequests(from), step.onFrom);
        EXPECT_EQ(NewRequests(to), step.onTo);
    }
    EXPECT_THAT(Interfaces(to).interfaces, ElementsAre(ipv4.GetObjectHandle()));
    EXPECT_THAT(Interfaces(from).interfaces, IsEmpty());
}

// A change anywhere in a stack reaches the IL as an update of the interface on top of it, and of no
// other interface.
TEST_F(Updates, AChangeInAnyLayerOfAStackUpdatesItsInterfaceOnly) {
    // The change receives the top IPv4 interface and walks down from there, because the builder
    // returns only the top of a stack.
    struct Case {
        const char* name;
        std::function<void(core::CIpv4If&)> change;
    };
    // With a VLAN id the stack is IPv4 on VLAN on Ethernet, so one GetStackedOnInterface() reaches
    // the VLAN layer and two reach the Ethernet layer.
    const Case cases[] = {
        {"IP layer", [](core::CIpv4If& ipv4) { ipv4.SetGateway(common::CIpAddress("10.0.0.254")); }},
        {"VLAN layer", [](core::CIpv4If& ipv4) {
             // The stack was built with VLAN 11, so 12 is a real change.
             ipv4.GetStackedOnInterface()->Set(core::CVlanIf::PROP_VLAN_ID, std::uint16_t{12});
         }},
        {"Ethernet layer", [](core::CIpv4If& ipv4) {
             ipv4.GetStackedOnInterface()->GetStackedOnInterface()->Set(core::CEthIIIf::PROP_SOURCE_MAC,
                                                                        common::CMacAddress("02:10:92:00:00:07"));
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // A new port for each case keeps the requests and handles of earlier cases out of this
        // one.
        core::CPort& port = AddPort();
        core::CIpv4If& changed = Builder().AddIpv4Stack(Builder().AddDevice(port), common::CIpAddress("10.0.0.2"),
                                                        common::CIpAddress("10.0.0.1"), kMac, 11);
        // An unchanged neighbour on the same port. If the scan marked more than the changed stack,
        // its handle would turn up in the update too.
        Builder().AddIpv4Stack(Builder().AddDevice(port), common::CIpAddress("10.0.0.3"),
                               common::CIpAddress("10.0.0.1"), kMac, 11);
        Apply();
        NewRequests(port);
        one.change(changed);
        Apply();
        EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.UpdateInterfaces", "learning_1.RequestStateNotification"));
        // The changed interface was built first, so its IL handle is at the front of the port's
        // list.
        EXPECT_THAT(wire::ReadUpdateInterfacesRequest(LastRequest(port, "learning_1.UpdateInterfaces")).ifHandleList,
                    ElementsAre(Interfaces(port).ilHandles.front()));
    }
}

// The device itself is already recorded, so looking for new devices alone would miss this
// interface. It must be configured without the first one being configured or updated again.
TEST_F(Updates, AnInterfaceAddedToAKnownDeviceIsConfigured) {
    core::CPort& port = AddPort();
    core::CEmulatedDevice& device = Builder().AddDevice(port);
    const core::CIpv4If& first = Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"),
                                                        common::CIpAddress("10.0.0.1"), kMac);
    Apply();
    NewRequests(port);
    const core::CIpv6If& added = Builder().AddIpv6Stack(device, common::CIpv6Address("2001:db8::2"),
                                                        common::CIpv6Address("2001:db8::1"), kMac);
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.ConfigInterfaces", "learning_1.RequestStateNotification"));
    EXPECT_THAT(Interfaces(port).interfaces, ElementsAre(first.GetObjectHandle(), added.GetObjectHandle()));
}

// Devices changed together are scanned one after another: each keeps its own interfaces, and each
// updated interface goes out with its own stack.
TEST_F(Updates, DevicesChangedTogetherKeepTheirOwnInterfacesAndSendTheirOwnStacks) {
    core::CPort& port = AddPort();
    core::CEmulatedDevice& first = Builder().AddDevice(port);
    core::CIpv4If& firstIpv4 = Builder().AddIpv4Stack(first, common::CIpAddress("10.0.0.2"),
                                                      common::CIpAddress("10.0.0.1"), kMac);
    const core::CIpv6If& firstIpv6 = Builder().AddIpv6Stack(first, common::CIpv6Address("2001:db8::2"),
                                                            common::CIpv6Address("2001:db8::1"), kMac);
    core::CEmulatedDevice& second = Builder().AddDevice(port);
    core::CIpv4If& secondIpv4 = Builder().AddIpv4Stack(second, common::CIpAddress("10.0.1.2"),
                                                       common::CIpAddress("10.0.1.1"), kMac);
    Apply();
    NewRequests(port);

    // One apply now has three pieces of work on two devices: an update for each IPv4 interface and
    // a configuration for the second device's new IPv6 interface.
    firstIpv4.SetGateway(common::CIpAddress("10.0.0.254"));
    secondIpv4.SetGateway(common::CIpAddress("10.0.1.254"));
    const core::CIpv6If& secondIpv6 = Builder().AddIpv6Stack(second, common::CIpv6Address("2001:db8:1::2"),
                                                             common::CIpv6Address("2001:db8:1::1"), kMac);
    Apply();
    // Changes of the same kind are gathered for the whole port, so two changed devices give one
    // update request, and it goes out before the configuration.
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.UpdateInterfaces", "learning_1.ConfigInterfaces",
                                               "learning_1.RequestStateNotification"));
    const wire::UpdateInterfacesRequest update =
        wire::ReadUpdateInterfacesRequest(LastRequest(port, "learning_1.UpdateInterfaces"));
    // The first apply gave 1001 and 1002 to the first device's IPv4 and IPv6 interfaces and 1003
    // to the second device's IPv4 interface. The unchanged 1002 is absent.
    EXPECT_THAT(update.ifHandleList, ElementsAre(1001u, 1003u));
    ASSERT_EQ(update.ifStackList.size(), 2u);
    for (const auto& stack : update.ifStackList) ASSERT_EQ(stack.ipv4.size(), 1u);
    EXPECT_EQ(update.ifStackList[0].ipv4.front().gateway, (wire::Ipv4Bytes{10, 0, 0, 254}));
    EXPECT_EQ(update.ifStackList[1].ipv4.front().gateway, (wire::Ipv4Bytes{10, 0, 1, 254}));
    const auto interfacesOf = [&](const core::CEmulatedDevice& device) {
        ILearningDb::InterfaceLists lists;
        Db().GetInterfacesOnDevice(port.GetObjectHandle(), device.GetObjectHandle(), lists);
        return lists.interfaces;
    };
    // Checks membership per device, whatever the order. An interface filed under the device
    // scanned before or after its own would break both expectations.
    EXPECT_THAT(interfacesOf(first), UnorderedElementsAre(firstIpv4.GetObjectHandle(), firstIpv6.GetObjectHandle()));
    EXPECT_THAT(interfacesOf(second), UnorderedElementsAre(secondIpv4.GetObjectHandle(), secondIpv6.GetObjectHandle()));
}

// The apply that deletes a device's interfaces leaves the other changes of the port to the next one,
// which sends them though nothing changed in between.
TEST_F(Updates, ChangesBesideADeletedDeviceGoOutAtTheNextApply) {
    core::CPort& port = AddPort();
    core::CEmulatedDevice& deleted = Builder().AddDevice(port);
    Builder().AddIpv4Stack(deleted, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kMac);
    core::CIpv4If& changed = Builder().AddIpv4Stack(Builder().AddDevice(port), common::CIpAddress("10.0.0.3"),
                                                    common::CIpAddress("10.0.0.1"), kMac);
    Apply();
    // Read before anything changes. The second stack was configured last, so its handle is at the
    // back.
    const std::uint32_t changedIlHandle = Interfaces(port).ilHandles.back();
    NewRequests(port);
    deleted.MarkDelete(true, true);
    changed.SetGateway(common::CIpAddress("10.0.0.254"));
    // Both the deletion and the gateway change are waiting here, yet only the deletion is sent.
    // The change must survive in the record or the object state until the next apply.
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.DeleteInterfaces", "learning_1.RequestStateNotification"));
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.UpdateInterfaces", "learning_1.RequestStateNotification"));
    EXPECT_THAT(wire::ReadUpdateInterfacesRequest(LastRequest(port, "learning_1.UpdateInterfaces")).ifHandleList,
                ElementsAre(changedIlHandle));
    // A third apply shows the postponed update was sent once and then dropped from the pending
    // work.
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.RequestStateNotification"));
    // Answers the notifier request that apply, with nothing to do, left outstanding.
    core::CRpcManager::Instance().Wait();
}

// An interface in address resolve state 4 is not updated in place as one in state 0 is. It is
// withdrawn and configured afresh, so it ends up with a new IL handle, 1002 in place of 1001.
TEST_F(Updates, AChangedInterfaceThatIsResolvingIsDeletedAndConfiguredAgain) {
    core::CPort& port = AddPort();
    core::CEmulatedDevice& device = Builder().AddDevice(port);
    core::CIpv4If& ipv4 = Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kMac);
    Apply();
    NewRequests(port);
    ipv4.SetAddrResolveState(4);
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.DeleteInterfaces", "learning_1.ConfigInterfaces",
                                               "learning_1.RequestStateNotification"));
    EXPECT_THAT(wire::ReadDeleteInterfacesRequest(LastRequest(port, "learning_1.DeleteInterfaces")), ElementsAre(1001u));
    EXPECT_THAT(Interfaces(port).ilHandles, ElementsAre(1002u));
}

// A stack whose layers loop cannot be described to the IL: its interface is left out, or deleted on the
// IL when it was configured, while the apply goes on with the rest; once the loop is undone the
// interface is configured again.
TEST_F(Updates, AnInterfaceWhoseStackLoopsIsLeftOutUntilTheLoopIsUndone) {
    // The first pass closes the loop before the interface was ever configured, the second after it
    // got an IL handle. Both must end in the same database state.
    for (const bool configuredFirst : {false, true}) {
        SCOPED_TRACE(configuredFirst ? "configured before the loop" : "new with the loop");
        core::CPort& port = AddPort();
        core::CEmulatedDevice& device = Builder().AddDevice(port);
        // A healthy interface on the same device, to show that the loop costs only the interface
        // it belongs to.
        const core::CIpv6If& beside = Builder().AddIpv6Stack(device, common::CIpv6Address("2001:db8::2"),
                                                             common::CIpv6Address("2001:db8::1"), kMac);
        core::CIpv4If& looped = Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"),
                                                       common::CIpAddress("10.0.0.1"), kMac, 11);
        // A further port, created after the one with the loop, proves that the apply carries on to
        // other ports.
        core::CPort& later = AddPort();
        const core::CIpv4If& other = Builder().AddIpv4Stack(Builder().AddDevice(later), common::CIpAddress("10.0.1.2"),
                                                            common::CIpAddress("10.0.1.1"), kMac);
        if (configuredFirst) Apply();
        // Two steps down from IPv4 over VLAN 11 is the Ethernet layer, the bottom of the stack.
        core::CNetworkInterface& bottom = *looped.GetStackedOnInterface()->GetStackedOnInterface();
        // Stacking the bottom on the top closes the ring IPv4, VLAN, Ethernet, IPv4. A walk down
        // the layers that did not watch for repeats would never end.
        bottom.StackOn(looped);
        Apply();
        EXPECT_THAT(Interfaces(port).interfaces, ElementsAre(beside.GetObjectHandle()));
        EXPECT_THAT(Interfaces(later).interfaces, ElementsAre(other.GetObjectHandle()));
        // The handle in the text is that of this pass's interface, so a message from the previous
        // pass cannot satisfy the check.
        EXPECT_TRUE(Logged(kRecordLog, LOG_WARN, "Interface ( " + std::to_string(looped.GetObjectHandle()) +
                                                     " ) has a stack whose layers loop; it is left unconfigured"));
        // Applying again with the loop still in place must not let the interface slip in as
        // leftover pending work.
        Apply();
        EXPECT_THAT(Interfaces(port).interfaces, ElementsAre(beside.GetObjectHandle()));

        // Cutting the one relation that closed the ring makes the stack describable again; the
        // layers above it are untouched.
        bottom.RemoveObject(looped, {0, core::CNetworkInterface::RELATION_STACKED_ON});
        Apply();
        // The interface comes back after its neighbour, also in the pass where it had been
        // configured and was deleted on the IL.
        EXPECT_THAT(Interfaces(port).interfaces, ElementsAre(beside.GetObjectHandle(), looped.GetObjectHandle()));
        EXPECT_EQ(Interfaces(port).ilHandles.size(), 2u);
    }
}

using PortLife = LearningApplyFixture;

TEST_F(PortLife, APortGoingOfflineLosesItsRecordAtOnceAndGetsANewOneWhenBack) {
    core::CPort& port = AddPort();
    Apply();
    NewRequests(port);
    // The record and the handler's registration go during this call, with no apply in between.
    port.SetOnline(false);
    EXPECT_FALSE(Db().HasPort(port.GetObjectHandle()));
    EXPECT_FALSE(Handler().HasPortRegistration(port.GetObjectHandle()));
    EXPECT_THAT(NewRequests(port), IsEmpty()) << "teardown sends nothing";
    // An apply while the port is offline must not bring the record back.
    Apply();
    EXPECT_FALSE(Db().HasPort(port.GetObjectHandle()));
    port.SetOnline(true);
    Apply();
    EXPECT_TRUE(Db().HasPort(port.GetObjectHandle()));
    // The parameters are sent again though the configuration did not change, because what was
    // already sent was remembered in the old record.
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.SetLearningParams", "learning_1.RequestStateNotification"));
}

// The port goes offline from inside the answer to ConfigInterfaces, while the record that sent the
// request is still waiting for it. Freeing the record at that moment would leave the waiting code
// on a destroyed object, so removal is put off until the wait ends.
TEST_F(PortLife, APortGoingOfflineWhileItsRecordWaitsIsFreedOnlyAfterTheWait) {
    core::CPort& port = AddPort();
    core::CEmulatedDevice& device = Builder().AddDevice(port);
    Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kMac);
    Peer(port).Answer("learning_1.ConfigInterfaces", [&port](const wynrpc::Message&, wynrpc::Message&) {
        port.SetOnline(false);
    });
    Apply();
    EXPECT_FALSE(Db().HasPort(port.GetObjectHandle()));
    // The sequence stops after the configuration: a record due for removal does not go on to ask
    // for a notifier.
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.SetLearningParams", "learning_1.ConfigInterfaces"));
}

TEST_F(PortLife, ARemovedOrIneligiblePortLosesItsRecordAtTheNextApply) {
    core::CPort& removed = AddPort();
    core::CPort& offline = AddPort();
    core::CPort& kept = AddPort();
    Apply();
    removed.MarkDelete(true, true);
    // This port stays online, whatever its name says. It becomes ineligible because its active phy
    // is now a CSerialPhy, and unlike going offline that is noticed only by the next apply.
    offline.SetActivePhy(*dynamic_cast<core::CPhy*>(
        framework::CScriptableCreator::Create(core::CSerialPhy::CLASS_ID, &offline)));
    Apply();
    EXPECT_FALSE(Db().HasPort(offline.GetObjectHandle()));
    EXPECT_TRUE(Db().HasPort(kept.GetObjectHandle()));
}

using ApplyHandler = LearningApplyFixture;

// The apply needs a base configuration before it touches any port. With none in the project it
// logs a warning and leaves even an eligible port without a record.
TEST_F(ApplyHandler, WithoutAConfigurationNothingChanges) {
    core::CPort& port = AddPort();
    framework::ScriptableVec configs;
    Builder().Project().GetObjects(configs, CArpNdConfig::CLASS_ID);
    for (framework::CScriptable* config : configs) config->MarkDelete(true, true);
    Apply();
    EXPECT_TRUE(Logged(kDbLog, LOG_WARN, "Couldnt locate base ARP/ND config"));
    EXPECT_FALSE(Db().HasPort(port.GetObjectHandle()));
    EXPECT_THAT(NewRequests(port), IsEmpty());
    // Leaves the project with a configuration again, as it was at the start of the test.
    framework::CScriptableCreator::Create(CArpNdConfig::CLASS_ID, &Builder().Project());
}

// With rates 111 and 222 in the project, 111 has to reach the IL, so the lookup takes the first
// object and does not let a later one override it.
TEST_F(ApplyHandler, TheFirstOfTwoConfigurationsIsSent) {
    Config().SetLearningRate(111);
    auto* second = dynamic_cast<CArpNdConfig*>(
        framework::CScriptableCreator::Create(CArpNdConfig::CLASS_ID, &Builder().Project()));
    second->SetLearningRate(222);
    core::CPort& port = AddPort();
    Apply();
    EXPECT_EQ(wire::ReadSetLearningParamsRequest(LastRequest(port, "learning_1.SetLearningParams")).arp.ratePps, 111u);
    // Takes the extra object out again, which leaves the project with its single configuration.
    second->MarkDelete(true, true);
}

using Forwarders = LearningApplyFixture;

TEST_F(Forwarders, APortWithoutARecordAnswersFalseAndLogs) {
    CLearningDb::HandleVec a, b, c;
    // Non-zero starting values make an untouched output recognisable: index still being 5
    // afterwards means the failed lookup did not write to it.
    std::uint32_t index = 5, notifier = 6;
    EXPECT_FALSE(Db().GetAllInterfacesOnPort(0xDEAD, a, b, c));
    EXPECT_FALSE(Db().GetStreamBlockOnPort(0xDEAD, 1, index, notifier));
    EXPECT_EQ(index, 5u);
    EXPECT_TRUE(Logged(kDbLog, LOG_WARN, "CLearningDb::GetStreamBlockOnPort: NOT FOUND"));
    // Registration reports a missing port through the logs, once for the internal logger and once
    // for the one meant for users.
    Db().RegisterStateNotification(0xDEAD, 7, {}, {});
    const std::string text = "Registering Notification for invalid port : " + std::to_string(0xDEAD);
    EXPECT_TRUE(Logged(kDbLog, LOG_ERROR, text));
    EXPECT_TRUE(Logged(kDbUserLog, LOG_ERROR, text));
}

// The getter does not clear its output lists, so the second call adds 1001 once more. Callers that
// want only the current state must pass empty vectors.
TEST_F(Forwarders, ListsAreAppendedTo) {
    core::CPort& port = AddPort();
    core::CEmulatedDevice& device = Builder().AddDevice(port);
    Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kMac);
    Apply();
    CLearningDb::HandleVec interfaces, ilHandles, notifiers;
    Db().GetAllInterfacesOnPort(port.GetObjectHandle(), interfaces, ilHandles, notifiers);
    Db().GetAllInterfacesOnPort(port.GetObjectHandle(), interfaces, ilHandles, notifiers);
    EXPECT_THAT(ilHandles, ElementsAre(1001u, 1001u));
}

}  // namespace
}  // namespace zel::arp::test

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using framework::LOG_ERROR;
using framework::LOG_WARN;

// The unnamed namespaces in one translation unit are the same namespace, so this constant needs a
// different name from kMac above.
const common::CMacAddress kStackMac("02:10:92:00:00:03");
const std::string kHandlerLog = "content.learning.IlEventHandler";

// The fault injector belongs to the CRpcManager singleton and outlives the test. Faults are
// cleared before the base teardown so that one left unused can hit neither that teardown nor the
// next test.
class Failures : public LearningApplyFixture {
protected:
    void TearDown() override {
        core::CRpcManager::Instance().GetFaultInjector().Clear();
        LearningApplyFixture::TearDown();
    }
    static core::CRpcFaultInjector& Faults() { return core::CRpcManager::Instance().GetFaultInjector(); }
};

TEST_F(Failures, AConfigurationThatCouldNotBeSentGoesOutAtTheNextApply) {
    core::CPort& port = AddPort();
    core::CEmulatedDevice& device = Builder().AddDevice(port);
    Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kStackMac);
    // The count of 1 limits the fault to the first such send, so the second apply gets through
    // without clearing it.
    Faults().RefuseSend("learning_1.ConfigInterfaces", 1);
    Apply();
    EXPECT_TRUE(Logged(kRecordLog, LOG_WARN, "Could not send Config Interafces to port " +
                                                 std::to_string(port.GetObjectHandle())));
    EXPECT_THAT(Interfaces(port).ilHandles, IsEmpty());
    NewRequests(port);
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.ConfigInterfaces", "learning_1.RequestStateNotification"));
    // The handle is 1001 and not 1002: the refused request never reached the peer, so no number
    // was used up.
    EXPECT_THAT(Interfaces(port).ilHandles, ElementsAre(1001u));
}

// Each apply withdraws the old notifier before asking for a new one. When the withdrawal throws,
// the request is skipped for that apply, and the one after it recovers.
TEST_F(Failures, AFailedWithdrawalIsLoggedOnceAndTheNotifierIsNotRequestedAgainOnThatApply) {
    core::CPort& port = AddPort();
    Apply();
    NewRequests(port);
    Faults().ThrowOnDeregistration(1);
    Apply();
    const std::string text = "Got RPC exception while trying to unregister state notification";
    // Counted on the handler's logger, then checked for absence on the record's, so the failure is
    // reported at one level only.
    EXPECT_EQ(Log().Count(kHandlerLog, LOG_WARN, text), 1u);
    EXPECT_FALSE(Logged(kRecordLog, LOG_WARN, text));
    EXPECT_THAT(NewRequests(port), IsEmpty());
    Apply();
    EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.RequestStateNotification"));
}

// Two different failures lead to the same end: first the request cannot leave, then it arrives and
// the peer answers with a fault. In neither case may the handler keep the notifier it had
// prepared.
TEST_F(Failures, ANotifierRequestThatCannotBeSentOrIsRefusedLeavesThePortWithout) {
    core::CPort& port = AddPort();
    Faults().RefuseSend("learning_1.RequestStateNotification", 1);
    Apply();
    std::ostringstream text;
    // The message contains the port's address, and how a pointer prints is up to the library, so
    // the expected text is built with the same kind of stream output.
    text << "Unable to Register State Notifications on port " << static_cast<const void*>(&port);
    EXPECT_TRUE(Logged(kRecordLog, LOG_ERROR, text.str()));
    EXPECT_TRUE(Logged(kRecordUserLog, LOG_ERROR, text.str()));
    EXPECT_THAT(Handler().GetPortNotifiers(port.GetObjectHandle()), IsEmpty());
    Peer(port).Fault("learning_1.RequestStateNotification", 4, "no");
    Apply();
    EXPECT_THAT(Handler().GetPortNotifiers(port.GetObjectHandle()), IsEmpty());
}

}  // namespace
}  // namespace zel::arp::test
