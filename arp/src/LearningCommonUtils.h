// Static helpers shared by the learning commands, the ARP/ND job and the learning database: checks and
// lookups on the host's object model, the grouping of a command's handle list by port, and the writers
// of the per-port ArpNdReport and ArpCache.
//
// A handle that does not resolve, or resolves to another class, counts as no object: checks are false,
// parent lookups 0 or null, finders leave their output empty. No operation throws for such input.
#pragma once

#include "LearningHandleMapBuilder.h"
#include "LearningHandles.h"

#include <framework/CScriptable.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zel::core {
class CEmulatedDevice;
class CNetworkInterface;
class CPort;
}  // namespace zel::core
namespace zel::l2l3 {
class CStreamBlock;
}

namespace zel::arp {

class CLearningCommonUtils {
public:
    using HandleCollection = framework::CollectionProperty<std::uint32_t>;

    // ---- checks and parent ports
    static bool IsValidStreamBlock(std::uint32_t handle);
    static bool IsValidStreamBlock(const l2l3::CStreamBlock* streamBlock);
    static bool IsValidNetworkInterface(std::uint32_t handle);
    static bool IsValidNetworkInterface(const core::CNetworkInterface* networkInterface);
    // Deletion is not checked.
    static bool IsBoundStreamBlock(std::uint32_t handle);
    static bool IsBoundStreamBlock(const l2l3::CStreamBlock* streamBlock);
    // The port of the device that holds a live interface.
    static std::uint32_t GetInterfaceParentPort(std::uint32_t handle);
    static core::CPort* GetInterfaceParentPort(const core::CNetworkInterface* networkInterface);
    // The parent of a live stream block, unless that parent is the project.
    static std::uint32_t GetStreamBlockParentPort(std::uint32_t handle);
    static core::CPort* GetStreamBlockParentPort(const l2l3::CStreamBlock* streamBlock);
    // The device's one port over the device-to-port relation; 0 or null with none or several.
    static std::uint32_t GetDeviceParentPort(std::uint32_t handle);
    static core::CPort* GetDeviceParentPort(const core::CEmulatedDevice* device);

    // ---- finders; each empties its output first
    // The port's devices, leaving out every device that has devices of its own.
    static void FindDevicesByPort(std::uint32_t port, framework::ScriptableVec& devices);
    static void FindDevicesByPort(const core::CPort* port, framework::ScriptableVec& devices);
    static void FindDeletedDevicesByPort(std::uint32_t port, framework::ScriptableVec& devices);
    static void FindDeletedDevicesByPort(const core::CPort* port, framework::ScriptableVec& devices);
    // The device's IPv4 then IPv6 interfaces whose address resolve state is 0 or 4.
    static void FindInterfacesByDevice(std::uint32_t device, framework::ScriptableVec& interfaces);
    static void FindInterfacesByDevice(const core::CEmulatedDevice* device, framework::ScriptableVec& interfaces);
    static void FindDeletedInterfacesByDevice(std::uint32_t device, framework::ScriptableVec& interfaces);
    static void FindDeletedInterfacesByDevice(const core::CEmulatedDevice* device, framework::ScriptableVec& interfaces);
    // The port's child stream blocks in state 0.
    static void FindStreamBlocksByPort(std::uint32_t port, framework::ScriptableVec& streamBlocks);
    static void FindStreamBlocksByPort(const core::CPort* port, framework::ScriptableVec& streamBlocks);
    static void FindDeletedStreamBlocksByPort(std::uint32_t port, framework::ScriptableVec& streamBlocks);
    static void FindDeletedStreamBlocksByPort(const core::CPort* port, framework::ScriptableVec& streamBlocks);
    // The port's modified stream blocks that are inactive.
    static void FindInActiveStreamBlocksByPort(const core::CPort* port, framework::ScriptableVec& streamBlocks);
    // What the two finders above keep: a stream block in state 0, one changed since the last apply that is
    // no longer active.
    static bool IsIdleStreamBlock(const l2l3::CStreamBlock& streamBlock);
    static bool IsDeactivatedStreamBlock(const l2l3::CStreamBlock& streamBlock);
    // A project-level stream block gives its port-level stream blocks, a port-level one itself.
    static void GetPortStreamBlocks(std::uint32_t handle, framework::ScriptableVec& streamBlocks);
    static void GetPortStreamBlocks(const l2l3::CStreamBlock* streamBlock, framework::ScriptableVec& streamBlocks);

    // ---- port and handle vectors (duplicates stay)
    static void PortVecFromScriptableVec(const framework::ScriptableVec& objects, framework::ScriptableVec& ports);
    // Appends to ports.
    static void PortVecFromHandleCollection(const HandleCollection& handles, framework::ScriptableVec& ports);
    // Appends to handles.
    static void HandleVecFromScriptableVec(const framework::ScriptableVec& objects, std::vector<std::uint32_t>& handles);

    // ---- default input
    // Removes the project's handles; true when nothing is left.
    static bool IsDefaultHndInput(HandleCollection& handles);
    // Appends the active, not deleted ports of the current project, in child order.
    static void GetAllActivePortsUnderProject(HandleCollection& handles);

    // ---- the port's ArpNdReport and ArpCache; a port that does not resolve or lacks the child is left
    // knownReport is the handle of the report found by an earlier call (0 at first): taken again while it
    // is still a live child of the port, otherwise the port's children are searched and it is updated.
    static void UpdateArpNdStatus(std::uint32_t port, std::uint8_t status, std::uint32_t& knownReport);
    // Writes the three counts and logs the port's status line (as an error when something failed).
    static void UpdateArpNdReport(std::uint32_t port, std::uint32_t failed, std::uint32_t successful,
                                  std::uint32_t attempted, std::uint32_t& knownReport);
    // Both of the above, the status first, with one look-up of the port and its report.
    static void UpdateArpNdStatusAndReport(std::uint32_t port, std::uint8_t status, std::uint32_t failed,
                                           std::uint32_t successful, std::uint32_t attempted,
                                           std::uint32_t& knownReport);
    static void ClearArpCacheString(std::uint32_t port);
    // Appends the port's name, a tab and line to lines.
    static void AddArpCacheString(std::uint32_t port, const std::string& line, std::vector<std::string>& lines);
    // Replaces the ArpCache's lines as one change.
    static void UpdateArpCacheForPort(std::uint32_t port, const std::vector<std::string>& lines);

    // ---- grouping
    // Groups the handles (ports, devices, stream blocks; empty or project only meaning the active
    // ports, which are then written back into handles) by port with the learning database's items. A
    // false result writes one reason and can leave out partly filled.
    static bool GroupZelHandleCollectionByPort(HandleCollection& handles, PortLearningHandleMap& out,
                                               const LearningPredicate* interfacePredicate,
                                               const LearningPredicate* streamBlockPredicate,
                                               std::ostringstream& reasons);
    // What a command's validation asks: whether the handles group, without predicates; the grouping
    // itself is dropped.
    static bool CanGroupHandles(HandleCollection& handles, std::ostringstream& reasons);

    // ---- L2 learning's port sets, of port handles. Each false result appends one reason to errors and
    // keeps what the sets got until then; the sets are filled, never emptied. Ports with an unsuitable
    // PHY, raw custom or inactive stream blocks and endpoints without a port are logged and left out.
    using HandleSet = std::set<std::uint32_t>;
    // The transmit ports of the handle list's stream blocks and, for option RX_ONLY (1) or TX_RX (2), the
    // ports those stream blocks reach; allPorts gets both. The command's class is not read.
    static bool GetPortSetForL2Learning(const HandleCollection& handles, framework::ClassId commandClass,
                                        std::uint16_t option, HandleSet& allPorts, HandleSet& txPorts,
                                        HandleSet& rxPorts, std::ostringstream& errors);
    // Fills streamBlocks with the port-level stream blocks chosen, txPorts with their ports.
    static bool GetPortSetForL2LearningTx(const HandleCollection& handles, HandleSet& streamBlocks,
                                          HandleSet& allPorts, HandleSet& txPorts, std::ostringstream& errors);
    // A raw stream block reaches its expected receive ports, or else every other port of the project; a
    // bound one the ports of its destination endpoints.
    static bool GetPortSetForL2LearningRx(const HandleSet& streamBlocks, HandleSet& allPorts, HandleSet& rxPorts,
                                          std::ostringstream& errors);
    // Adds the port's active stream blocks that are not raw custom; nothing for what is no port.
    static void AddActiveNonCustomRawSBOnPortToSet(const core::CPort* port, HandleSet& streamBlocks);
    static void AddActiveNonCustomRawSBOnPortToSet(std::uint32_t port, HandleSet& streamBlocks);
    // Stops every generator of the ports that is not stopped with one generator stop command, then gives
    // the host 500 ms; runs nothing when none is to stop, or when a port or its generator is missing.
    static bool StopGeneratorOnPortSet(const HandleSet& ports, std::ostringstream& errors);
};

}  // namespace zel::arp
