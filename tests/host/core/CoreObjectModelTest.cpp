// Ports, PHYs, devices and their relations, checked casts along the class hierarchy, and the link check.
#include <core/CEmulatedDevice.h>
#include <core/CEthernetPhy.h>
#include <core/CPhy.h>
#include <core/CPort.h>
#include <core/CSerialPhy.h>
#include <core/CVlanIf.h>
#include <core/CoreUtils.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CZelRunTimeError.h>
#include <framework/ScriptableCast.h>

#include "support/ProjectBuilder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace zel::core {
namespace {

using framework::ScriptableCast;
using framework::ScriptableVec;
using testsupport::ProjectBuilder;

// Both PHY kinds cast to the common base CPhy but not to each other or to a port. Null casts to
// null, so callers can cast first and check once.
TEST(CoreObjectModelTest, CastsFollowTheClassHierarchy) {
    ProjectBuilder builder;
    CPort& port = builder.AddPort("//1/1/1");
    framework::CScriptable* ethernet = port.GetCurrentActivePhy();
    // Created under the port but not made active, so the port has two PHY children and its active
    // one is still the Ethernet PHY.
    framework::CScriptable* serial = framework::CScriptableCreator::Create(CSerialPhy::CLASS_ID, &port);
    EXPECT_NE(ScriptableCast<CEthernetPhy>(ethernet), nullptr);
    EXPECT_NE(ScriptableCast<CPhy>(ethernet), nullptr);
    EXPECT_NE(ScriptableCast<CPhy>(serial), nullptr);
    EXPECT_EQ(ScriptableCast<CEthernetPhy>(serial), nullptr);
    EXPECT_EQ(ScriptableCast<CPort>(serial), nullptr);
    EXPECT_EQ(ScriptableCast<CPort>(static_cast<framework::CScriptable*>(nullptr)), nullptr);
    const framework::CScriptable* constPort = &port;
    EXPECT_EQ(ScriptableCast<CPort>(constPort), &port);
    ScriptableVec phys;
    // Asking for the base class also finds objects of derived classes, here in the order they were
    // created under the port.
    port.GetObjects(phys, CPhy::CLASS_ID);
    EXPECT_EQ(phys, (ScriptableVec{ethernet, serial}));
}

TEST(CoreObjectModelTest, APortHasOneActivePhy) {
    ProjectBuilder builder;
    // The options start with online, link up and the class of the PHY to create.
    CPort& port = builder.AddPort("//1/1/1", {true, true, CSerialPhy::CLASS_ID, false});
    EXPECT_TRUE(port.GetCurrentActivePhy()->IsTypeOf(CSerialPhy::CLASS_ID));
    auto* ethernet = ScriptableCast<CPhy>(framework::CScriptableCreator::Create(CEthernetPhy::CLASS_ID, &port));
    port.SetActivePhy(*ethernet);
    // Repeating the call must not add a second link to the same PHY.
    port.SetActivePhy(*ethernet);
    EXPECT_EQ(port.GetCurrentActivePhy(), ethernet);
    ScriptableVec active;
    // GetCurrentActivePhy gives one pointer and can't show a leftover link. Reading the relation
    // itself shows that the serial PHY was unlinked and that the repeated call added nothing.
    port.GetObjects(active, 0, {0, CPort::RELATION_ACTIVE_PHY});
    EXPECT_EQ(active.size(), 1u);
    // A port class is no PHY class, so the builder's request is refused with an exception.
    EXPECT_THROW(builder.AddPort("//1/1/2", {true, true, CPort::CLASS_ID, false}), framework::CZelRunTimeError);
}

TEST(CoreObjectModelTest, DevicesPortsAndSubDevicesAreRelatedBothWays) {
    ProjectBuilder builder;
    CPort& first = builder.AddPort("//1/1/1");
    CPort& second = builder.AddPort("//1/1/2");
    CEmulatedDevice& router = builder.AddDevice(first);
    CEmulatedDevice& host = builder.AddSubDevice(router);
    ScriptableVec devices;
    first.GetDevices(devices);
    // A sub-device is on the port of its parent device, so the port lists both.
    EXPECT_EQ(devices, (ScriptableVec{&router, &host}));
    ScriptableVec subs;
    router.GetSubDevices(subs);
    EXPECT_EQ(subs, ScriptableVec{&host});
    // Moves only the router. The host keeps its own relation to the first port, which is why it is
    // still listed there below.
    router.SetPort(second);
    EXPECT_EQ(router.GetPort(), &second);
    devices.clear();
    first.GetDevices(devices);
    EXPECT_EQ(devices, ScriptableVec{&host});
    // A plain scriptable is enough as an interface here, because the test is about the relation
    // alone.
    framework::CScriptable* ipIf =
        framework::CScriptableCreator::Create(framework::CScriptable::CLASS_ID, &builder.Project());
    router.AddInterface(*ipIf);
    ScriptableVec interfaces;
    router.GetInterfaces(interfaces);
    EXPECT_EQ(interfaces, ScriptableVec{ipIf});
    // The leading 1 follows the relation backwards, from the interface to its device; the active
    // PHY above was read forwards with 0.
    EXPECT_EQ(ipIf->GetObject(CEmulatedDevice::CLASS_ID, {1, CEmulatedDevice::RELATION_DEVICE_INTERFACES}), &router);
    // The object hangs under the project, not under the device, so the test removes it itself.
    ipIf->MarkDelete();
}

TEST(CoreObjectModelTest, ThePortNamesItselfWithItsLocation) {
    ProjectBuilder builder;
    // With an empty location the display name is the bare name, without empty parentheses.
    CPort& port = builder.AddPort("");
    EXPECT_EQ(port.GetDisplayName(), port.GetName());
    port.SetLocation("//10.1.1.1/2/3");
    EXPECT_EQ(port.GetDisplayName(), port.GetName() + " (//10.1.1.1/2/3)");
    EXPECT_EQ(port.GetMessengerName(), port.GetDisplayName());
    // However the name or the location changes, the display name follows.
    port.SetName("uplink");
    EXPECT_EQ(port.GetDisplayName(), "uplink (//10.1.1.1/2/3)");
    // Setting by property name must refresh the display name just as the typed setters do.
    port.Set("Location", "//10.1.1.1/2/4");
    EXPECT_EQ(port.GetDisplayName(), "uplink (//10.1.1.1/2/4)");
    port.Set("Name", "downlink");
    port.SetLocation("");
    EXPECT_EQ(port.GetDisplayName(), "downlink");
    EXPECT_EQ(port.GetMessengerName(), "downlink");
}

// One combination of port state and skip option. A link that is down passes only if the port is
// offline and offline ports are skipped.
struct LinkCase {
    const char* name;
    bool online;
    bool linkUp;
    bool skipOffline;
    bool expectedUp;
};

class LinkCheckTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkCheckTest, ReportsEachPortWhoseLinkIsDown) {
    const LinkCase& c = GetParam();
    ProjectBuilder builder;
    // This port is up in every case, so any reported error must come from the tested one.
    CPort& good = builder.AddPort("//1/1/1");
    CPort& tested = builder.AddPort("//1/1/2", {c.online, c.linkUp, 0x0102A000, false});
    std::ostringstream errors;
    EXPECT_EQ(CoreUtils::ArePortLinksUp({&good, &tested}, errors, 0, c.skipOffline), c.expectedUp);
    // A failure gives one line for the port that is down and none for the good one; a pass leaves
    // the stream empty.
    EXPECT_EQ(errors.str(), c.expectedUp ? "" : "Link is down on port " + tested.GetDisplayName() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkCheckTest,
                         ::testing::Values(LinkCase{"Up", true, true, false, true},
                                           LinkCase{"Down", true, false, false, false},
                                           LinkCase{"OfflineDownChecked", false, false, false, false},
                                           LinkCase{"OfflineDownSkipped", false, false, true, true},
                                           LinkCase{"OnlineDownNotSkipped", true, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinkCheckWaitTest, WaitsOnTheClockForALinkComingUpAndRefusesAMissingPort) {
    ProjectBuilder builder;
    CPort& port = builder.AddPort("//1/1/1", {true, false, 0x0102A000, false});
    // The link comes up through the task manager, so the check has to let scheduled tasks run
    // while it waits instead of only looking once.
    framework::CTaskManager::Instance().Schedule(2500, [&port] { port.SetLinkUp(true); });
    std::ostringstream errors;
    EXPECT_TRUE(CoreUtils::ArePortLinksUp({&port}, errors, 10, false));
    EXPECT_FALSE(CoreUtils::ArePortLinksUp({&port, nullptr}, errors, 1, false));
    // Both calls write to the same stream, so this also shows that the successful wait left no
    // message behind.
    EXPECT_EQ(errors.str(), "A port of the list does not exist\n");
}

}  // namespace
TEST(CoreObjectModelTest, BuilderStacksIpOverVlanOverEthernetWithTheWireLayerLast) {
    using IFSETUP_1_bll::IFTYPE_ETHII;
    using IFSETUP_1_bll::IFTYPE_IPV4;
    using IFSETUP_1_bll::IFTYPE_IPV6;
    using IFSETUP_1_bll::IFTYPE_VLAN;
    ProjectBuilder builder;
    auto& device = builder.AddDevice(builder.AddPort("//10.0.0.1/1/1"));
    const common::CMacAddress mac("02:10:92:00:00:01");
    struct Case {
        core::CNetworkInterface* top;
        std::vector<IFSETUP_1_bll::IfType> types;
    } cases[] = {
        {&builder.AddIpv4Stack(device, common::CIpAddress("192.0.2.10"), common::CIpAddress("192.0.2.1"), mac, 100),
         {IFTYPE_IPV4, IFTYPE_VLAN, IFTYPE_ETHII}},
        {&builder.AddIpv6Stack(device, common::CIpv6Address("2001:db8::10"), common::CIpv6Address("2001:db8::1"), mac),
         {IFTYPE_IPV6, IFTYPE_ETHII}},
    };
    for (const auto& c : cases) {
        IFSETUP_1_bll::NetworkInterfaceStack_t stack;
        ASSERT_TRUE(c.top->GetNetworkInterfaceStackAsILStructs(stack));
        std::vector<IFSETUP_1_bll::IfType> types;
        for (const auto& descriptor : stack.ifDescriptors) types.push_back(descriptor.ifType);
        EXPECT_EQ(types, c.types);
    }
    IFSETUP_1_bll::NetworkInterfaceStack_t tagged;
    // The result needs no second check: the loop above already asserted it for this same
    // interface.
    cases[0].top->GetNetworkInterfaceStackAsILStructs(tagged);
    ASSERT_EQ(tagged.VlanInterfaceList.size(), 1u);
    EXPECT_EQ(tagged.VlanInterfaceList[0].VlanId, 100u);
    framework::ScriptableVec interfaces;
    device.GetInterfaces(interfaces);
    // Three layers of the IPv4 stack and two of the IPv6 one: every layer is linked to the device,
    // not just the top ones.
    EXPECT_EQ(interfaces.size(), 5u);
}

namespace {

// depth VLAN layers, each stacked on the next, the first on top; layer i has VLAN id i + 1. They are
// deleted with the stack, so that no test leaves its layers in the project for the tests after it.
struct VlanStack {
    VlanStack(ProjectBuilder& builder, std::size_t depth) {
        for (std::size_t i = 0; i < depth; ++i) {
            layers.push_back(ScriptableCast<CEmulatedIf>(
                framework::CScriptableCreator::Create(CVlanIf::CLASS_ID, &builder.Project())));
            layers.back()->Set(CVlanIf::PROP_VLAN_ID, static_cast<std::uint16_t>(i + 1));
            // Layer i must exist before the one above can stack on it. With depth 4 the links are
            // 0 on 1, 1 on 2 and 2 on 3, so layer 3 with VLAN id 4 is the bottom.
            if (i > 0) layers[i - 1]->StackOn(*layers[i]);
        }
    }
    ~VlanStack() {
        for (CEmulatedIf* layer : layers) layer->MarkDelete();
    }
    // A copy would mark the same layers for deletion a second time.
    VlanStack(const VlanStack&) = delete;
    VlanStack& operator=(const VlanStack&) = delete;

    std::vector<CEmulatedIf*> layers;
};

// Depth 1 is the lone layer with nothing beneath it; both tests skip their loop part for it.
constexpr std::size_t kStackDepths[] = {1u, 4u, 16u, 17u, 40u};

}  // namespace

TEST(CoreObjectModelTest, AStackIsDirtyWhenAnyLayerChangedAtAnyDepthAndALoopIsRefused) {
    for (const std::size_t depth : kStackDepths) {
        SCOPED_TRACE(depth);
        ProjectBuilder builder;
        // Declared after the builder and so destroyed before it, on the early continue as well,
        // while the project still exists.
        const VlanStack made(builder, depth);
        const std::vector<CEmulatedIf*>& layers = made.layers;
        // Sets the baseline: newly created layers would otherwise count as changed and hide what
        // the next step proves.
        framework::CScriptable::MarkAllApplied();
        EXPECT_FALSE(layers.front()->IsIfStackDirty());
        // The bottom layer is the farthest from the one asked, so a walk that stops early would
        // miss this change.
        layers.back()->SetObjectState(framework::CScriptable::STATE_MODIFIED);
        EXPECT_TRUE(layers.front()->IsIfStackDirty());
        if (depth == 1) continue;
        // Closes the loop: at depth 40, layer 39 now stacks on layer 0. The bottom layer is still
        // modified, so the loop must be refused even though a dirty layer lies on the way.
        layers.back()->StackOn(*layers.front());
        EXPECT_THROW(layers.front()->IsIfStackDirty(), framework::CZelRunTimeError);
    }
}

TEST(CoreObjectModelTest, AStackOfAnyDepthIsGivenToTheIlEveryLayerOnceInOrderAndALoopIsRefused) {
    for (const std::size_t depth : kStackDepths) {
        SCOPED_TRACE(depth);
        ProjectBuilder builder;
        const VlanStack made(builder, depth);
        const std::vector<CEmulatedIf*>& layers = made.layers;
        IFSETUP_1_bll::NetworkInterfaceStack_t stack;
        ASSERT_TRUE(layers.front()->GetNetworkInterfaceStackAsILStructs(stack));
        ASSERT_EQ(stack.ifDescriptors.size(), depth);
        ASSERT_EQ(stack.VlanInterfaceList.size(), depth);
        for (std::size_t i = 0; i < depth; ++i) {
            EXPECT_EQ(stack.ifDescriptors[i].ifType, IFSETUP_1_bll::IFTYPE_VLAN);
            // A descriptor's index points into the list of its own interface type. All layers here
            // are VLANs, so both positions agree: at depth 4 the last descriptor has index 3 and
            // finds VLAN id 4.
            EXPECT_EQ(stack.ifDescriptors[i].indexInList, i);
            EXPECT_EQ(stack.VlanInterfaceList[i].VlanId, i + 1);
            // The handle proves that the entry was made from this very layer and not merely from
            // one with the same id.
            EXPECT_EQ(stack.VlanInterfaceList[i].NetworkInterface.BllHandle, layers[i]->GetObjectHandle());
        }
        if (depth == 1) continue;
        layers.back()->StackOn(*layers.front());
        EXPECT_THROW(layers.front()->GetNetworkInterfaceStackAsILStructs(stack), framework::CZelRunTimeError);
    }
}

}  // namespace zel::core
