#include "stack/CInterfaceStackBuilder.h"

#include <core/CEthIIIf.h>
#include <core/CVlanIf.h>
#include <framework/CScriptableCreator.h>

#include <cstddef>
#include <utility>

namespace zel::stack {

namespace {

// What an IP layer's own values come to: its address and gateway, and what the learning of its gateway
// writes (its state while it learns, the gateway's MAC and that MAC's state). The layers of a port grow
// in step, so that a list grown value by value would leave every layer's outgrown block free in the
// pool, where nothing of its size is asked for again.
constexpr std::size_t kIpLayerValues = 5;

framework::CScriptable& CreateWithHost(framework::ClassId classId, framework::CScriptable& parent) {
    return *framework::CScriptableCreator::Create(classId, &parent);
}

}  // namespace

CInterfaceStackBuilder::CInterfaceStackBuilder() : m_maker(&CreateWithHost) {}

CInterfaceStackBuilder::CInterfaceStackBuilder(Maker maker) : m_maker(std::move(maker)) {}

core::CNetworkInterface& CInterfaceStackBuilder::AddLinkLayers(core::CEmulatedDevice& device,
                                                               const common::CMacAddress& mac,
                                                               std::uint16_t vlanId) const {
    auto& ethernet = Make<core::CEthIIIf>(device);
    ethernet.Set(core::CEthIIIf::PROP_SOURCE_MAC, mac);
    device.AddInterface(ethernet);
    if (vlanId == 0) return ethernet;
    auto& vlan = Make<core::CVlanIf>(device);
    vlan.Set(core::CVlanIf::PROP_VLAN_ID, vlanId);
    vlan.StackOn(ethernet);
    device.AddInterface(vlan);
    return vlan;
}

template <typename IpIf, typename Address>
IpIf& CInterfaceStackBuilder::AddIp(core::CEmulatedDevice& device, core::CNetworkInterface& link,
                                    const Address& address, const Address& gateway) const {
    auto& ip = Make<IpIf>(device);
    ip.GetDataStore().Reserve(kIpLayerValues);
    ip.SetAddress(address);
    ip.SetGateway(gateway);
    ip.StackOn(link);
    device.AddInterface(ip);
    return ip;
}

core::CIpv4If& CInterfaceStackBuilder::AddIpv4(core::CEmulatedDevice& device, core::CNetworkInterface& link,
                                               const common::CIpAddress& address,
                                               const common::CIpAddress& gateway) const {
    return AddIp<core::CIpv4If>(device, link, address, gateway);
}

core::CIpv6If& CInterfaceStackBuilder::AddIpv6(core::CEmulatedDevice& device, core::CNetworkInterface& link,
                                               const common::CIpv6Address& address,
                                               const common::CIpv6Address& gateway) const {
    return AddIp<core::CIpv6If>(device, link, address, gateway);
}

}  // namespace zel::stack
