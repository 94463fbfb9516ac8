/*
 * Creates configuration objects under the active project and undoes them when the builder ends.
 * Creation passes through MakeKept, which records a handle for the destructor; the PHY of a port
 * is the exception. Peers and stream block counts are kept per port, keyed by the port's address.
 */
#include "support/ProjectBuilder.h"

#include <core/CPhy.h>
#include <framework/CHandleRegistry.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <framework/ScriptableCast.h>

#include <algorithm>

namespace zel::testsupport {

// The stack builder creates its objects through MakeKept, so interface layers are recorded for
// deletion too. The callback holds this, which ties it to one builder object.
ProjectBuilder::ProjectBuilder()
    : m_project(framework::CProject::GetCurrentActiveInstance()),
      m_stacks([this](framework::ClassId classId, framework::CScriptable& parent) -> framework::CScriptable& {
          return MakeKept(classId, parent);
      }) {}

// Each handle is looked up again because the test may already have freed the object; one that is
// no longer found is skipped.
ProjectBuilder::~ProjectBuilder() {
    // Newest first, so that children go before the parents that would take them along.
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made)
        if (framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(*made))
            object->MarkDelete(true, true);
    m_peers.clear();
    framework::CScriptable::MarkAllApplied();
}

framework::CScriptable& ProjectBuilder::MakeKept(framework::ClassId classId, framework::CScriptable& parent) {
    framework::CScriptable* made = framework::CScriptableCreator::Create(classId, &parent);
    m_made.push_back(made->GetObjectHandle());
    return *made;
}

core::CPort& ProjectBuilder::AddPort(const std::string& location, const PortOptions& options) {
    auto& port = Make<core::CPort>(m_project);
    port.SetLocation(location);
    port.SetOnline(options.online);
    port.SetLinkUp(options.linkUp);
    // The PHY is created directly under the port and its handle is not kept, so its removal rests
    // on the port's. A class that is not a PHY class makes the cast null and throws; the port is
    // recorded by then and is still deleted with the rest.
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
    // The sub-device takes over its parent's port at this moment; a parent without one leaves it
    // unbound. Both are children of the project, and AddSubDevice makes the link between them.
    if (core::CPort* port = device.GetPort()) sub.SetPort(*port);
    device.AddSubDevice(sub);
    return sub;
}

core::CIpv4If& ProjectBuilder::AddIpv4Stack(core::CEmulatedDevice& device, const common::CIpAddress& address,
                                            const common::CIpAddress& gateway, const common::CMacAddress& mac,
                                            std::uint16_t vlanId) {
    return m_stacks.AddIpv4(device, m_stacks.AddLinkLayers(device, mac, vlanId), address, gateway);
}

core::CIpv6If& ProjectBuilder::AddIpv6Stack(core::CEmulatedDevice& device, const common::CIpv6Address& address,
                                            const common::CIpv6Address& gateway, const common::CMacAddress& mac,
                                            std::uint16_t vlanId) {
    return m_stacks.AddIpv6(device, m_stacks.AddLinkLayers(device, mac, vlanId), address, gateway);
}

l2l3::CStreamBlock& ProjectBuilder::AddStreamBlock(core::CPort& port) {
    auto& block = Make<l2l3::CStreamBlock>(port);
    // A port's count starts at 0 on first use and is raised after it is read, so its blocks get 0,
    // 1, 2. Project-level blocks do not touch the count.
    block.SetStreamBlockIndex(m_blockCounts[&port]++);
    return block;
}

l2l3::CStreamBlock& ProjectBuilder::AddProjectStreamBlock(const std::vector<l2l3::CStreamBlock*>& portBlocks) {
    auto& block = Make<l2l3::CStreamBlock>(m_project);
    for (l2l3::CStreamBlock* portBlock : portBlocks) block.AddPortStreamBlock(*portBlock);
    return block;
}

}  // namespace zel::testsupport
