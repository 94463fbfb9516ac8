// Which ports and stream blocks L2 learning and ARP/ND can run on: the port's active PHY, raw custom
// stream blocks, the header sequences of raw stream blocks and the interface stacks of bound ones.
#include "L2SelectFixture.h"

#include <core/CEthIIIf.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CPppoeIf.h>
#include <core/CSerialPhy.h>
#include <core/CVlanIf.h>
#include <core/CWimaxIf.h>

namespace zel::arp::test {
namespace {

using framework::ClassId;
using framework::LOG_DEBUG;

constexpr ClassId kEth = core::CEthIIIf::CLASS_ID;
constexpr ClassId kVlan = core::CVlanIf::CLASS_ID;
constexpr ClassId kIpv4 = core::CIpv4If::CLASS_ID;
constexpr ClassId kIpv6 = core::CIpv6If::CLASS_ID;
constexpr ClassId kWimax = core::CWimaxIf::CLASS_ID;
constexpr ClassId kPppoe = core::CPppoeIf::CLASS_ID;

using CapabilityChecksTest = L2SelectFixture;

// One row of the port test; the name serves both as the port's name and as the trace that
// identifies a failing row.
struct PhyCase {
    const char* name;
    // 0 for a port without an active PHY.
    ClassId phyClass;
    // The answer outside simulation mode. With the mode on, the test expects true for every row,
    // the serial PHY and the port without a PHY included.
    bool capable;
};

TEST_F(CapabilityChecksTest, APortIsCapableByTheClassOfItsActivePhyAndEveryPortIsInSimulationMode) {
    // The test PHYs' ids are read through GetMetaClassStatic() rather than CLASS_ID, so that their
    // HostClass object is constructed before MakePort asks the creator for that class. 0x01032000
    // comes from the same template as the two capable ids and differs from them in its id alone,
    // which shows that deriving from CPhy is not enough.
    const std::vector<PhyCase> cases = {
        {"Ethernet", core::CEthernetPhy::CLASS_ID, true},
        {"0x01030000", CTestPhy<0x01030000>::GetMetaClassStatic().GetClassId(), true},
        {"0x01031000", CTestPhy<0x01031000>::GetMetaClassStatic().GetClassId(), true},
        {"serial", core::CSerialPhy::CLASS_ID, false},
        {"another PHY subclass", CTestPhy<0x01032000>::GetMetaClassStatic().GetClassId(), false},
        {"no active PHY", 0, false},
    };
    for (const PhyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An id of 0 has to take the other branch, since MakePort would ask the creator for a
        // class of that id and expects a PHY back.
        const core::CPort& made = c.phyClass ? MakePort(c.name, c.phyClass) : MakePortWithoutPhy(c.name);
        const std::uint32_t port = made.GetObjectHandle();
        EXPECT_EQ(TxHelper::IsPortActivePhyL2LearningCapable(port), c.capable);
        // The mode is a switch on the single CZelSystem instance, so it is turned off again before
        // the next row. Left on, the serial row's first check would get true where false is
        // expected.
        SetSimulationMode(true);
        EXPECT_TRUE(TxHelper::IsPortActivePhyL2LearningCapable(port));
        SetSimulationMode(false);
    }
}

TEST_F(CapabilityChecksTest, APortWithoutActivePhyOrAHandleOfNoPortIsNotCapableAndSaysWhy) {
    const core::CPort& bare = MakePortWithoutPhy("bare");
    // An object that exists but is no port: its handle must be refused with the same text as
    // 999999, which belongs to no object.
    const auto& device = Make<core::CEmulatedDevice>(Project());
    EXPECT_FALSE(TxHelper::IsPortActivePhyL2LearningCapable(bare.GetObjectHandle()));
    EXPECT_FALSE(TxHelper::IsPortActivePhyL2LearningCapable(device.GetObjectHandle()));
    EXPECT_FALSE(TxHelper::IsPortActivePhyL2LearningCapable(999999));
    // The vectors are compared whole, so the three calls must log one debug line each, in call
    // order, and creating the port and the device must add none to this logger.
    EXPECT_EQ(Lines(kHelperLog, LOG_DEBUG),
              (std::vector<std::string>{"Couldn't find ActivePhy for port hnd: " + Text(bare),
                                        "Cannot find object for port handle: " + Text(device),
                                        "Cannot find object for port handle: 999999"}));
}

struct RawCase {
    const char* name;
    // Outermost header first, the order in which they are added to the block.
    std::vector<const char*> headers;
    bool l2Learning;
    bool arpNd;
    bool rawCustom;
};

TEST_F(CapabilityChecksTest, ARawStreamBlockIsJudgedByItsFirstHeadersInFrameOrder) {
    // The rows fix three rules. A leading WiMAX header is passed over, but Ethernet II must follow
    // it. ARP/ND also needs IPv4 or IPv6 directly after Ethernet II, so a custom header in between
    // leaves L2 learning true and ARP/ND false. A block is raw custom when its first header is
    // custom, even with Ethernet II behind it, while a block without headers is not.
    const std::vector<RawCase> cases = {
        {"Ethernet II", {"ethernet:EthernetII"}, true, false, false},
        {"Ethernet II, IPv4", {"ethernet:EthernetII", "ipv4:IPv4"}, true, true, false},
        {"Ethernet II, IPv6, more", {"ethernet:EthernetII", "ipv6:IPv6", "custom:Custom"}, true, true, false},
        {"WiMAX, Ethernet II, IPv4", {"wimax:wimax", "ethernet:EthernetII", "ipv4:IPv4"}, true, true, false},
        {"WiMAX, Ethernet II", {"wimax:wimax", "ethernet:EthernetII"}, true, false, false},
        {"WiMAX alone", {"wimax:wimax"}, false, false, false},
        {"IPv4 alone", {"ipv4:IPv4"}, false, false, false},
        {"Ethernet II, custom, IPv4", {"ethernet:EthernetII", "custom:Custom", "ipv4:IPv4"}, true, false, false},
        {"custom first", {"custom:Custom", "ethernet:EthernetII"}, false, false, true},
        {"no header", {}, false, false, false},
    };
    core::CPort& port = MakePort("port");
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh block per row, as headers add up on a block. It gets no traffic path, so it
        // counts as raw.
        l2l3::CStreamBlock& block = MakeBlock(port, c.name);
        // AddHeaders takes an initializer list, which cannot be built from a vector, hence one
        // call per header; each header is named after the number of headers the block has by then.
        for (const char* header : c.headers) AddHeaders(block, {header});
        const std::uint32_t handle = block.GetObjectHandle();
        EXPECT_EQ(TxHelper::IsRawStrmBlkL2LearningCapable(handle), c.l2Learning);
        // The general check must give a block without traffic paths the same answer as the raw
        // one.
        EXPECT_EQ(TxHelper::IsStrmBlkL2LearningCapable(handle), c.l2Learning);
        EXPECT_EQ(TxHelper::IsRawStrmBlkArpNdCapable(handle), c.arpNd);
        EXPECT_EQ(TxHelper::IsStrmBlkArpNdCapable(handle), c.arpNd);
        EXPECT_EQ(TxHelper::IsRawCustomStrmBlk(handle), c.rawCustom);
    }
}

TEST_F(CapabilityChecksTest, ABoundStreamBlockIsNeverRawCustomAndHandlesOfNoStreamBlockPassNoCheck) {
    core::CPort& port = MakePort("port");
    l2l3::CStreamBlock& bound = MakeBlock(port, "bound");
    // As a raw block this one would be raw custom, like the "custom first" row above; the traffic
    // path added next is what turns the answer to false.
    AddHeaders(bound, {"custom:Custom"});
    bound.AddTrafficPath(MakeStack(port, {kIpv4, kEth}), MakeStack(port, {kIpv4, kEth}));
    EXPECT_FALSE(TxHelper::IsRawCustomStrmBlk(bound.GetObjectHandle()));
    // The u suffix gives both elements one unsigned type, which the braced list needs for its type
    // to be deduced.
    for (const std::uint32_t handle : {port.GetObjectHandle(), 999999u}) {
        EXPECT_FALSE(TxHelper::IsRawCustomStrmBlk(handle));
        EXPECT_FALSE(TxHelper::IsStrmBlkL2LearningCapable(handle));
        EXPECT_FALSE(TxHelper::IsStrmBlkArpNdCapable(handle));
    }
}

struct StackCase {
    const char* name;
    // Top layer first, so the last class is the one nearest the port; MakeStack takes its classes
    // in the same order.
    CLearningCommandHelper::InterfaceClassList classes;
    bool l2Learning;
    bool arpNd;
};

// Read each row from its end. After an optional WiMAX layer, Ethernet II must come for L2
// learning; ARP/ND then passes over VLAN layers and needs IPv4 or IPv6. So IPv4 / VLAN / Ethernet
// II / WiMAX passes both, while IPv4 / PPPoE / Ethernet II fails ARP/ND because PPPoE is met
// before IPv4. With PPPoE above IPv4 the answer is already settled at IPv4. Two tests share the
// table: one passes the class lists directly, the other builds the stacks.
const std::vector<StackCase> kStackCases = {
    {"Ethernet II", {kEth}, true, false},
    {"IPv4 / Ethernet II", {kIpv4, kEth}, true, true},
    {"IPv6 / VLAN / VLAN / Ethernet II", {kIpv6, kVlan, kVlan, kEth}, true, true},
    {"IPv4 / PPPoE / Ethernet II", {kIpv4, kPppoe, kEth}, true, false},
    {"VLAN / Ethernet II", {kVlan, kEth}, true, false},
    {"Ethernet II / WiMAX", {kEth, kWimax}, true, false},
    {"IPv4 / Ethernet II / WiMAX", {kIpv4, kEth, kWimax}, true, true},
    {"IPv4 / VLAN / Ethernet II / WiMAX", {kIpv4, kVlan, kEth, kWimax}, true, true},
    {"WiMAX", {kWimax}, false, false},
    {"IPv4 / WiMAX", {kIpv4, kWimax}, false, false},
    {"IPv4 / VLAN", {kIpv4, kVlan}, false, false},
    {"PPPoE / IPv4 / Ethernet II", {kPppoe, kIpv4, kEth}, true, true},
    {"empty", {}, false, false},
};

TEST_F(CapabilityChecksTest, AnInterfaceStackIsReadFromTheLayerNearestThePort) {
    for (const StackCase& c : kStackCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TxHelper::IsNICombinationL2LearningCapable(c.classes), c.l2Learning);
        EXPECT_EQ(TxHelper::IsNICombinationArpNdCapable(c.classes), c.arpNd);
    }
}

TEST_F(CapabilityChecksTest, ABoundStreamBlockIsJudgedByTheStacksOfItsSourceEndpoints) {
    core::CPort& port = MakePort("port");
    // Capable by both checks, so that a false answer in a row can only come from its source stack.
    core::CNetworkInterface& destination = MakeStack(port, {kIpv4, kEth});
    for (const StackCase& c : kStackCases) {
        // MakeStack returns the top layer and so needs at least one class; the empty list is
        // covered by the test above.
        if (c.classes.empty()) continue;
        SCOPED_TRACE(c.name);
        l2l3::CStreamBlock& block = MakeBlock(port, c.name);
        // Judged by this header alone the block would fail both checks, as the "IPv4 alone" row
        // shows, so a true answer proves that the general checks went by the source stack.
        AddHeaders(block, {"ipv4:IPv4"});
        block.AddTrafficPath(MakeStack(port, {c.classes.begin(), c.classes.end()}), destination);
        EXPECT_EQ(TxHelper::IsBoundStrmBlkL2LearningCapable(block.GetObjectHandle()), c.l2Learning);
        EXPECT_EQ(TxHelper::IsStrmBlkL2LearningCapable(block.GetObjectHandle()), c.l2Learning);
        EXPECT_EQ(TxHelper::IsBoundStrmBlkArpNdCapable(block.GetObjectHandle()), c.arpNd);
        EXPECT_EQ(TxHelper::IsStrmBlkArpNdCapable(block.GetObjectHandle()), c.arpNd);
    }
}

TEST_F(CapabilityChecksTest, EverySourceEndpointMustPassAndALayerTheSkipQueryNamesIsPassedOver) {
    core::CPort& port = MakePort("port");
    core::CNetworkInterface& destination = MakeStack(port, {kIpv4, kEth});
    l2l3::CStreamBlock& skipped = MakeBlock(port, "skipped");
    core::CNetworkInterface& overPppoe = MakeStack(port, {kIpv4, kPppoe, kEth});
    // The layer under IPv4 is PPPoE. Without the skip mark this stack fails ARP/ND, as in the
    // stack table; with it, IPv4 counts as sitting on Ethernet II.
    overPppoe.GetStackedOnInterface()->SetSkipInStack(1);
    skipped.AddTrafficPath(overPppoe, destination);
    EXPECT_TRUE(TxHelper::IsBoundStrmBlkArpNdCapable(skipped.GetObjectHandle()));

    l2l3::CStreamBlock& twoSources = MakeBlock(port, "two sources");
    twoSources.AddTrafficPath(MakeStack(port, {kIpv4, kEth}), destination);
    // Here IPv4 is nearest the port, so this source fails. The first source would pass alone,
    // which shows that one good source does not carry the block.
    twoSources.AddTrafficPath(MakeStack(port, {kEth, kIpv4}), destination);
    EXPECT_FALSE(TxHelper::IsBoundStrmBlkL2LearningCapable(twoSources.GetObjectHandle()));

    l2l3::CStreamBlock& fromPort = MakeBlock(port, "from a port");
    // A port as source has no interface stack to read, so the bound check must answer false
    // although the port itself has an Ethernet PHY.
    fromPort.AddTrafficPath(port, destination);
    EXPECT_FALSE(TxHelper::IsBoundStrmBlkL2LearningCapable(fromPort.GetObjectHandle()));

    l2l3::CStreamBlock& noSource = MakeBlock(port, "no source");
    // These headers would pass both raw checks; the bound checks must not fall back on them when
    // there is no source endpoint.
    AddHeaders(noSource, {"ethernet:EthernetII", "ipv4:IPv4"});
    EXPECT_FALSE(TxHelper::IsBoundStrmBlkL2LearningCapable(noSource.GetObjectHandle()));
    EXPECT_FALSE(TxHelper::IsBoundStrmBlkArpNdCapable(noSource.GetObjectHandle()));
}

TEST_F(CapabilityChecksTest, AStackThatLoopsBackEndsTheWalk) {
    core::CPort& port = MakePort("port");
    core::CNetworkInterface& top = MakeStack(port, {kIpv4, kEth});
    // Ethernet II now rests on the IPv4 layer above it, so following the stack downwards leads
    // round in a circle. The walk must stop on meeting IPv4 again without counting it twice: as
    // IPv4, Ethernet II the stack passes, but a second IPv4 at the end would be nearest the port
    // and fail it.
    top.GetStackedOnInterface()->StackOn(top);
    l2l3::CStreamBlock& block = MakeBlock(port, "looped");
    block.AddTrafficPath(top, MakeStack(port, {kIpv4, kEth}));
    EXPECT_TRUE(TxHelper::IsBoundStrmBlkL2LearningCapable(block.GetObjectHandle()));
}

}  // namespace
}  // namespace zel::arp::test
