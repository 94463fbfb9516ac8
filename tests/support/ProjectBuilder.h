// Builds a test configuration under the active project in a few lines: ports (online, link up, an
// Ethernet PHY active and a ScriptedRpcPeer as their transport unless asked otherwise), emulated devices
// bound to a port, sub-devices and stream blocks under a port or the project.
//
// Interface stacks are an IP layer over an optional VLAN over Ethernet II. At its end the builder marks everything it made deleted and commits the states (MarkAllApplied), so the next
// test starts from an empty project.
#pragma once

#include "support/ScriptedRpcPeer.h"

#include <stack/CInterfaceStackBuilder.h>

#include <core/CEmulatedDevice.h>
#include <core/CEthIIIf.h>
#include <core/CEthernetPhy.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CPort.h>
#include <framework/CProject.h>
#include <l2l3/CStreamBlock.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel::testsupport {

class ProjectBuilder {
public:
    struct PortOptions {
        bool online = true;
        bool linkUp = true;
        // The class of the PHY made active: the Ethernet PHY, on which learning runs, by default.
        framework::ClassId phyClass = core::CEthernetPhy::CLASS_ID;
        bool withPeer = true;
    };

    ProjectBuilder();
    ~ProjectBuilder();
    ProjectBuilder(const ProjectBuilder&) = delete;
    ProjectBuilder& operator=(const ProjectBuilder&) = delete;

    framework::CProject& Project() { return m_project; }

    core::CPort& AddPort(const std::string& location) { return AddPort(location, PortOptions{}); }
    core::CPort& AddPort(const std::string& location, const PortOptions& options);
    // The peer attached to a port made with one; CZelRunTimeError for another port.
    ScriptedRpcPeer& Peer(const core::CPort& port) const;

    core::CEmulatedDevice& AddDevice(core::CPort& port);
    core::CEmulatedDevice& AddSubDevice(core::CEmulatedDevice& device);
    // An IPv4 or IPv6 layer with its address and gateway, stacked on a VLAN (when vlanId is not 0) on
    // Ethernet II with the given MAC; every layer is one of the device's interfaces. Returns the IP layer.
    core::CIpv4If& AddIpv4Stack(core::CEmulatedDevice& device, const common::CIpAddress& address,
                                const common::CIpAddress& gateway, const common::CMacAddress& mac,
                                std::uint16_t vlanId = 0);
    core::CIpv6If& AddIpv6Stack(core::CEmulatedDevice& device, const common::CIpv6Address& address,
                                const common::CIpv6Address& gateway, const common::CMacAddress& mac,
                                std::uint16_t vlanId = 0);
    // Port-level blocks are numbered 0, 1, ... per port in the order made.
    l2l3::CStreamBlock& AddStreamBlock(core::CPort& port);
    // A project-level block over the given port-level blocks.
    l2l3::CStreamBlock& AddProjectStreamBlock(const std::vector<l2l3::CStreamBlock*>& portBlocks);

private:
    // Makes the object and keeps its handle, so that the destructor deletes it.
    framework::CScriptable& MakeKept(framework::ClassId classId, framework::CScriptable& parent);
    template <typename T>
    T& Make(framework::CScriptable& parent) { return m_stacks.Make<T>(parent); }

    framework::CProject& m_project;
    // By handle: a test may delete and free what the builder made.
    std::vector<framework::StcHandle> m_made;
    stack::CInterfaceStackBuilder m_stacks;
    std::map<const core::CPort*, std::shared_ptr<ScriptedRpcPeer>> m_peers;
    std::map<const core::CPort*, std::uint32_t> m_blockCounts;
};

}  // namespace zel::testsupport
