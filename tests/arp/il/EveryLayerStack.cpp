/*
 * Builds two sample interface stacks for the tests: one with every layer type and a small IPv6
 * one. Each layer type of the large stack takes its head from one helper, with handles a hundred
 * apart, so a layer's bytes tell which type they came from. Many layers are filled by position in
 * braces, so reordering the members of those structs would change which value lands where.
 * Descriptors are added last, over the lists already filled.
 */
#include "EveryLayerStack.h"

namespace il_test {

using namespace IFSETUP_1_bll;

NetworkInterface_t Head(std::uint32_t handle) {
    NetworkInterface_t head;
    head.EmulatedIf.IsRange = true;
    head.EmulatedIf.IsDirectlyConnected = false;
    head.IfCountPerLowerIf = 2;
    head.IfRecycleCount = 3;
    head.TotalCount = 4;
    head.BllHandle = handle;
    head.AffiliatedInterface = handle + 1;
    return head;
}

NetworkInterfaceStack_t EveryLayerStack() {
    NetworkInterfaceStack_t stack;
    Ipv6Interface_t v6;
    // Sets what both IP versions share; the lines after it add what only this version has.
    FillIp(v6, 100);
    v6.HopLimit = 255;
    v6.TrafficClass = 0xB8;
    // The largest value a 20-bit flow label can hold.
    v6.FlowLabel = 0xFFFFF;
    stack.Ipv6InterfaceList = {v6};
    Ipv4Interface_t v4;
    FillIp(v4, 200);
    v4.Ttl = 64;
    v4.Tos = 0x10;
    stack.Ipv4InterfaceList = {v4, v4};
    stack.EthIIInterfaceList = {{Head(300), Addr<MacAddress_t>(0x10), Addr<MacAddress_t>(0x20),
                                 {Addr<MacAddress_t>(0x30)}, Addr<MacAddress_t>(0x40), 5}};
    // The negative step and the 65535 at the end of the list test sign and full 16-bit width.
    stack.VlanInterfaceList = {{Head(400), 4094, -3, {100, 200, 65535}, 7, 5, 1, 0x88A8}};
    stack.MplsInterfaceList = {{Head(500), 1048575, 2, -16, {16, 17}, 3, 5, 63, 1, Addr<MacAddress_t>(0x50), 9}};
    stack.PppInterfaceList = {{Head(600), 0x0021}};
    stack.PppoeInterfaceList = {{Head(700), 0x1234, -1, {1, 2}, 3, Addr<MacAddress_t>(0x60), {Addr<MacAddress_t>(0x70)}}};
    stack.GreInterfaceList = {{Head(800), true, false, 0xCAFE, true, 0xBEEF, false, Addr<Ipv4Address_t>(9),
                               Addr<Ipv6Address_t>(0xA0)}};
    stack.HdlcInterfaceList = {{Head(900), 0x0800}};
    stack.WimaxInterfaceList = {{Head(1000), Addr<MacAddress_t>(1), Addr<MacAddress_t>(2), {Addr<MacAddress_t>(3)},
                                 Addr<MacAddress_t>(4), 5, Addr<MacAddress_t>(6), 0x7777}};
    // Filled by name, so members not set here keep their defaults. Apart from the flags, the
    // source port and its step, the values run from 10 to 28, with the id steps negated, so a
    // value in the wrong member shows.
    L2tpv2Interface_t l2;
    l2.NetworkInterface = Head(1100);
    l2.RemoteIpv4Addr = Addr<Ipv4Address_t>(10);
    l2.RemoteIpv4AddrStep = Addr<Ipv4Address_t>(11);
    l2.RemoteIpv4AddrStepMask = Addr<Ipv4Address_t>(12);
    l2.RemoteIpv4AddrRepeatCount = 13;
    l2.RemoteIpv4AddrList = {Addr<Ipv4Address_t>(14)};
    l2.LocalTunnelId = 15;
    l2.LocalTunnelIdStep = -16;
    l2.LocalTunnelIdRepeatCount = 17;
    l2.LocalTunnelIdList = {18};
    l2.LocalSessionId = 19;
    l2.LocalSessionIdStep = -20;
    l2.LocalSessionIdRepeatCount = 21;
    l2.LocalSessionIdList = {22, 23};
    l2.RemoteTunnelIdList = {24};
    l2.RemoteSessionIdList = {25};
    l2.UdpChecksumEnabled = true;
    l2.UdpSrcPort = 1701;
    l2.UdpSrcPortStep = -1;
    l2.UdpSrcPortRepeatCount = 26;
    l2.UdpSrcPortList = {27};
    l2.UdpDstPortList = {28};
    l2.UseSeq = true;
    l2.UseLength = false;
    l2.UseOffset = true;
    l2.UsePriority = false;
    stack.L2tpv2InterfaceList = {l2};
    stack.ItagInterfaceList = {{Head(1200), 0xFFFFFF, -2, {1, 2, 3}, 4, 7, true, false, 1, 2, Addr<MacAddress_t>(0x80)}};
    // Relies on the type constants being consecutive from IPv6 to ITAG; each type's first layer
    // gets index 0.
    for (std::int32_t type = IFTYPE_IPV6; type <= IFTYPE_ITAG; ++type) stack.ifDescriptors.push_back({IfType(type), 0});
    // The loop names only the first IPv4 layer, so the second is added here.
    stack.ifDescriptors.push_back({IFTYPE_IPV4, 1});
    return stack;
}

NetworkInterfaceStack_t Ipv6OverEthernet() {
    NetworkInterfaceStack_t stack;
    stack.ifDescriptors = {{IFTYPE_IPV6, 0}, {IFTYPE_ETHII, 0}};
    stack.Ipv6InterfaceList.resize(1);
    stack.Ipv6InterfaceList[0].Address.address[15] = 1;
    stack.Ipv6InterfaceList[0].GatewayList.resize(2);
    stack.EthIIInterfaceList.resize(1);
    return stack;
}

}  // namespace il_test
