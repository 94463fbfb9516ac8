// An interface stack of one layer of every type (two IPv4 ones), each member of a value of its own,
// every list and address filled, and descriptors over all of them.
#pragma once

#include <core/IfSetupTypes.h>

#include <cstddef>
#include <cstdint>

namespace il_test {

// An address whose bytes count up from first.
template <typename Address>
Address Addr(std::uint8_t first) {
    Address a;
    for (std::size_t i = 0; i < sizeof a.address; ++i) a.address[i] = static_cast<std::uint8_t>(first + i);
    return a;
}

// A head of handle, its affiliated interface handle + 1, its counts 2, 3 and 4.
IFSETUP_1_bll::NetworkInterface_t Head(std::uint32_t handle);

// The members an IPv6 and an IPv4 layer share, under a head of handle.
template <typename Layer>
void FillIp(Layer& l, std::uint32_t handle) {
    using A = decltype(l.Address);
    l.NetworkInterface = Head(handle);
    l.Address = Addr<A>(1);
    l.AddrStep = Addr<A>(2);
    l.AddrStepMask = Addr<A>(3);
    l.SkipReserved = true;
    l.AddrList = {Addr<A>(4), Addr<A>(5)};
    l.AddrRepeatCount = 6;
    l.PrefixLength = 24;
    l.EnableGatewayLearning = true;
    l.Gateway = Addr<A>(7);
    l.GatewayStep = Addr<A>(8);
    l.GatewayRepeatCount = 9;
    l.GatewayList = {Addr<A>(10)};
    l.GatewayRecycleCount = 11;
    l.GatewayMac = Addr<IFSETUP_1_bll::MacAddress_t>(12);
}

IFSETUP_1_bll::NetworkInterfaceStack_t EveryLayerStack();
// IPv6 over Ethernet, with a gateway list.
IFSETUP_1_bll::NetworkInterfaceStack_t Ipv6OverEthernet();

}  // namespace il_test
