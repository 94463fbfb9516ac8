// Interface stacks, PortInterface_1 and command_2 both ways between the plug-in and the chassis.
#include "EveryLayerStack.h"
#include "WireTrip.h"

#include "il/Command2Messages.h"
#include "il/InterfaceStackWriter.h"
#include "il/Learning1Messages.h"
#include "il/PortInterface1Messages.h"
#include "il/SharedMessageBodies.h"

#include <ilwire/CommandWire.h>
#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>
#include <ilwire/PortInterfaceWire.h>
#include <ilwire/WireFormatError.h>

#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <tuple>

namespace {

namespace wire = chassis::il::wire;
using namespace IFSETUP_1_bll;
using il_test::Addr;
using il_test::EveryLayerStack;

// Compares the raw bytes of a sent address with the array read back; one template serves the IPv4,
// IPv6 and MAC types.
template <typename Address, std::size_t N>
bool Same(const Address& sent, const std::array<std::uint8_t, N>& got) {
    // Comparing runs over the length of got, so a sent address of another size must not compile:
    // it would be read past its end or compared in part.
    static_assert(sizeof sent.address == N);
    return std::equal(got.begin(), got.end(), sent.address);
}

template <typename Address, std::size_t N>
bool SameList(const std::vector<Address>& sent, const std::vector<std::array<std::uint8_t, N>>& got) {
    // Checked first, so that got[i] below stays within bounds. Order matters, and two empty lists
    // count as the same.
    if (sent.size() != got.size()) return false;
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (!Same(sent[i], got[i])) return false;
    return true;
}

// The head values are the same in the layers checked except for the handle, which tells them
// apart: a head attached to the wrong layer shows as a wrong bllHandle.
void ExpectHead(const wire::InterfaceHead& got, std::uint32_t handle) {
    EXPECT_TRUE(got.isRange);
    EXPECT_FALSE(got.isDirectlyConnected);
    EXPECT_EQ(got.ifCountPerLowerIf, 2u);
    EXPECT_EQ(got.ifRecycleCount, 3u);
    EXPECT_EQ(got.totalCount, 4u);
    EXPECT_EQ(got.bllHandle, handle);
    // Derived from the handle, so layer 300 must carry 301; a reader that mixes up the two fields
    // fails.
    EXPECT_EQ(got.affiliatedInterface, handle + 1);
}

// Shared by IPv4 and IPv6, whose layers have the same members here. Addresses are compared with
// what was sent, while plain numbers are written out and must match what EveryLayerStack() fills
// in.
template <typename Sent, typename Got>
void ExpectIp(const Sent& s, const Got& g, std::uint32_t handle) {
    ExpectHead(g.head, handle);
    EXPECT_TRUE(Same(s.Address, g.address));
    EXPECT_TRUE(Same(s.AddrStep, g.addrStep));
    EXPECT_TRUE(Same(s.AddrStepMask, g.addrStepMask));
    EXPECT_TRUE(g.skipReserved);
    EXPECT_TRUE(SameList(s.AddrList, g.addrList));
    // The repeat and recycle counts 6, 9 and 11 differ, so exchanged members are noticed.
    EXPECT_EQ(g.addrRepeatCount, 6u);
    EXPECT_EQ(g.prefixLength, 24);
    EXPECT_TRUE(g.enableGatewayLearning);
    EXPECT_TRUE(Same(s.Gateway, g.gateway));
    EXPECT_TRUE(Same(s.GatewayStep, g.gatewayStep));
    EXPECT_EQ(g.gatewayRepeatCount, 9u);
    EXPECT_TRUE(SameList(s.GatewayList, g.gatewayList));
    EXPECT_EQ(g.gatewayRecycleCount, 11u);
    EXPECT_TRUE(Same(s.GatewayMac, g.gatewayMac));
}

// Changing a value in EveryLayerStack() means changing it here as well. A failed ASSERT leaves
// this function only; the caller carries on.
void ExpectEveryLayer(const NetworkInterfaceStack_t& s, const wire::InterfaceStack& g) {
    ASSERT_EQ(g.layers.size(), 13u);
    // The first twelve entries have the types numbered 0 to 11 in order, each the first of its own
    // list.
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(static_cast<std::int32_t>(g.layers[i].type), static_cast<std::int32_t>(i));
        EXPECT_EQ(g.layers[i].indexInList, 0u);
    }
    // The thirteenth entry is a second IPv4 layer. Its type and indexInList together lead to
    // g.ipv4[1], which is how the layer order is kept while the layers themselves lie in lists by
    // type.
    EXPECT_EQ(g.layers[12].type, wire::LayerType::Ipv4);
    EXPECT_EQ(g.layers[12].indexInList, 1u);

    // The size is asserted before indexing, here and for the lists below, so a missing layer ends
    // the check instead of reading outside the vector.
    ASSERT_EQ(g.ipv6.size(), 1u);
    ExpectIp(s.Ipv6InterfaceList[0], g.ipv6[0], 100);
    EXPECT_EQ(g.ipv6[0].hopLimit, 255);
    EXPECT_EQ(g.ipv6[0].trafficClass, 0xB8);
    // Twenty bits all set, the largest IPv6 flow label.
    EXPECT_EQ(g.ipv6[0].flowLabel, 0xFFFFFu);
    ASSERT_EQ(g.ipv4.size(), 2u);
    // The second of the two IPv4 layers is the one compared, which shows that it was not merged
    // with or replaced by the first.
    ExpectIp(s.Ipv4InterfaceList[1], g.ipv4[1], 200);
    EXPECT_EQ(g.ipv4[1].ttl, 64);
    EXPECT_EQ(g.ipv4[1].tos, 0x10);

    ASSERT_EQ(g.ethII.size(), 1u);
    const EthIIInterface_t& eth = s.EthIIInterfaceList[0];
    ExpectHead(g.ethII[0].head, 300);
    EXPECT_TRUE(Same(eth.SourceMac, g.ethII[0].sourceMac));
    EXPECT_TRUE(Same(eth.SrcMacStep, g.ethII[0].srcMacStep));
    EXPECT_TRUE(SameList(eth.SrcMacList, g.ethII[0].srcMacList));
    EXPECT_TRUE(Same(eth.SrcMacStepMask, g.ethII[0].srcMacStepMask));
    EXPECT_EQ(g.ethII[0].srcMacRepeatCount, 5u);

    ASSERT_EQ(g.vlan.size(), 1u);
    ExpectHead(g.vlan[0].head, 400);
    EXPECT_EQ(g.vlan[0].vlanId, 4094);
    // Steps are signed although the ids are not; a reader that took this as unsigned 16 bits would
    // give 65533.
    EXPECT_EQ(g.vlan[0].idStep, -3);
    // 65535 exceeds the twelve bits of a VLAN id, yet it must pass through unchanged: the list is
    // carried as plain 16-bit numbers.
    EXPECT_EQ(g.vlan[0].idList, (wire::U16List{100, 200, 65535}));
    EXPECT_EQ(g.vlan[0].idRepeatCount, 7);
    EXPECT_EQ(g.vlan[0].priority, 5);
    EXPECT_EQ(g.vlan[0].cfi, 1);
    // Above 32767, so it would come out negative from a signed 16-bit member.
    EXPECT_EQ(g.vlan[0].tpid, 0x88A8);

    ASSERT_EQ(g.mpls.size(), 1u);
    const wire::MplsLayer& mpls = g.mpls[0];
    ExpectHead(mpls.head, 500);
    // 2^20 - 1, the largest MPLS label.
    EXPECT_EQ(mpls.label, 1048575u);
    EXPECT_EQ(mpls.labelResolveState, 2);
    EXPECT_EQ(mpls.labelStep, -16);
    EXPECT_EQ(mpls.labelList, (wire::U32List{16, 17}));
    EXPECT_EQ(mpls.labelRepeatCount, 3);
    EXPECT_EQ(mpls.experimentalBits, 5);
    EXPECT_EQ(mpls.ttl, 63);
    EXPECT_EQ(mpls.stackBit, 1);
    EXPECT_TRUE(Same(s.MplsInterfaceList[0].DstMac, mpls.dstMac));
    EXPECT_EQ(mpls.bindCount, 9u);

    ASSERT_EQ(g.ppp.size(), 1u);
    ExpectHead(g.ppp[0].head, 600);
    EXPECT_EQ(g.ppp[0].protocolId, 0x0021);
    ASSERT_EQ(g.hdlc.size(), 1u);
    ExpectHead(g.hdlc[0].head, 900);
    EXPECT_EQ(g.hdlc[0].protocolType, 0x0800);

    ASSERT_EQ(g.pppoe.size(), 1u);
    const wire::PppoeLayer& pppoe = g.pppoe[0];
    ExpectHead(pppoe.head, 700);
    EXPECT_EQ(pppoe.sessionId, 0x1234);
    // The step must keep its sign beside an unsigned id: -1, not 65535.
    EXPECT_EQ(pppoe.sessionIdStep, -1);
    EXPECT_EQ(pppoe.sessionIdList, (wire::U16List{1, 2}));
    EXPECT_EQ(pppoe.sessionIdRepeatCount, 3);
    EXPECT_TRUE(Same(s.PppoeInterfaceList[0].PeerMacAddr, pppoe.peerMacAddr));
    EXPECT_TRUE(SameList(s.PppoeInterfaceList[0].PeerMacAddrList, pppoe.peerMacAddrList));

    ASSERT_EQ(g.gre.size(), 1u);
    const wire::GreLayer& gre = g.gre[0];
    ExpectHead(gre.head, 800);
    // The flags alternate, so two neighbours read in the wrong order are noticed.
    EXPECT_TRUE(gre.checksumEnabled);
    EXPECT_FALSE(gre.inFlowKeyFieldEnabled);
    // The inbound key arrives although its enable flag is false: the flag does not suppress the
    // value.
    EXPECT_EQ(gre.rxFlowKeyField, 0xCAFEu);
    EXPECT_TRUE(gre.outFlowKeyFieldEnabled);
    EXPECT_EQ(gre.txFlowKeyField, 0xBEEFu);
    EXPECT_FALSE(gre.seqNumEnabled);
    // Both end points travel, whichever IP version the tunnel uses.
    EXPECT_TRUE(Same(s.GreInterfaceList[0].RemoteTunnelEndPointV4, gre.remoteTunnelEndPointV4));
    EXPECT_TRUE(Same(s.GreInterfaceList[0].RemoteTunnelEndPointV6, gre.remoteTunnelEndPointV6));

    ASSERT_EQ(g.wimax.size(), 1u);
    const wire::WimaxLayer& wimax = g.wimax[0];
    const WimaxInterface_t& sw = s.WimaxInterfaceList[0];
    ExpectHead(wimax.head, 1000);
    EXPECT_TRUE(Same(sw.SsMac, wimax.ssMac));
    EXPECT_TRUE(Same(sw.SsMacStep, wimax.ssMacStep));
    EXPECT_TRUE(SameList(sw.SsMacList, wimax.ssMacList));
    EXPECT_TRUE(Same(sw.SsMacStepMask, wimax.ssMacStepMask));
    EXPECT_EQ(wimax.ssMacRepeatCount, 5u);
    EXPECT_TRUE(Same(sw.TransceiverMac, wimax.transceiverMac));
    EXPECT_EQ(wimax.secondMgmtCid, 0x7777);

    ASSERT_EQ(g.l2tpv2.size(), 1u);
    const wire::L2tpv2Layer& l2 = g.l2tpv2[0];
    const L2tpv2Interface_t& sl = s.L2tpv2InterfaceList[0];
    ExpectHead(l2.head, 1100);
    EXPECT_TRUE(Same(sl.RemoteIpv4Addr, l2.remoteIpv4Addr));
    EXPECT_TRUE(Same(sl.RemoteIpv4AddrStep, l2.remoteIpv4AddrStep));
    EXPECT_TRUE(Same(sl.RemoteIpv4AddrStepMask, l2.remoteIpv4AddrStepMask));
    // From here the numbers run on from 13 to 28, apart from the port and its step, so nearly
    // every member has a value of its own and a mix-up points to its source.
    EXPECT_EQ(l2.remoteIpv4AddrRepeatCount, 13u);
    EXPECT_TRUE(SameList(sl.RemoteIpv4AddrList, l2.remoteIpv4AddrList));
    EXPECT_EQ(l2.localTunnelId, 15);
    // Negative steps stand between unsigned ids and counts, so both width and sign have to survive
    // the trip.
    EXPECT_EQ(l2.localTunnelIdStep, -16);
    EXPECT_EQ(l2.localTunnelIdRepeatCount, 17u);
    EXPECT_EQ(l2.localTunnelIdList, (wire::U16List{18}));
    EXPECT_EQ(l2.localSessionId, 19);
    EXPECT_EQ(l2.localSessionIdStep, -20);
    EXPECT_EQ(l2.localSessionIdRepeatCount, 21u);
    EXPECT_EQ(l2.localSessionIdList, (wire::U16List{22, 23}));
    EXPECT_EQ(l2.remoteTunnelIdList, (wire::U16List{24}));
    EXPECT_EQ(l2.remoteSessionIdList, (wire::U16List{25}));
    EXPECT_TRUE(l2.udpChecksumEnabled);
    EXPECT_EQ(l2.udpSrcPort, 1701);
    EXPECT_EQ(l2.udpSrcPortStep, -1);
    EXPECT_EQ(l2.udpSrcPortRepeatCount, 26u);
    EXPECT_EQ(l2.udpSrcPortList, (wire::U16List{27}));
    EXPECT_EQ(l2.udpDstPortList, (wire::U16List{28}));
    // The four option flags alternate as well, which exposes a shifted read.
    EXPECT_TRUE(l2.useSeq);
    EXPECT_FALSE(l2.useLength);
    EXPECT_TRUE(l2.useOffset);
    EXPECT_FALSE(l2.usePriority);

    ASSERT_EQ(g.itag.size(), 1u);
    const wire::ItagLayer& itag = g.itag[0];
    ExpectHead(itag.head, 1200);
    // Twenty-four bits all set, the largest service id of this tag.
    EXPECT_EQ(itag.isid, 0xFFFFFFu);
    EXPECT_EQ(itag.isidStep, -2);
    EXPECT_EQ(itag.isidList, (wire::U32List{1, 2, 3}));
    EXPECT_EQ(itag.isidRepeatCount, 4u);
    EXPECT_EQ(itag.priority, 7);
    EXPECT_TRUE(itag.dropEligible);
    EXPECT_FALSE(itag.noCustomerAddresses);
    // The reserved bits are passed on as sent, not cleared, and differ so that they cannot be
    // exchanged.
    EXPECT_EQ(itag.reservedBits1, 1);
    EXPECT_EQ(itag.reservedBits2, 2);
    EXPECT_TRUE(Same(s.ItagInterfaceList[0].BackboneDstMac, itag.backboneDstMac));
}

// A full stack followed by an empty one, so the tests also show that an empty stack keeps its
// place in the list. Being constants at namespace scope, they outlive a request that refers to
// them instead of copying.
const std::vector<NetworkInterfaceStack_t> kStacks{EveryLayerStack(), NetworkInterfaceStack_t{}};
// Deliberately unsorted, so a reader or writer that changes the order fails. Each block number is
// ten times the handle at the same place.
const std::vector<std::uint32_t> kHandles{3, 1, 2};
const std::vector<std::uint32_t> kBlocks{30, 10, 20};

void ExpectStacks(const std::vector<wire::InterfaceStack>& got) {
    ASSERT_EQ(got.size(), 2u);
    ExpectEveryLayer(kStacks[0], got[0]);
    // The empty stack must arrive as a stack without layers, not be dropped.
    EXPECT_TRUE(got[1].layers.empty() && got[1].ipv4.empty() && got[1].itag.empty());
}

// One request in both directions: write fills it as the plug-in does, check reads it as the
// chassis does. Copy tells the builder whether to copy the lists or to refer to them.
struct RequestCase {
    const char* name;
    std::function<void(wynrpc::Message&, bool copy)> write;
    std::function<void(const wynrpc::Message&)> check;
};

class StackAndPortRequestTrip : public ::testing::TestWithParam<std::tuple<RequestCase, bool>> {};

// Writes the request, passes it through the encoded form and checks what the chassis's reader
// makes of the result.
TEST_P(StackAndPortRequestTrip, ChassisReadsEveryMember) {
    const auto& [c, copy] = GetParam();
    wynrpc::Message request;
    c.write(request, copy);
    c.check(il_test::OverTheWire(request));
}

// Uses the same rows but ignores their check function, so a row added to kRequests is covered by
// both tests.
TEST_P(StackAndPortRequestTrip, GoesOutAsTheTreeItStandsFor) {
    const auto& [c, copy] = GetParam();
    wynrpc::Message request;
    c.write(request, copy);
    il_test::ExpectSentAsTheTreeItStandsFor(request);
}

const RequestCase kRequests[] = {
    {"learning_ConfigInterfaces_every_layer",
     [](wynrpc::Message& m, bool copy) { BuildLearningConfigInterfacesRequest(m, kStacks, copy); },
     [](const wynrpc::Message& m) { ExpectStacks(wire::ReadConfigInterfacesRequest(m)); }},
    {"learning_UpdateInterfaces_every_layer",
     [](wynrpc::Message& m, bool copy) { BuildLearningUpdateInterfacesRequest(m, kHandles, kStacks, copy); },
     [](const wynrpc::Message& m) {
         // The handles and the stacks travel in one request as two lists, and both must come back
         // in the order sent.
         const wire::UpdateInterfacesRequest update = wire::ReadUpdateInterfacesRequest(m);
         EXPECT_EQ(update.ifHandleList, kHandles);
         ExpectStacks(update.ifStackList);
     }},
    {"PortInterface_ConfigInterfaces",
     [](wynrpc::Message& m, bool copy) { BuildPortInterfaceConfigInterfacesRequest(m, kStacks, copy); },
     [](const wynrpc::Message& m) { ExpectStacks(wire::ReadPortInterfaceConfigInterfacesRequest(m)); }},
    {"PortInterface_DeleteInterfaces",
     [](wynrpc::Message& m, bool copy) { BuildPortInterfaceDeleteInterfacesRequest(m, kHandles, copy); },
     [](const wynrpc::Message& m) {
         EXPECT_EQ(wire::ReadPortInterfaceDeleteInterfacesRequest(m), kHandles);
         // The learning module's reader must refuse this request although its body has the same
         // form; the request name is what tells the two apart.
         EXPECT_THROW(wire::ReadDeleteInterfacesRequest(m), wire::WireFormatError);
     }},
    {"MapIfBlockIndexToIfName",
     [](wynrpc::Message& m, bool copy) { BuildMapIfBlockIndexToIfNameRequest(m, kHandles, kBlocks, copy); },
     [](const wynrpc::Message& m) {
         const wire::MapIfBlockIndexRequest map = wire::ReadMapIfBlockIndexToIfNameRequest(m);
         EXPECT_EQ(map.ifHandleList, kHandles);
         // Compared apart from the handles, so the two lists of equal type and length cannot be
         // exchanged unnoticed.
         EXPECT_EQ(map.ifBlockIndexList, kBlocks);
     }},
    {"MapIfBlockIndexToIfName_empty_lists",
     [](wynrpc::Message& m, bool copy) { BuildMapIfBlockIndexToIfNameRequest(m, {}, {}, copy); },
     [](const wynrpc::Message& m) {
         // Empty lists are valid and arrive as empty lists, not as an error.
         const wire::MapIfBlockIndexRequest map = wire::ReadMapIfBlockIndexToIfNameRequest(m);
         EXPECT_TRUE(map.ifHandleList.empty() && map.ifBlockIndexList.empty());
     }},
    {"ExecBg", [](wynrpc::Message& m, bool) { BuildExecBgRequest(m, "ping -c 3 192.0.2.1", true, 77); },
     [](const wynrpc::Message& m) {
         const wire::ExecBgRequest exec = wire::ReadExecBgRequest(m);
         EXPECT_EQ(exec.command, "ping -c 3 192.0.2.1");
         EXPECT_TRUE(exec.asyncOutput);
         EXPECT_EQ(exec.notifyId, 77u);
     }},
    {"ExecBg_empty_command", [](wynrpc::Message& m, bool) { BuildExecBgRequest(m, "", false, 0); },
     [](const wynrpc::Message& m) { EXPECT_EQ(wire::ReadExecBgRequest(m).command, ""); }},
    {"Quit", [](wynrpc::Message& m, bool) { BuildQuitRequest(m, -5); },
     [](const wynrpc::Message& m) { EXPECT_EQ(wire::ReadQuitRequest(m), -5); }},
};

// Nine rows times two copy settings give 18 instances of each test.
INSTANTIATE_TEST_SUITE_P(Requests, StackAndPortRequestTrip,
                         ::testing::Combine(::testing::ValuesIn(kRequests), ::testing::Bool()), [](const auto& info) {
                             // Without the suffix both copy settings of a row would yield the same
                             // name, and test names must be unique.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_copied" : "_referenced");
                         });

// The ConfigInterfaces requests read straight from their bytes, as the chassis's streaming reader does.
struct StreamCase {
    const char* name;
    void (*write)(wynrpc::Message&, const InterfaceStackList&, bool copy);
    // This and readDecoded are plain function pointers because the readers are overloaded: the
    // pointer's parameter type picks the overload, so a row can give the same name for both.
    std::vector<wire::InterfaceStack> (*read)(std::span<const std::uint8_t>);
    std::vector<wire::InterfaceStack> (*readDecoded)(const wynrpc::Message&);
};

const StreamCase kStreamRequests[] = {
    {"learning_ConfigInterfaces", BuildLearningConfigInterfacesRequest, wire::ReadConfigInterfacesRequest,
     wire::ReadConfigInterfacesRequest},
    {"PortInterface_ConfigInterfaces", BuildPortInterfaceConfigInterfacesRequest,
     wire::ReadPortInterfaceConfigInterfacesRequest, wire::ReadPortInterfaceConfigInterfacesRequest},
};

class StackStreamTrip : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StackStreamTrip, ChassisStreamReadsEveryMember) {
    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy);
        wynrpc::Message request;
        GetParam().write(request, kStacks, copy);
        // The encoded bytes are a temporary that lasts until ExpectStacks() returns, so the span
        // handed to the reader stays valid throughout.
        ExpectStacks(GetParam().read(wynrpc::Encode(request)));
    }
}

// Damaged bytes: the streaming reader refuses exactly what decoding and reading the values refuses, and
// reads the same stacks from what both take.
TEST_P(StackStreamTrip, RefusesWhatTheReaderOfDecodedValuesRefuses) {
    wynrpc::Message request;
    GetParam().write(request, kStacks, true);
    const std::vector<std::uint8_t> valid = wynrpc::Encode(request);
    // The fixed seed makes the damage repeatable: a failure reported for some n occurs again at
    // the same n.
    std::mt19937 random(7);
    for (int n = 0; n < 2000; ++n) {
        // Starts from the valid bytes in each round, so damage does not add up and one byte at
        // most differs.
        std::vector<std::uint8_t> bytes = valid;
        // The new byte may happen to equal the old one; then both readers must accept the request.
        bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        SCOPED_TRACE(n);
        std::vector<wire::InterfaceStack> streamed;
        std::vector<wire::InterfaceStack> decoded;
        bool streamRefused = false;
        bool decodedRefused = false;
        // Refusal is noted rather than asserted, since either outcome is fine as long as both
        // readers agree. An exception of another type escapes and fails the test.
        try {
            streamed = GetParam().read(bytes);
        } catch (const wynrpc::Rv_exception&) {
            streamRefused = true;
        }
        try {
            // Decoding is inside the try as well: damage may be found by the decoder or by the
            // reader of its values, and both count as a refusal.
            decoded = GetParam().readDecoded(wynrpc::Decode(bytes));
        } catch (const wynrpc::Rv_exception&) {
            decodedRefused = true;
        }
        ASSERT_EQ(streamRefused, decodedRefused);
        // After a refusal on both sides the two lists are still empty, so this holds and the loop
        // below does nothing.
        ASSERT_EQ(streamed.size(), decoded.size());
        for (std::size_t i = 0; i < streamed.size(); ++i) {
            // Compares the shape of the stacks through the lengths of their lists.
            ASSERT_EQ(streamed[i].layers.size(), decoded[i].layers.size());
            ASSERT_EQ(streamed[i].ipv4.size(), decoded[i].ipv4.size());
            ASSERT_EQ(streamed[i].l2tpv2.size(), decoded[i].l2tpv2.size());
        }
    }
}

TEST_P(StackStreamTrip, EveryPrefixOfTheBytesIsRefused) {
    wynrpc::Message request;
    GetParam().write(request, kStacks, true);
    const std::vector<std::uint8_t> bytes = wynrpc::Encode(request);
    // Runs from no bytes at all to one short of the whole; the full size is left out because it is
    // valid.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        // The span ends where the cut is, so the reader must notice the missing rest by itself.
        // The error expected here is Rv_wire_error, where the damage test accepts Rv_exception.
        EXPECT_THROW(GetParam().read(std::span(bytes.data(), size)), wynrpc::Rv_wire_error);
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, StackStreamTrip, ::testing::ValuesIn(kStreamRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StackAndPortRequest, DeleteInterfacesOfTheTwoModulesDifferOnlyInTheName) {
    wynrpc::Message learning, port;
    BuildLearningDeleteInterfacesRequest(learning, kHandles, true);
    BuildPortInterfaceDeleteInterfacesRequest(port, kHandles, true);
    EXPECT_EQ(learning.get_request_name(), "learning_1.DeleteInterfaces");
    // Once the port request has the learning name, equal bytes prove that nothing else differs.
    port.set_request_name(learning.get_request_name());
    EXPECT_EQ(wynrpc::Encode(learning), wynrpc::Encode(port));
}

// The opposite direction: write fills the reply or notification as the chassis does, and check
// reads it as the plug-in does. There is no copy setting.
struct ReplyCase {
    const char* name;
    std::function<void(wynrpc::Message&)> write;
    std::function<void(const wynrpc::Message&)> check;
};

class PortAndCommandReplyTrip : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(PortAndCommandReplyTrip, PluginReadsEveryMember) {
    wynrpc::Message reply;
    GetParam().write(reply);
    GetParam().check(il_test::OverTheWire(reply));
}

const ReplyCase kReplies[] = {
    {"PortInterface_ConfigInterfaces_ilHandleList",
     [](wynrpc::Message& m) { wire::WriteIlHandleListResponse(m, "PortInterface_1.ConfigInterfaces", {8, 9}); },
     [](const wynrpc::Message& m) {
         // Filled with more handles than the reply holds, so a reader that appends, or overwrites
         // just the first two, leaves extra entries and fails.
         std::vector<std::uint32_t> handles{1, 2, 3};
         ReadIlHandleList(m, handles);
         EXPECT_EQ(handles, (std::vector<std::uint32_t>{8, 9}));
     }},
    {"MapIfBlockIndexToIfName_ifNameList",
     [](wynrpc::Message& m) { wire::WriteMapIfBlockIndexToIfNameResponse(m, {"eth0.1", "eth0.2"}); },
     [](const wynrpc::Message& m) {
         // The old name must be gone afterwards: the list is replaced, not extended.
         std::vector<std::string> names{"old"};
         ReadIfNameList(m, names);
         EXPECT_EQ(names, (std::vector<std::string>{"eth0.1", "eth0.2"}));
     }},
    {"ExecBg_processId", [](wynrpc::Message& m) { wire::WriteExecBgResponse(m, 4242); },
     [](const wynrpc::Message& m) {
         // Starts from a value other than the expected one, so a reader that leaves it untouched
         // fails.
         std::int32_t pid = 0;
         ReadExecBgResponse(m, pid);
         EXPECT_EQ(pid, 4242);
     }},
    {"Quit_exitCode", [](wynrpc::Message& m) { wire::WriteQuitResponse(m, -9); },
     [](const wynrpc::Message& m) {
         // Exit codes are signed, so -9 must come back negative.
         std::int32_t code = 0;
         ReadQuitResponse(m, code);
         EXPECT_EQ(code, -9);
     }},
    {"OutputNotify_replaces_the_text", [](wynrpc::Message& m) { wire::WriteOutputNotify(m, 77, 4242, "64 bytes\n"); },
     [](const wynrpc::Message& m) {
         std::uint32_t id = 0;
         std::int32_t pid = 0;
         // Longer than the new text, so leftovers at the end would show as well as appended
         // output.
         std::string output = "earlier text";
         ReadOutputNotify(m, id, pid, output);
         EXPECT_EQ(id, 77u);
         EXPECT_EQ(pid, 4242);
         EXPECT_EQ(output, "64 bytes\n");
     }},
    {"ExitNotify", [](wynrpc::Message& m) { wire::WriteExitNotify(m, 77, 4242, 1); },
     [](const wynrpc::Message& m) {
         std::uint32_t id = 0;
         // Process id and exit code have the same type; 4242 and 1 reveal arguments passed in the
         // wrong order.
         std::int32_t pid = 0, code = 0;
         ReadExitNotify(m, id, pid, code);
         EXPECT_EQ(id, 77u);
         EXPECT_EQ(pid, 4242);
         EXPECT_EQ(code, 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(Replies, PortAndCommandReplyTrip, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
