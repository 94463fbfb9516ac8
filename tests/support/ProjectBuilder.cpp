#include "support/ProjectBuilder.h"

#include <core/CPhy.h>
#include <core/CVlanIf.h>
#include <framework/CHandleRegistry.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <framework/ScriptableCast.h>

#include <algorithm>

namespace zel::testsupport {

ProjectBuilder::ProjectBuilder() : m_project(framework::CProject::GetCurrentActiveInstance()) {}

ProjectBuilder::~ProjectBuilder() {
    // Newest first, so that children go before the parents that would take them along.
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made)
        if (framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(*made))
            object->MarkDelete(true, true);
    m_peers.clear();
    framework::CScriptable::MarkAllApplied();
}

template <typename T>
T& ProjectBuilder::Make(framework::CScriptable& parent) {
    framework::CScriptable* made = framework::CScriptableCreator::Create(T::CLASS_ID, &parent);
    m_made.push_back(made->GetObjectHandle());
    T* typed = framework::ScriptableCast<T>(made);
    if (!typed) throw framework::CZelRunTimeError("The builder made another class than asked");
    return *typed;
}

core::CPort& ProjectBuilder::AddPort(const std::string& location, const PortOptions& options) {
    auto& port = Make<core::CPort>(m_project);
    port.SetLocation(location);
    port.SetOnline(options.online);
    port.SetLinkUp(options.linkUp);
    auto* phy = framework::ScriptableCast<core::CPhy>(framework::CScriptableCreator::Create(options.phyClass, &port));
    if (!phy) throw framework::CZelRunTimeError("The class of a port's PHY must be a PHY class");
    port.SetActivePhy(*phy);
    if (options.withPeer) m_peers[&port] = ScriptedRpcPeer::Attach(port);
    return port;
}

ScriptedRpcPeer& ProjectBuilder::Peer(const core::CPort& port) const {
    const auto found = m_peers.find(&port);
    if (found == m_peers.end()) throw framework::CZelRunTimeError("The port " + port.GetName() + " has no peer");
    return *found->second;
}

core::CEmulatedDevice& ProjectBuilder::AddDevice(core::CPort& port) {
    auto& device = Make<core::CEmulatedDevice>(m_project);
    device.SetPort(port);
    return device;
}

core::CEmulatedDevice& ProjectBuilder::AddSubDevice(core::CEmulatedDevice& device) {
    auto& sub = Make<core::CEmulatedDevice>(m_project);
    if (core::CPort* port = device.GetPort()) sub.SetPort(*port);
    device.AddSubDevice(sub);
    return sub;
}

core::CNetworkInterface& ProjectBuilder::AddLinkLayers(core::CEmulatedDevice& device, const common::CMacAddress& mac,
                                                       std::uint16_t vlanId) {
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
IpIf& ProjectBuilder::AddIpStack(core::CEmulatedDevice& device, const Address& address, const Address& gateway,
                                 const common::CMacAddress& mac, std::uint16_t vlanId) {
    core::CNetworkInterface& link = AddLinkLayers(device, mac, vlanId);
    auto& ip = Make<IpIf>(device);
    ip.SetAddress(address);
    ip.SetGateway(gateway);
    ip.StackOn(link);
    device.AddInterface(ip);
    return ip;
}

core::CIpv4If& ProjectBuilder::AddIpv4Stack(core::CEmulatedDevice& device, const common::CIpAddress& address,
                                            const common::CIpAddress& gateway, const common::CMacAddress& mac,
                                            std::uint16_t vlanId) {
    return AddIpStack<core::CIpv4If>(device, address, gateway, mac, vlanId);
}

core::CIpv6If& ProjectBuilder::AddIpv6Stack(core::CEmulatedDevice& device, const common::CIpv6Address& address,
                                            const common::CIpv6Address& gateway, const common::CMacAddress& mac,
                                            std::uint16_t vlanId) {
    return AddIpStack<core::CIpv6If>(device, address, gateway, mac, vlanId);
}

l2l3::CStreamBlock& ProjectBuilder::AddStreamBlock(core::CPort& port) {
    auto& block = Make<l2l3::CStreamBlock>(port);
    block.SetStreamBlockIndex(m_blockCounts[&port]++);
    return block;
}

l2l3::CStreamBlock& ProjectBuilder::AddProjectStreamBlock(const std::vector<l2l3::CStreamBlock*>& portBlocks) {
    auto& block = Make<l2l3::CStreamBlock>(m_project);
    for (l2l3::CStreamBlock* portBlock : portBlocks) block.AddPortStreamBlock(*portBlock);
    return block;
}

}  // namespace zel::testsupport
