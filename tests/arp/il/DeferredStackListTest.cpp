#include "EveryLayerStack.h"

#include "il/DeferredStackList.h"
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

// The stacks the builder reads: handle h is stack h of the case, built over the stack read before as
// the host builds them.
const InterfaceStackList* g_source = nullptr;

bool BuildFromSource(std::uint32_t handle, NetworkInterfaceStack_t& stack) {
    stack = (*g_source)[handle];
    return true;
}

// The handles of the case's stacks, last first, and the full stacks in that order.
struct Reversed {
    std::vector<std::uint32_t> handles;
    InterfaceStackList stacks;
};

Reversed ReversedOf(const InterfaceStackList& stacks) {
    Reversed reversed;
    for (std::size_t i = stacks.size(); i-- > 0;) {
        reversed.handles.push_back(static_cast<std::uint32_t>(i));
        reversed.stacks.push_back(stacks[i]);
    }
    return reversed;
}

// The request both ways: its bytes and its value tree (walked, and each stack handed out by the typed
// getter), first from the full stacks, then from the list that builds them.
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

// The two requests that carry stacks, each written from the full stacks and from the list that builds
// them; an update's IL handles are the stacks' handles plus 1000.
struct Request {
    const char* name;
    void (*full)(wynrpc::Message&, const std::vector<std::uint32_t>& ilHandles, const InterfaceStackList&, bool copy);
    void (*deferred)(wynrpc::Message&, const std::vector<std::uint32_t>& ilHandles, DeferredStackList&&);
};

const Request kRequests[] = {
    {"ConfigInterfaces",
     [](wynrpc::Message& m, const auto&, const InterfaceStackList& stacks, bool copy) {
         BuildLearningConfigInterfacesRequest(m, stacks, copy);
     },
     [](wynrpc::Message& m, const auto&, DeferredStackList&& stacks) {
         BuildLearningConfigInterfacesRequest(m, std::move(stacks));
     }},
    {"UpdateInterfaces", BuildLearningUpdateInterfacesRequest, BuildLearningUpdateInterfacesRequest},
};

std::vector<std::uint32_t> IlHandlesOf(const std::vector<std::uint32_t>& handles) {
    std::vector<std::uint32_t> ilHandles;
    for (const std::uint32_t handle : handles) ilHandles.push_back(handle + 1000);
    return ilHandles;
}

Written WriteFull(const Request& request, const std::vector<std::uint32_t>& handles, const InterfaceStackList& stacks,
                  bool copy) {
    const std::vector<std::uint32_t> ilHandles = IlHandlesOf(handles);
    wynrpc::Message message;
    request.full(message, ilHandles, stacks, copy);
    return WrittenOf(message);
}

// The request holding the list of the handles, moved in, as the learning record sends it.
Written WriteDeferred(const Request& request, const InterfaceStackList& source,
                      const std::vector<std::uint32_t>& handles) {
    g_source = &source;
    const std::vector<std::uint32_t> ilHandles = IlHandlesOf(handles);
    wynrpc::Message message;
    request.deferred(message, ilHandles, DeferredStackList(handles, &BuildFromSource));
    return WrittenOf(message);
}

void ExpectSame(const Written& deferred, const Written& full) {
    EXPECT_EQ(deferred.bytes, full.bytes);
    EXPECT_EQ(deferred.walked, full.walked);
    EXPECT_EQ(deferred.handedOut, full.handedOut);
}

TEST(DeferredStackList, ARequestIsWrittenAsFromTheFullStacks) {
    for (const Request& request : kRequests) {
        for (const Case& c : kCases) {
            const Reversed reversed = ReversedOf(c.stacks);
            for (bool copy : {true, false}) {
                SCOPED_TRACE(std::string(request.name) + ", " + c.name + (copy ? ", copied" : ", referenced"));
                ExpectSame(WriteDeferred(request, c.stacks, reversed.handles),
                           WriteFull(request, reversed.handles, reversed.stacks, copy));
            }
        }
    }
}

bool CannotBuild(std::uint32_t, NetworkInterfaceStack_t&) { return false; }

TEST(DeferredStackList, AStackThatCannotBeBuiltFailsTheEncoding) {
    const std::vector<std::uint32_t> handles = {7};
    for (const Request& request : kRequests) {
        SCOPED_TRACE(request.name);
        wynrpc::Message message;
        request.deferred(message, handles, DeferredStackList(handles, &CannotBuild));
        EXPECT_THROW(wynrpc::Encode(message), wynrpc::Rv_exception);
    }
}

}  // namespace
