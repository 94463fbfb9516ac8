// The host's filler of interface stacks, from a device's interface objects to the chassis's view of the
// ConfigInterfaces request that carries them.
#include "WireTrip.h"

#include "il/Learning1Messages.h"

#include <core/CEmulatedDevice.h>
#include <core/CEthIIIf.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CVlanIf.h>
#include <core/CWimaxIf.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>

#include <ilwire/LearningRequestReader.h>

#include <gtest/gtest.h>

namespace {

namespace wire = chassis::il::wire;
using namespace zel;
using common::CIpAddress;
using common::CMacAddress;

// Gives each test a device with IPv4 over VLAN over Ethernet. The objects are reached through
// process-wide registries, so each test has to clear them away for the next.
class InterfaceStackFiller : public ::testing::Test {
protected:
    void SetUp() override {
        // The device comes first because the interfaces below are created with it as their parent.
        m_device = &Make<core::CEmulatedDevice>(&framework::CProject::GetCurrentActiveInstance());
        m_v4 = &MakeInterface<core::CIpv4If>();
        m_vlan = &MakeInterface<core::CVlanIf>();
        m_eth = &MakeInterface<core::CEthIIIf>();
        m_v4->StackOn(*m_vlan);
        m_vlan->StackOn(*m_eth);
        // Only the top layer goes on the device's relation; the lower two are reached by walking
        // down the stack.
        m_device->AddObject(*m_v4, {0, core::CNetworkInterface::RELATION_DEVICE_INTERFACES});
    }

    // The order matters: every registered object is marked for deletion before the safe point
    // collects.
    void TearDown() override {
        framework::CHandleRegistry::Instance().ForEach(
            [](framework::CScriptable& object) { object.MarkDelete(true, false); });
        framework::CScriptable::MarkAllApplied();
        framework::CSafePoint::Collect();
    }

    template <typename T>
    static T& Make(framework::CScriptable* parent) {
        // Casting to a reference makes an object of the wrong class throw std::bad_cast instead of
        // yielding a null pointer.
        return dynamic_cast<T&>(*framework::CScriptableCreator::Create(T::GetMetaClassStatic().GetClassId(), parent));
    }
    template <typename T>
    T& MakeInterface() {
        return Make<T>(m_device);
    }

    // Plain pointers the fixture never deletes itself; the objects go through the collection in
    // TearDown.
    core::CEmulatedDevice* m_device = nullptr;
    core::CIpv4If* m_v4 = nullptr;
    core::CVlanIf* m_vlan = nullptr;
    core::CEthIIIf* m_eth = nullptr;
};

TEST_F(InterfaceStackFiller, Ipv4OverVlanOverEthernetListsTheWireLayerLast) {
    m_v4->SetAddress(CIpAddress("192.0.2.10"));
    m_v4->SetGateway(CIpAddress("192.0.2.1"));
    m_v4->SetGatewayMac(CMacAddress("02:10:92:00:00:02"));
    m_v4->GetCollection<CIpAddress>(core::CIpv4If::PROP_GATEWAY_LIST).Add(CIpAddress("192.0.2.254"));
    m_vlan->Set(core::CVlanIf::PROP_VLAN_ID, std::uint16_t{100});
    // The property is unsigned, so -2 is stored as 65534; the check on idStep below expects the
    // receiving side to read it as -2 again.
    m_vlan->Set(core::CVlanIf::PROP_ID_STEP, static_cast<std::uint16_t>(-2));
    m_vlan->GetCollection<std::uint16_t>(core::CVlanIf::PROP_ID_LIST).Add(300);
    m_eth->Set(core::CEthIIIf::PROP_SOURCE_MAC, CMacAddress("02:10:92:00:00:01"));

    IFSETUP_1_bll::NetworkInterfaceStack_t stack;
    // Three stale entries are planted before the fill. One Ethernet layer is expected on the wire,
    // so the filler must replace what a list held, not append to it.
    stack.EthIIInterfaceList.resize(3);
    EXPECT_TRUE(m_v4->GetNetworkInterfaceStackAsILStructs(stack));

    wynrpc::Message request;
    // The list is a temporary gone before the request is read, so the stacks must be copied into
    // the message.
    BuildLearningConfigInterfacesRequest(request, InterfaceStackList{stack}, true);
    // From here on the checks look at what the receiving side decodes, not at the sender's
    // structs.
    const std::vector<wire::InterfaceStack> got = wire::ReadConfigInterfacesRequest(il_test::OverTheWire(request));
    ASSERT_EQ(got.size(), 1u);
    const wire::InterfaceStack& s = got[0];
    ASSERT_EQ(s.layers.size(), 3u);
    EXPECT_EQ(s.layers[0].type, wire::LayerType::Ipv4);
    EXPECT_EQ(s.layers[1].type, wire::LayerType::Vlan);
    EXPECT_EQ(s.layers[2].type, wire::LayerType::EthII);
    ASSERT_EQ(s.ipv4.size(), 1u);
    ASSERT_EQ(s.vlan.size(), 1u);
    ASSERT_EQ(s.ethII.size(), 1u);
    // Types the stack does not have must add no entry.
    EXPECT_TRUE(s.ipv6.empty() && s.mpls.empty() && s.ppp.empty() && s.pppoe.empty() && s.gre.empty() &&
                s.hdlc.empty() && s.wimax.empty() && s.l2tpv2.empty() && s.itag.empty());

    EXPECT_EQ(s.ipv4[0].address, (wire::Ipv4Bytes{192, 0, 2, 10}));
    EXPECT_EQ(s.ipv4[0].gateway, (wire::Ipv4Bytes{192, 0, 2, 1}));
    EXPECT_EQ(s.ipv4[0].gatewayList, (std::vector<wire::Ipv4Bytes>{{192, 0, 2, 254}}));
    EXPECT_EQ(s.ipv4[0].gatewayMac, (wire::MacBytes{0x02, 0x10, 0x92, 0x00, 0x00, 0x02}));
    // Prefix length, TTL and, further down, the VLAN's TPID were not set by this test, so these
    // checks pin the objects' defaults.
    EXPECT_EQ(s.ipv4[0].prefixLength, 24);
    EXPECT_EQ(s.ipv4[0].ttl, 64);
    EXPECT_EQ(s.ipv4[0].head.bllHandle, m_v4->GetObjectHandle());
    EXPECT_EQ(s.vlan[0].vlanId, 100);
    EXPECT_EQ(s.vlan[0].idStep, -2);
    EXPECT_EQ(s.vlan[0].idList, (wire::U16List{300}));
    EXPECT_EQ(s.vlan[0].tpid, 0x8100);
    EXPECT_EQ(s.vlan[0].head.bllHandle, m_vlan->GetObjectHandle());
    EXPECT_EQ(s.ethII[0].sourceMac, (wire::MacBytes{0x02, 0x10, 0x92, 0x00, 0x00, 0x01}));
    EXPECT_EQ(s.ethII[0].head.bllHandle, m_eth->GetObjectHandle());
}

TEST_F(InterfaceStackFiller, LowerLayerGivesItsOwnShorterStack) {
    std::vector<core::CNetworkInterface*> layers;
    // The walk starts at the object asked and goes down, so the IPv4 layer above is left out.
    m_vlan->GetNetworkInterfaceStack(layers);
    EXPECT_EQ(layers, (std::vector<core::CNetworkInterface*>{m_vlan, m_eth}));
    const framework::ClassId vlanOnly = core::CVlanIf::CLASS_ID;
    // The vector still holds two layers from the call before; expecting one shows that the call
    // replaces its contents. The class id keeps just the VLAN out of three layers.
    m_v4->GetNetworkInterfaceStack(layers, nullptr, &vlanOnly);
    EXPECT_EQ(layers, (std::vector<core::CNetworkInterface*>{m_vlan}));
}

TEST_F(InterfaceStackFiller, DeviceFindsItsIpInterfaceOverItsRelation) {
    framework::ScriptableVec found;
    m_device->GetObjects(found, core::CNetworkInterface::CLASS_ID, {0, core::CNetworkInterface::RELATION_DEVICE_INTERFACES});
    // The VLAN and Ethernet interfaces have the same parent device but are not on this relation,
    // so they must not be found.
    EXPECT_EQ(found, (framework::ScriptableVec{m_v4}));
    EXPECT_TRUE(m_v4->IsTypeOf(0x01002000));
}

TEST_F(InterfaceStackFiller, LoopingStackIsATypedErrorNotAnEndlessWalk) {
    // Closes the ring IPv4, VLAN, Ethernet, IPv4. Stacking itself is not expected to throw; the
    // error has to come from the walk.
    m_eth->StackOn(*m_v4);
    IFSETUP_1_bll::NetworkInterfaceStack_t stack;
    EXPECT_THROW(m_v4->GetNetworkInterfaceStackAsILStructs(stack), framework::CZelRunTimeError);
}

TEST_F(InterfaceStackFiller, StackIsDirtyWhenAnyLayerChangedSinceTheApply) {
    // Sets the baseline from which later changes count as dirty.
    framework::CScriptable::MarkAllApplied();
    EXPECT_FALSE(m_v4->IsIfStackDirty());
    // The change is made at the bottom, so both layers above must look down through the stack to
    // notice it.
    m_eth->Set(core::CEthIIIf::PROP_SOURCE_MAC, CMacAddress("02:10:92:00:00:09"));
    EXPECT_TRUE(m_v4->IsIfStackDirty());
    EXPECT_TRUE(m_vlan->IsIfStackDirty());
}

TEST_F(InterfaceStackFiller, IpLayerStartsNeedingResolution) {
    EXPECT_EQ(m_v4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_NEEDED);
    EXPECT_TRUE(m_v4->GetResolveGatewayMac());
    auto& v6 = MakeInterface<core::CIpv6If>();
    EXPECT_EQ(v6.GetPrefixLength(), 64);
    // Property ids are pinned as numbers, so renumbering them fails here.
    EXPECT_EQ(core::CIpv6If::PROP_GATEWAY, 0x0101700Eu);
    EXPECT_EQ(core::CIpv4If::PROP_GATEWAY, 0x0101600Du);
}

}  // namespace
