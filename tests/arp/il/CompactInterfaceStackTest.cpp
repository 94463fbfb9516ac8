/*
 * Checks that a request built from compact interface stacks encodes to the same bytes, and prints
 * as the same text, as one built from the full stacks. Each case holds a list of full stacks;
 * helpers turn it into compact form by copying or by moving, build a request and reduce it to a
 * record that the tests compare. The request from the full stacks is the reference, so the tests
 * show that the two paths agree, not that either is right on its own. The last test reads a
 * compact stack's lists directly, without a message.
 */
#include "EveryLayerStack.h"

#include "il/CompactInterfaceStack.h"
#include "il/InterfaceStackWriter.h"
#include "il/Learning1Messages.h"

#include <wynrpc/Message.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_printer.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace IFSETUP_1_bll;

// The number n marks the handle, the last IPv4 byte and the last MAC byte, so stacks of different
// n cannot be swapped unnoticed: n = 2 gives handle 102.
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
    // A descriptor's second number picks the layer within its type's list. The VLANs are named 1
    // before 0, so descriptor order and list order differ and neither can stand in for the other.
    stack.ifDescriptors = {{IFTYPE_IPV4, 0}, {IFTYPE_VLAN, 1}, {IFTYPE_VLAN, 0}, {IFTYPE_ETHII, 0}};
    stack.VlanInterfaceList.resize(2);
    stack.VlanInterfaceList[0].VlanId = n;
    // The cast is needed because n + 1 is an int, which braces will not narrow.
    stack.VlanInterfaceList[1].IdList = {n, static_cast<std::uint16_t>(n + 1)};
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

// The mixed case puts an empty stack between filled ones and small stacks after large ones, so
// anything carried over from a neighbour would show.
const Case kCases[] = {
    {"every layer type", {il_test::EveryLayerStack(), Ipv4OverEthernet(1), il_test::EveryLayerStack()}},
    {"IPv4 over Ethernet", {Ipv4OverEthernet(1), Ipv4OverEthernet(2)}},
    {"IPv6 over Ethernet", {il_test::Ipv6OverEthernet()}},
    {"IPv4 over two VLANs", {Ipv4OverVlan(1), Ipv4OverVlan(2)}},
    {"mixed", {Ipv4OverEthernet(3), il_test::Ipv6OverEthernet(), NetworkInterfaceStack_t{}, Ipv4OverVlan(4), UnnamedLayer(),
               il_test::EveryLayerStack(), il_test::Ipv6OverEthernet()}},
};

CompactStackList Compact(const InterfaceStackList& stacks) { return {stacks.begin(), stacks.end()}; }

// Made from full stacks given up, each list moved.
CompactStackList Moved(InterfaceStackList stacks) {
    CompactStackList compact;
    // The list was taken by value, so these moves take from a private copy and the case stays
    // whole for later passes.
    for (NetworkInterfaceStack_t& stack : stacks) compact.emplace_back(std::move(stack));
    return compact;
}

// The request both ways: its bytes and its value tree (walked, and each stack handed out by the typed
// getter), first from the full stacks, then from their compact forms.
struct Written {
    std::vector<std::uint8_t> bytes;
    std::string walked;
    std::vector<std::string> handedOut;
};

Written WrittenOf(const wynrpc::Message& message) {
    // Braces evaluate left to right: the bytes come first, then the text, and the typed getter is
    // used last, in the loop below.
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

// The request holding the compact stacks, moved in, as the learning record sends it.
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

TEST(CompactInterfaceStack, ConfigInterfacesIsWrittenAsFromTheFullStacks) {
    for (const Case& c : kCases) {
        for (bool copy : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (copy ? ", copied" : ", referenced"));
            const Written full = WriteConfig(c.stacks, copy);
            // Only the full request has a copied and a referenced form; each is compared with both
            // compact forms.
            ExpectSame(WriteConfig(Compact(c.stacks)), full);
            ExpectSame(WriteConfig(Moved(c.stacks)), full);
        }
    }
}

TEST(CompactInterfaceStack, UpdateInterfacesIsWrittenAsFromTheFullStacks) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both requests share these handles, all 7, so a difference can come only from the stacks.
        const std::vector<std::uint32_t> handles(c.stacks.size(), 7);
        wynrpc::Message full;
        BuildLearningUpdateInterfacesRequest(full, handles, c.stacks, false);
        wynrpc::Message compact;
        // The compact list is a temporary that ends with this statement, before the message is
        // encoded, while c.stacks above outlives its message; hence true here and false there.
        BuildLearningUpdateInterfacesRequest(compact, handles, Compact(c.stacks), true);
        EXPECT_EQ(wynrpc::Encode(compact), wynrpc::Encode(full));
        EXPECT_EQ(wynrpc::ToText(compact), wynrpc::ToText(full));
    }
}

TEST(CompactInterfaceStack, KeepsOnlyTheListsWithLayers) {
    const NetworkInterfaceStack_t full = Ipv4OverVlan(5);
    const CompactInterfaceStack compact(full);
    EXPECT_EQ(compact.List<IfDescriptor_t>().size(), 4u);
    // Asserted, not just expected, because the next lines index both entries.
    ASSERT_EQ(compact.List<VlanInterface_t>().size(), 2u);
    EXPECT_EQ(compact.List<VlanInterface_t>()[0].VlanId, 5u);
    EXPECT_EQ(compact.List<VlanInterface_t>()[1].IdList, (std::vector<std::uint16_t>{5, 6}));
    EXPECT_EQ(compact.List<Ipv4Interface_t>().size(), 1u);
    EXPECT_EQ(compact.List<EthIIInterface_t>().size(), 1u);
    EXPECT_TRUE(compact.List<Ipv6Interface_t>().empty());
    EXPECT_TRUE(compact.List<ItagInterface_t>().empty());
    // A default-made compact stack must still answer for a list, with an empty one.
    EXPECT_TRUE(CompactInterfaceStack().List<IfDescriptor_t>().empty());
}

}  // namespace
