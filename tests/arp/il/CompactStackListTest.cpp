#include "EveryLayerStack.h"

#include "il/CompactStackList.h"
#include "il/InterfaceStackWriter.h"
#include "il/Learning1Messages.h"

#include <wynrpc/Message.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_printer.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace IFSETUP_1_bll;

NetworkInterfaceStack_t Ipv4OverEthernet(std::uint8_t n) {
    NetworkInterfaceStack_t stack;
    stack.ifDescriptors = {{IFTYPE_IPV4, 0}, {IFTYPE_ETHII, 0}};
    stack.Ipv4InterfaceList.resize(1);
    stack.Ipv4InterfaceList[0].NetworkInterface.BllHandle = 100u + n;
    stack.Ipv4InterfaceList[0].Address.address[3] = n;
    stack.Ipv4InterfaceList[0].GatewayList.resize(2);
    stack.EthIIInterfaceList.resize(1);
    stack.EthIIInterfaceList[0].SourceMac.address[5] = n;
    return stack;
}

NetworkInterfaceStack_t Ipv4OverVlan(std::uint8_t n) {
    NetworkInterfaceStack_t stack = Ipv4OverEthernet(n);
    stack.ifDescriptors = {{IFTYPE_IPV4, 0}, {IFTYPE_VLAN, 1}, {IFTYPE_VLAN, 0}, {IFTYPE_ETHII, 0}};
    stack.VlanInterfaceList.resize(2);
    stack.VlanInterfaceList[0].VlanId = n;
    stack.VlanInterfaceList[1].IdList = {n, static_cast<std::uint16_t>(n + 1)};
    return stack;
}

// Numbers at the ends of their widths, negative steps and a list longer than a byte counts.
NetworkInterfaceStack_t ExtremeNumbers() {
    NetworkInterfaceStack_t stack = Ipv4OverVlan(0x7F);
    NetworkInterface_t& head = stack.Ipv4InterfaceList[0].NetworkInterface;
    head.BllHandle = UINT32_MAX;
    head.TotalCount = 0x80;
    head.IfRecycleCount = 0x3FFF;
    head.IfCountPerLowerIf = 0x4000;
    stack.VlanInterfaceList[0].IdStep = -1;
    stack.VlanInterfaceList[0].Tpid = UINT16_MAX;
    stack.VlanInterfaceList[1].IdList.assign(300, 0x8100);
    stack.MplsInterfaceList.resize(1);
    stack.MplsInterfaceList[0].LabelStep = INT32_MIN;
    stack.MplsInterfaceList[0].Label = 0x10000;
    stack.ifDescriptors.push_back({IFTYPE_MPLS, UINT32_MAX});
    return stack;
}

// A list the descriptors do not name goes out as the full stack has it.
NetworkInterfaceStack_t UnnamedLayer() {
    NetworkInterfaceStack_t stack = Ipv4OverEthernet(9);
    stack.MplsInterfaceList.resize(1);
    stack.MplsInterfaceList[0].LabelList = {16, 17};
    return stack;
}

struct Case {
    const char* name;
    InterfaceStackList stacks;
};

const Case kCases[] = {
    {"every layer type", {il_test::EveryLayerStack(), Ipv4OverEthernet(1), il_test::EveryLayerStack()}},
    {"IPv4 over Ethernet", {Ipv4OverEthernet(1), Ipv4OverEthernet(2)}},
    {"IPv6 over Ethernet", {il_test::Ipv6OverEthernet()}},
    {"IPv4 over two VLANs", {Ipv4OverVlan(1), Ipv4OverVlan(2)}},
    {"numbers at their ends", {ExtremeNumbers(), Ipv4OverEthernet(0x80), ExtremeNumbers()}},
    {"mixed", {Ipv4OverEthernet(3), il_test::Ipv6OverEthernet(), NetworkInterfaceStack_t{}, Ipv4OverVlan(4), UnnamedLayer(),
               il_test::EveryLayerStack(), il_test::Ipv6OverEthernet()}},
};

// Packed as the learning record packs them, room made for all first (later stacks may be larger).
CompactStackList Compact(const InterfaceStackList& stacks) {
    CompactStackList compact;
    compact.reserve(stacks.size());
    for (const NetworkInterfaceStack_t& stack : stacks) compact.push_back(stack);
    return compact;
}

// The request both ways: its bytes and its value tree (walked, and each stack handed out by the typed
// getter), first from the full stacks, then from their packed forms.
struct Written {
    std::vector<std::uint8_t> bytes;
    std::string walked;
    std::vector<std::string> handedOut;
};

Written WrittenOf(const wynrpc::Message& message) {
    Written written{wynrpc::Encode(message), wynrpc::ToText(message), {}};
    const wynrpc::Rv_array* list = message.get_group(1).get_member_array("ifStackList");
    for (int i = 0; i < list->get_member_count(); ++i) written.handedOut.push_back(wynrpc::ToText(*list->get_member_struct(i)));
    return written;
}

Written WriteConfig(const InterfaceStackList& stacks, bool copy) {
    wynrpc::Message message;
    BuildLearningConfigInterfacesRequest(message, stacks, copy);
    return WrittenOf(message);
}

// The request holding the packed stacks, moved in, as the learning record sends it.
Written WriteConfig(CompactStackList stacks) {
    wynrpc::Message message;
    BuildLearningConfigInterfacesRequest(message, std::move(stacks));
    return WrittenOf(message);
}

void ExpectSame(const Written& compact, const Written& full) {
    EXPECT_EQ(compact.bytes, full.bytes);
    EXPECT_EQ(compact.walked, full.walked);
    EXPECT_EQ(compact.handedOut, full.handedOut);
}

TEST(CompactStackList, ConfigInterfacesIsWrittenAsFromTheFullStacks) {
    for (const Case& c : kCases) {
        for (bool copy : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (copy ? ", copied" : ", referenced"));
            ExpectSame(WriteConfig(Compact(c.stacks)), WriteConfig(c.stacks, copy));
        }
    }
}

}  // namespace
