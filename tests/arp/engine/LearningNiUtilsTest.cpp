/*
 * Checks the static helpers that decide from an interface stack whether ARP/ND can run, which
 * address it should resolve and how its outcome is written back. The fixture makes one device per
 * test and builds stacks under it, and the tests hand the top layer to the helpers by pointer or
 * by handle. Tables of cases cover the order of the checks and the reason texts. Target buffers
 * start with marker values, so a test can tell a helper that wrote nothing from one that wrote
 * zeros.
 */
#include "EngineFixture.h"

#include "LearningNiUtils.h"

#include <core/CEthIIIf.h>
#include <core/CGreIf.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CVlanIf.h>
#include <core/CWimaxIf.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace zel::arp::test {
namespace {

using common::CIpAddress;
using common::CIpv6Address;
using common::CMacAddress;
using core::CIpv4If;
using core::CIpv6If;
using core::CNetworkInterface;
using framework::ClassId;
using learning_1_bll::targetAddress_t;

constexpr ClassId kV4 = CIpv4If::CLASS_ID;
constexpr ClassId kV6 = CIpv6If::CLASS_ID;
constexpr ClassId kEth = core::CEthIIIf::CLASS_ID;
constexpr ClassId kVlan = core::CVlanIf::CLASS_ID;
constexpr ClassId kWimax = core::CWimaxIf::CLASS_ID;
constexpr ClassId kGre = core::CGreIf::CLASS_ID;

// The Make helpers are public because the lambdas in the CanStart table call them through a
// NiUtils reference, which protected access would not allow even from a derived test class.
class NiUtils : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_device = &Make<core::CEmulatedDevice>(&Project(), "Dev");
    }

public:
    // Layers top first, the one nearest the wire last.
    std::vector<CNetworkInterface*> MakeLayers(const std::vector<ClassId>& classes) {
        // MakeStack takes the front of this list, so it must be given at least one class. The
        // order matches the input, which lets a test use an index in its class list as an index
        // here.
        std::vector<CNetworkInterface*> layers;
        for (ClassId classId : classes) {
            auto* layer = dynamic_cast<CNetworkInterface*>(framework::CScriptableCreator::Create(classId, m_device));
            // The layer made before sits on the new one: {kV4, kVlan, kEth} puts IPv4 on the VLAN
            // and then the VLAN on Ethernet. The first layer has nothing above it to stack.
            if (!layers.empty()) layers.back()->StackOn(*layer);
            layers.push_back(layer);
        }
        return layers;
    }
    // Returns the top layer.
    CNetworkInterface& MakeStack(const std::vector<ClassId>& layers) { return *MakeLayers(layers).front(); }
    CIpv4If& MakeV4(const char* gateway = "10.0.0.1") {
        auto& v4 = dynamic_cast<CIpv4If&>(MakeStack({kV4, kEth}));
        v4.SetAddress(CIpAddress("10.0.0.2"));
        v4.SetGateway(CIpAddress(gateway));
        return v4;
    }
    CIpv6If& MakeV6(const char* address, const char* gateway) {
        auto& v6 = dynamic_cast<CIpv6If&>(MakeStack({kV6, kEth}));
        v6.SetAddress(CIpv6Address(address));
        v6.SetGateway(CIpv6Address(gateway));
        return v6;
    }
    core::CEmulatedDevice& Device() { return *m_device; }

    // Kind 9 differs from the 0 and 1 that the tests expect for IPv4 and IPv6, and 0xAA differs
    // from the zeros of an unspecified address, so both a missing write and a partial one show up.
    static targetAddress_t Untouched() {
        targetAddress_t target;
        target.kind = 9;
        std::fill(std::begin(target.address), std::end(target.address), 0xAA);
        return target;
    }
    static std::vector<std::uint8_t> Bytes(const targetAddress_t& target) {
        return {std::begin(target.address), std::end(target.address)};
    }

private:
    core::CEmulatedDevice* m_device = nullptr;
};

// Cannot be an index in layers. The capability test turns it into handle 0, which is what the
// helpers return when there is no IP layer.
constexpr int kNoIpLayer = -1;

struct CapabilityCase {
    const char* name;
    std::vector<ClassId> layers;
    bool capable;
    // Index in layers of the stack's first IP layer.
    int ipLayer;
};

// Lets a failing case print its name instead of its raw bytes. GoogleTest finds it by
// argument-dependent lookup, so it has to stay in the namespace of CapabilityCase.
void PrintTo(const CapabilityCase& c, std::ostream* os) { *os << c.name; }

// In the capable rows the lowest IP layer reaches Ethernet directly or through VLANs alone, and
// Ethernet is last or has just WiMAX beneath it. The two answers are separate: {kV4, kWimax} has
// an IP layer at index 0 but is not capable, while {kV4, kGre, kEth} has neither.
const CapabilityCase kCapabilityCases[] = {
    {"ipv4 on ethernet", {kV4, kEth}, true, 0},
    {"ipv4 on vlan on ethernet", {kV4, kVlan, kEth}, true, 0},
    {"ipv4 on two vlans on ethernet", {kV4, kVlan, kVlan, kEth}, true, 0},
    {"ipv6 on ethernet", {kV6, kEth}, true, 0},
    {"ipv4 on gre on ethernet", {kV4, kGre, kEth}, false, kNoIpLayer},
    {"ipv4 on ethernet on wimax", {kV4, kEth, kWimax}, true, 0},
    {"ipv4 on vlan on ethernet on wimax", {kV4, kVlan, kEth, kWimax}, true, 0},
    {"ipv4 on wimax", {kV4, kWimax}, false, 0},
    {"ipv4 on ethernet on vlan", {kV4, kEth, kVlan}, false, 0},
    {"ipv4 on ethernet on ethernet", {kV4, kEth, kEth}, false, 0},
    {"ipv4 on ethernet on wimax on ethernet", {kV4, kEth, kWimax, kEth}, false, 0},
    {"ipv4 on wimax on ethernet", {kV4, kWimax, kEth}, false, 0},
    {"ipv4 on vlan on gre on ethernet", {kV4, kVlan, kGre, kEth}, false, kNoIpLayer},
    {"vlan on ethernet, no ip", {kVlan, kEth}, false, kNoIpLayer},
    {"one layer", {kV4}, false, kNoIpLayer},
    {"ipv6 on ipv4 on ethernet: the lowest ip layer counts", {kV6, kV4, kEth}, true, 1},
    {"gre on ipv4 on ethernet", {kGre, kV4, kEth}, true, 1},
    {"ipv4 on gre on ipv4 on vlan on ethernet", {kV4, kGre, kV4, kVlan, kEth}, true, 2},
    {"ipv4 on ethernet on ipv4", {kV4, kEth, kV4}, false, 2},
};

class NiCapability : public NiUtils, public ::testing::WithParamInterface<CapabilityCase> {};

TEST_P(NiCapability, FollowsTheStack) {
    const CapabilityCase& c = GetParam();
    const std::vector<CNetworkInterface*> layers = MakeLayers(c.layers);
    const std::uint32_t top = layers.front()->GetObjectHandle();
    const std::uint32_t ipLayer = c.ipLayer == kNoIpLayer ? 0 : layers[c.ipLayer]->GetObjectHandle();
    // A capable stack answers with the handle of its top layer, not of its IP layer: for {kGre,
    // kV4, kEth} that is the GRE handle here and the IPv4 handle from GetIpLayer. ExamineStack
    // must give the same pair in one call.
    EXPECT_EQ(CLearningNiUtils::IsNiArpNdCapable(top), c.capable ? top : 0u);
    EXPECT_EQ(CLearningNiUtils::GetIpLayer(top), ipLayer);
    const CLearningNiUtils::StackRoles roles = CLearningNiUtils::ExamineStack(top);
    EXPECT_EQ(roles.capable, c.capable ? top : 0u);
    EXPECT_EQ(roles.ipLayer, ipLayer);
}

INSTANTIATE_TEST_SUITE_P(Stacks, NiCapability, ::testing::ValuesIn(kCapabilityCases), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest refuses spaces and punctuation in these names, so "ipv4 on ethernet" becomes
    // "ipv4onethernet". Names must stay unique after this, so two rows may not differ in
    // punctuation alone. The cast is needed because isalnum is undefined for negative char values.
    std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
    return name;
});

TEST_F(NiUtils, Ipv6IsNeitherCapableNorResolvableFromALinkLocalAddressOrWithResolveOff) {
    CIpv6If& linkLocal = MakeV6("fe80::1", "2001:db8::1");
    CIpv6If& resolveOff = MakeV6("2001:db8::2", "2001:db8::1");
    resolveOff.SetResolveGatewayMac(false);
    for (CIpv6If* v6 : {&linkLocal, &resolveOff}) {
        EXPECT_EQ(CLearningNiUtils::IsNiArpNdCapable(v6), 0u);
        EXPECT_FALSE(CLearningNiUtils::UpdateIfState(v6->GetObjectHandle(), 0, CMacAddress("00:00:00:00:00:01")))
            << "no first IP layer";
        // A true result does not prove that the target was filled in: these interfaces give true
        // with the marker still in place. A caller has to know from elsewhere that an IP layer was
        // found.
        targetAddress_t target = Untouched();
        EXPECT_TRUE(CLearningNiUtils::GetTargetAddress(v6, target));
        EXPECT_EQ(target.kind, 9u) << "no IP layer: the target is not touched";
    }
    // A null pointer and a handle that leads to no interface give 0, the same answer as a stack
    // that is not capable.
    EXPECT_EQ(CLearningNiUtils::IsNiArpNdCapable(nullptr), 0u);
    EXPECT_EQ(CLearningNiUtils::IsNiArpNdCapable(0xDEAD0u), 0u);
}

TEST_F(NiUtils, GatewayTargetIsTheGatewayOrTheUnspecifiedAddressWhenLearned) {
    CIpv4If& v4 = MakeV4("192.0.2.1");
    CIpv6If& v6 = MakeV6("2001:db8::2", "2001:db8::1");
    CIpv6If& learned = MakeV6("2001:db8::3", "2001:db8::1");
    learned.SetEnableGatewayLearning(true);
    struct Case {
        CNetworkInterface* interface;
        std::uint32_t kind;
        std::vector<std::uint8_t> bytes;
    };
    // An IPv4 target fills four bytes and leaves the other twelve as they were, so the expected
    // tail is the 0xAA marker. IPv6 replaces all sixteen, and with gateway learning on they are
    // zeros although 2001:db8::1 is configured.
    std::vector<std::uint8_t> v4Bytes{192, 0, 2, 1};
    v4Bytes.resize(16, 0xAA);
    const CIpv6Address gateway("2001:db8::1");
    const std::vector<std::uint8_t> v6Bytes(gateway.GetBytes().begin(), gateway.GetBytes().end());
    const Case cases[] = {{&v4, 0, v4Bytes}, {&v6, 1, v6Bytes}, {&learned, 1, std::vector<std::uint8_t>(16, 0)}};
    for (const Case& c : cases) {
        targetAddress_t target = Untouched();
        ASSERT_TRUE(CLearningNiUtils::GetTargetAddress(c.interface->GetObjectHandle(), target));
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(Bytes(target), c.bytes);
    }
    targetAddress_t target = Untouched();
    EXPECT_FALSE(CLearningNiUtils::GetTargetAddress(&MakeStack({kEth}), target));
}

TEST_F(NiUtils, CanStartChecksTheGatewayInOrderAndGivesTheFirstReason) {
    struct Case {
        const char* name;
        std::function<CNetworkInterface&(NiUtils&)> make;
        bool canStart;
        std::string reason;
    };
    // Rows carry later faults on purpose. "resolve off" also has state 3 and a zero gateway, and
    // "in progress" also has a zero gateway, yet just the first reason is reported. Learning does
    // not excuse a zero IPv6 gateway, and an interface that is not an IP layer is refused without
    // any text.
    const Case cases[] = {
        {"ipv4 ready", [](NiUtils& t) -> CNetworkInterface& { return t.MakeV4(); }, true, ""},
        {"resolve off",
         [](NiUtils& t) -> CNetworkInterface& {
             auto& v4 = t.MakeV4("0.0.0.0");
             v4.SetResolveGatewayMac(false);
             v4.SetGatewayMacResolveState(3);
             return v4;
         },
         false, "ARP/ND is disabled on this interface"},
        {"in progress",
         [](NiUtils& t) -> CNetworkInterface& {
             auto& v4 = t.MakeV4("0.0.0.0");
             v4.SetGatewayMacResolveState(3);
             return v4;
         },
         false, "ARP/ND is currently in progress on this interface."},
        {"ipv4 zero gateway", [](NiUtils& t) -> CNetworkInterface& { return t.MakeV4("0.0.0.0"); }, false,
         "Invalid Gateway address: 0.0.0.0"},
        {"ipv6 zero gateway, learning on",
         [](NiUtils& t) -> CNetworkInterface& {
             auto& v6 = t.MakeV6("2001:db8::2", "::");
             v6.SetEnableGatewayLearning(true);
             return v6;
         },
         false, "Invalid Gateway address: ::"},
        {"ipv6 ready", [](NiUtils& t) -> CNetworkInterface& { return t.MakeV6("2001:db8::2", "2001:db8::1"); }, true,
         ""},
        {"not an ip layer", [](NiUtils& t) -> CNetworkInterface& { return t.MakeStack({kEth}); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNetworkInterface& interface = c.make(*this);
        std::ostringstream reasons;
        targetAddress_t target = Untouched();
        EXPECT_EQ(CLearningNiUtils::CanStartArpNd(interface.GetObjectHandle(), target, &reasons), c.canStart);
        EXPECT_EQ(reasons.str(), c.reason);
        EXPECT_EQ(target.kind != 9u, c.canStart) << "the target is written only when ARP/ND can start";
        // A fresh buffer and a null stream repeat the question on the same interface. The answer
        // must not depend on whether reasons are wanted, nor be changed by having been asked
        // before.
        targetAddress_t quiet = Untouched();
        EXPECT_EQ(CLearningNiUtils::CanStartArpNd(&interface, quiet, nullptr), c.canStart) << "no reason stream";
    }
}

// The target is that of the IP layer the caller found before, whether that is the interface itself or
// another layer; without one, that of the stack's first IP layer.
TEST_F(NiUtils, CanStartArpNdTargetsTheGivenIpLayer) {
    CIpv4If& v4 = MakeV4("10.0.0.1");
    CIpv4If& other = MakeV4("10.9.9.9");
    CIpv6If& learning = MakeV6("2001:db8::2", "2001:db8::1");
    learning.SetEnableGatewayLearning(true);
    struct Case {
        const char* name;
        CNetworkInterface& interface;
        std::uint32_t ipLayer;
        std::string target;
    };
    // Layer 0 means the caller has none, so it is looked up from the stack. In the last row the
    // interface being checked is IPv6 while the target is IPv4: the address and its kind follow
    // the given layer, not the interface.
    const Case cases[] = {
        {"itself", v4, v4.GetObjectHandle(), "10.0.0.1"},
        {"found from the stack", v4, 0, "10.0.0.1"},
        {"another layer", v4, other.GetObjectHandle(), "10.9.9.9"},
        {"ipv6 itself, gateway learned", learning, learning.GetObjectHandle(), "::"},
        {"ipv6 with an ipv4 layer", learning, other.GetObjectHandle(), "10.9.9.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        targetAddress_t target = Untouched();
        ASSERT_TRUE(CLearningNiUtils::CanStartArpNd(&c.interface, target, nullptr, c.ipLayer));
        EXPECT_EQ(CLearningNiUtils::GetIpAsStringFromTargetAddressType(target), c.target);
    }
}

// A start's one check: a resolved interface is not required unless forced, and the checks of
// CanStartArpNd come first, so that a resolved interface with ARP/ND off or no gateway cannot start.
TEST_F(NiUtils, StartCheckGivesTheOutcomeOfBothChecksInOrder) {
    using Outcome = CLearningNiUtils::StartOutcome;
    struct Case {
        const char* name;
        bool resolveOn;
        const char* gateway;
        bool force;
        Outcome outcome;
        std::string reason;
    };
    const Case cases[] = {
        {"resolved", true, "10.0.0.1", false, Outcome::NOT_REQUIRED, "ARP/ND is already done on this interface."},
        {"resolved, forced", true, "10.0.0.1", true, Outcome::START, ""},
        {"resolved, ARP/ND off", false, "10.0.0.1", false, Outcome::CANNOT_START,
         "ARP/ND is disabled on this interface"},
        {"resolved, no gateway", true, "0.0.0.0", false, Outcome::CANNOT_START, "Invalid Gateway address: 0.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIpv4If& v4 = MakeV4(c.gateway);
        v4.SetResolveGatewayMac(c.resolveOn);
        // State 0 means resolved, so the unforced rows would all end in NOT_REQUIRED if the checks
        // of CanStartArpNd did not come first.
        v4.SetGatewayMacResolveState(0);
        targetAddress_t target = Untouched();
        const auto [outcome, reason] = CLearningNiUtils::CheckArpNdStart(&v4, v4.GetObjectHandle(), c.force, target);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(target.kind != 9u, c.outcome == Outcome::START) << "the target is written only for a start";
    }
    // Force skips only the question whether ARP/ND is still needed; an interface without an IP
    // layer is refused all the same.
    targetAddress_t target = Untouched();
    EXPECT_EQ(CLearningNiUtils::CheckArpNdStart(&MakeStack({kEth}), 0, true, target).outcome, Outcome::CANNOT_START);
}

TEST_F(NiUtils, ArpNdIsRequiredUnlessTheGatewayMacIsResolved) {
    struct Case {
        std::uint8_t state;
        bool required;
        std::string reason;
    };
    // State 3 still counts as required, although CanStartArpNd refuses it as in progress. The two
    // helpers answer different questions, and a start needs both.
    const Case cases[] = {{0, false, "ARP/ND is already done on this interface."}, {1, true, ""}, {2, true, ""},
                          {3, true, ""}};
    for (const Case& c : cases) {
        // The state is a byte that would be streamed as a character, so it is widened to show as a
        // number.
        SCOPED_TRACE(int{c.state});
        for (CNetworkInterface* interface :
             {static_cast<CNetworkInterface*>(&MakeV4()), static_cast<CNetworkInterface*>(&MakeV6("2001:db8::2", "2001:db8::1"))}) {
            // The state property has its own id for IPv4 and for IPv6, so the id is chosen by type
            // and written through the common base.
            dynamic_cast<core::CEmulatedIf&>(*interface).Set(interface->IsTypeOf(kV4) ? CIpv4If::PROP_GATEWAY_MAC_RESOLVE_STATE
                                                                                     : CIpv6If::PROP_GATEWAY_MAC_RESOLVE_STATE,
                                                           c.state);
            std::ostringstream reasons;
            EXPECT_EQ(CLearningNiUtils::IsArpNdRequired(interface->GetObjectHandle(), &reasons), c.required);
            EXPECT_EQ(reasons.str(), c.reason);
            EXPECT_EQ(CLearningNiUtils::IsArpNdRequired(interface, nullptr), c.required);
        }
    }
    // With no IP layer there is no resolved state to find, so the answer is that ARP/ND is
    // required. Refusing such an interface is left to CanStartArpNd.
    EXPECT_TRUE(CLearningNiUtils::IsArpNdRequired(&MakeStack({kEth}), nullptr));
}

TEST_F(NiUtils, UpdateIfStateWritesTheGatewayMacAndKeepsAnAppliedInterfaceApplied) {
    CIpv4If& v4 = MakeV4();
    CIpv6If& v6 = MakeV6("2001:db8::2", "2001:db8::1");
    // Brings both interfaces to the clean state first. Without this the checks in the loop could
    // not show that writing the outcome leaves an applied interface applied.
    framework::CScriptable::MarkAllApplied();
    const CMacAddress mac("00:11:22:33:44:55");
    for (core::CEmulatedIf* ipIf : {static_cast<core::CEmulatedIf*>(&v4), static_cast<core::CEmulatedIf*>(&v6)}) {
        ASSERT_EQ(ipIf->GetObjectState(), framework::CScriptable::STATE_CLEAN);
        EXPECT_TRUE(CLearningNiUtils::UpdateIfState(ipIf->GetObjectHandle(), 0, mac));
        EXPECT_EQ(ipIf->GetObjectState(), framework::CScriptable::STATE_CLEAN);
    }
    EXPECT_EQ(v4.GetGatewayMac(), mac);
    EXPECT_EQ(v4.GetGatewayMacResolveState(), 0);
    EXPECT_EQ(v6.GetGatewayMac(), mac);

    // Made after MarkAllApplied, so it is not clean when the write comes. The write must store
    // state 2 without making the interface look applied.
    CIpv4If& fresh = MakeV4();
    EXPECT_TRUE(CLearningNiUtils::UpdateIfState(fresh.GetObjectHandle(), 2, CLearningNiUtils::m_zeroMac));
    EXPECT_NE(fresh.GetObjectState(), framework::CScriptable::STATE_CLEAN) << "only state 3 is restored";
    EXPECT_EQ(fresh.GetGatewayMacResolveState(), 2);

    // GRE below IPv4 means that no IP layer is found, so there is nowhere to write and the result
    // is false, as for an unknown handle.
    EXPECT_FALSE(CLearningNiUtils::UpdateIfState(MakeStack({kV4, kGre, kEth}).GetObjectHandle(), 0, mac));
    EXPECT_FALSE(CLearningNiUtils::UpdateIfState(0xDEAD0u, 0, mac));
}

TEST_F(NiUtils, GatewayLearningStateIsWrittenForIpv4AndForIpv6OnlyWhenLearning) {
    const CMacAddress mac("00:11:22:33:44:55");
    struct Writer {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the MAC
        // therefore comes in as an argument, which the first writer ignores.
        bool (*write)(std::uint32_t handle, const CMacAddress& mac);
        bool writesOutcome;
    };
    const Writer writers[] = {
        {"alone", [](std::uint32_t handle, const CMacAddress&) {
             return CLearningNiUtils::UpdateIfGatewayState(handle, 4, CLearningNiUtils::m_zeroMac);
         }, false},
        {"with the outcome", [](std::uint32_t handle, const CMacAddress& outcome) {
             return CLearningNiUtils::UpdateIpLayerState(handle, 0, outcome, 4);
         }, true},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        CIpv4If& v4 = MakeV4();
        CIpv6If& v6 = MakeV6("2001:db8::2", "2001:db8::1");
        CIpv6If& learning = MakeV6("2001:db8::3", "2001:db8::1");
        learning.SetEnableGatewayLearning(true);
        for (CNetworkInterface* interface : std::initializer_list<CNetworkInterface*>{&v4, &v6, &learning})
            EXPECT_TRUE(writer.write(interface->GetObjectHandle(), mac));
        // The first writer passes the zero MAC and the second passes mac, so the expected gateway
        // MAC depends on the writer while the learning state is 4 for both.
        const CMacAddress& outcome = writer.writesOutcome ? mac : CLearningNiUtils::m_zeroMac;
        EXPECT_EQ(v4.GetGatewayMac(), outcome);
        EXPECT_EQ(v6.GetGatewayMac(), outcome);
        EXPECT_EQ(learning.GetGatewayMac(), outcome);
        EXPECT_EQ(v4.GetGatewayLearningState(), 4);
        // The write returned true for this interface too, so success does not mean that the
        // learning state was stored: IPv6 without gateway learning keeps 0 and takes just the MAC.
        EXPECT_EQ(v6.GetGatewayLearningState(), 0);
        EXPECT_EQ(learning.GetGatewayLearningState(), 4);
        EXPECT_FALSE(writer.write(MakeStack({kEth}).GetObjectHandle(), mac));
        EXPECT_FALSE(writer.write(0xDEAD0u, mac));
    }
    CIpv4If& untouched = MakeV4();
    // 9 is neither the starting 0 nor the 4 written above, so a default slipping through the
    // omitted argument would be seen.
    untouched.SetGatewayLearningState(9);
    EXPECT_TRUE(CLearningNiUtils::UpdateIpLayerState(untouched.GetObjectHandle(), 0, mac));
    EXPECT_EQ(untouched.GetGatewayLearningState(), 9) << "no gateway learning state given, none written";
}

TEST_F(NiUtils, ArpCacheLineOfAResolvedInterface) {
    CIpv4If& v4 = MakeV4();
    v4.SetGatewayMac(CMacAddress("00:11:22:33:44:55"));
    CIpv6If& v6 = MakeV6("2001:db8::2", "2001:db8::1");
    // The gateway MAC plays no part in this refusal: it is the state of the interface's own
    // address that makes the line fail.
    CIpv4If& unresolved = MakeV4();
    unresolved.SetAddrResolveState(1);
    // Created directly under the project, so there is no device to name and the line comes back
    // empty.
    auto& orphan = dynamic_cast<CIpv4If&>(*framework::CScriptableCreator::Create(kV4, &Project()));

    // The old text must be replaced, not added to.
    std::string line = "stale";
    EXPECT_TRUE(CLearningNiUtils::GenerateArpCacheString(&v4, line));
    EXPECT_EQ(line, "Dev\t10.0.0.2\t10.0.0.1\t00:11:22:33:44:55");
    EXPECT_TRUE(CLearningNiUtils::GenerateArpCacheString(&v6, line));
    // No gateway MAC was set here, so the zero MAC is printed and the call still succeeds.
    EXPECT_EQ(line, "Dev\t2001:db8::2\t2001:db8::1\t00:00:00:00:00:00");
    // Given texts replace the three columns after the device name. They do not get round the
    // address check, as the unresolved interface below shows.
    EXPECT_TRUE(CLearningNiUtils::GenerateArpCacheString(&v4, line, "a", "b", "c"));
    EXPECT_EQ(line, "Dev\ta\tb\tc");
    EXPECT_FALSE(CLearningNiUtils::GenerateArpCacheString(&unresolved, line));
    // On failure the line can already hold the device name and a tab, so callers must go by the
    // result and not by whether the line is empty.
    EXPECT_EQ(line, "Dev\t");
    EXPECT_FALSE(CLearningNiUtils::GenerateArpCacheString(&unresolved, line, "a", "b", "c"));
    EXPECT_FALSE(CLearningNiUtils::GenerateArpCacheString(&orphan, line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(CLearningNiUtils::GenerateArpCacheString(nullptr, line));
}

// These conversions use neither a device nor a project, so the test does without the fixture.
TEST(NiUtilsValues, TargetAddressTextAndIlMac) {
    struct Case {
        std::uint32_t kind;
        std::array<std::uint8_t, 16> bytes;
        std::string text;
    };
    // Kind 0 reads four bytes and ignores the 0xFF after them. Other kinds, here 1 and 7, are read
    // as sixteen bytes of IPv6, so an unexpected kind still gives text.
    const Case cases[] = {
        {0, {10, 0, 0, 1, 0xFF}, "10.0.0.1"},
        {1, {}, "::"},
        {7, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:db8::1"},
    };
    for (const Case& c : cases) {
        targetAddress_t target;
        target.kind = c.kind;
        std::copy(c.bytes.begin(), c.bytes.end(), target.address);
        EXPECT_EQ(CLearningNiUtils::GetIpAsStringFromTargetAddressType(target), c.text);
    }
    // The bytes are in the order in which the address is written, with 0x02 first and no swapping.
    const ifSetup_1_bll::MacAddress_t il{{0x02, 0x10, 0x92, 0x00, 0x00, 0x02}};
    EXPECT_EQ(CLearningNiUtils::IlToBllMac(il), CMacAddress("02:10:92:00:00:02"));
    EXPECT_EQ(CLearningNiUtils::m_zeroMac.ToString(), "00:00:00:00:00:00");
    EXPECT_EQ(CLearningNiUtils::m_zeroIp.ToString(), "0.0.0.0");
    EXPECT_EQ(CLearningNiUtils::m_zeroIp6.ToString(), "::");
}

}  // namespace
}  // namespace zel::arp::test
