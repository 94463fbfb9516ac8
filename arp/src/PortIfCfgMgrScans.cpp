// The learning record's scans: from the port's stream blocks, devices and interfaces to the record's
// items and its lists of work for the IL. Membership tests use sets, so a scan is linear in the items.
#include "PortIfCfgMgr.h"

#include "LearningCommonUtils.h"
#include "LearningNiUtils.h"
#include "PortIfCfgMgrLog.h"

#include <core/CEmulatedDevice.h>
#include <core/CEmulatedIf.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CNetworkInterface.h>
#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_WARN;
using port_record_log::Dev;

// Keeps the handles keep accepts, in place (it runs for every interface at every apply); keep sees
// every handle once, in order.
template <typename Keep>
void KeepIf(CPortIfCfgMgr::HandleVec& handles, Keep keep) {
    auto kept = handles.begin();
    for (const std::uint32_t handle : handles)
        if (keep(handle)) *kept++ = handle;
    handles.erase(kept, handles.end());
}

// Address resolve state of an IPv4 or IPv6 interface; 0 for other classes.
std::uint8_t AddrResolveStateOf(const core::CNetworkInterface& interface) {
    if (const auto* ipv4 = framework::ScriptableCast<core::CIpv4If>(&interface)) return ipv4->GetAddrResolveState();
    if (const auto* ipv6 = framework::ScriptableCast<core::CIpv6If>(&interface)) return ipv6->GetAddrResolveState();
    return 0;
}

// A stack whose layers loop counts as changed: examined again, it is found unfit and removed.
bool IsStackDirty(const core::CNetworkInterface& interface) {
    // Most interfaces asked about are IP layers: cast to their own class, no search of the class hierarchy.
    const core::CEmulatedIf* emulated = nullptr;
    if (typeid(interface) == typeid(core::CIpv4If))
        emulated = &static_cast<const core::CIpv4If&>(interface);
    else if (typeid(interface) == typeid(core::CIpv6If))
        emulated = &static_cast<const core::CIpv6If&>(interface);
    else
        emulated = framework::ScriptableCast<core::CEmulatedIf>(&interface);
    try {
        return emulated && emulated->IsIfStackDirty();
    } catch (const framework::CZelRunTimeError&) {
        return true;
    }
}

// The roles in the stack of the interface of that handle; none when its layers loop, as such a stack
// cannot be described to the IL.
CLearningNiUtils::StackRoles RolesInStack(std::uint32_t handle) {
    try {
        return CLearningNiUtils::ExamineStack(handle);
    } catch (const framework::CZelRunTimeError&) {
        Dev(LOG_WARN, "Interface ( ", handle, " ) has a stack whose layers loop; it is left unconfigured");
        return {};
    }
}

void SortUnique(CPortIfCfgMgr::HandleVec& handles) {
    std::sort(handles.begin(), handles.end());
    handles.erase(std::unique(handles.begin(), handles.end()), handles.end());
}

CPortIfCfgMgr::HandleVec HandlesOf(const framework::ScriptableVec& objects) {
    CPortIfCfgMgr::HandleVec handles;
    CLearningCommonUtils::HandleVecFromScriptableVec(objects, handles);
    return handles;
}

// What walk says of the stack of the interface of that handle; false when the handle names no
// interface or the layers loop (such a stack cannot be described to the IL).
template <typename Walk>
bool WalkStack(std::uint32_t handle, Walk walk) {
    const auto* interface = CLearningNiUtils::FindInterface(handle);
    if (!interface) return false;
    try {
        return walk(*interface);
    } catch (const framework::CZelRunTimeError&) {
        return false;
    }
}

// Replaces handles by those of the device's interfaces; found is room a scan keeps from device to
// device, so that a device costs no block of its own.
void InterfaceHandlesOf(const core::CEmulatedDevice& device, framework::ScriptableVec& found,
                        CPortIfCfgMgr::HandleVec& handles) {
    CLearningCommonUtils::FindInterfacesByDevice(&device, found);
    handles.clear();
    CLearningCommonUtils::HandleVecFromScriptableVec(found, handles);
}

}  // namespace

void CPortIfCfgMgr::AddStreamBlocks(const framework::ScriptableVec& streamBlocks) {
    Dev(LOG_DEBUG, "CPortIfCfgMgr::AddStreamBlocks");
    for (framework::CScriptable* object : streamBlocks) {
        const auto* streamBlock = framework::ScriptableCast<l2l3::CStreamBlock>(object);
        if (!streamBlock || streamBlock->IsDeleted() || !CLearningCommonUtils::IsIdleStreamBlock(*streamBlock)) continue;
        const std::uint32_t handle = streamBlock->GetObjectHandle();
        const auto found = m_sbRecords.find(handle);
        if (found == m_sbRecords.end()) {
            if (streamBlock->GetActive()) m_sbRecords.emplace(handle, StreamBlockRecord{handle, 0, {}});
            continue;
        }
        // The running job drops the changed stream block; the record keeps its notifier.
        const StreamBlockRecord& record = found->second;
        if (streamBlock->NeedApply() && record.currentNotifier != 0)
            CArpNdIlEventHandler::Instance().DeleteNotifierStreamBlocks(record.currentNotifier, record.streamIndex);
    }
    m_notificationsDirty = true;
}

void CPortIfCfgMgr::DeleteStreamBlocks(const framework::ScriptableVec& changed) {
    Dev(LOG_DEBUG, "CPortIfCfgMgr::DeleteStreamBlocks");
    framework::ScriptableVec streamBlocks;
    CLearningCommonUtils::FindDeletedStreamBlocksByPort(m_pPort, streamBlocks);
    for (framework::CScriptable* object : changed) {
        const auto* streamBlock = framework::ScriptableCast<l2l3::CStreamBlock>(object);
        if (streamBlock && !streamBlock->IsDeleted() && CLearningCommonUtils::IsDeactivatedStreamBlock(*streamBlock))
            streamBlocks.push_back(object);
    }
    RemoveStreamBlocks(streamBlocks);
    m_notificationsDirty = true;
}

void CPortIfCfgMgr::RemoveStreamBlocks(const framework::ScriptableVec& streamBlocks) {
    for (const framework::CScriptable* streamBlock : streamBlocks) {
        const auto found = m_sbRecords.find(streamBlock->GetObjectHandle());
        if (found == m_sbRecords.end()) continue;
        if (found->second.currentNotifier != 0)
            CArpNdIlEventHandler::Instance().DeleteNotifierStreamBlocks(found->second.currentNotifier,
                                                                        found->second.streamIndex);
        m_sbFollowers.Forget(found->first, found->second.firstFollower);
        m_sbRecords.erase(found);
    }
}

bool CPortIfCfgMgr::ScanChangedDevices() {
    // In the order the devices were made, each once.
    SortUnique(m_devicesToScan);
    SortUnique(m_changedStacks);
    framework::ScriptableVec devices;
    devices.reserve(m_devicesToScan.size());
    for (const std::uint32_t handle : m_devicesToScan) {
        framework::CScriptable* device = framework::CHandleRegistry::Instance().Find(handle);
        if (device && IsLearningDevice(*device, *m_pPort)) devices.push_back(device);
    }
    // A port with no device to learn on counts as changed, so that its apply waits for the port's answers.
    const bool changed = ScanInterfaces(devices) || !HasLearningDevice(*m_pPort);
    m_devicesToScan.clear();
    m_changedStacks.clear();
    return changed;
}

void CPortIfCfgMgr::KeepChangedStacks() {
    for (const std::uint32_t device : m_devicesToScan) {
        for (const auto& [owner, handle] : m_deviceIfs.ListOf(device)) {
            const auto* interface = CLearningNiUtils::FindInterface(handle);
            if (interface && IsStackDirty(*interface)) m_changedStacks.push_back(handle);
        }
    }
}

bool CPortIfCfgMgr::IsChangedStack(std::uint32_t handle, const core::CNetworkInterface& interface) const {
    return IsStackDirty(interface) || std::binary_search(m_changedStacks.begin(), m_changedStacks.end(), handle);
}

bool CPortIfCfgMgr::ScanInterfaces(const framework::ScriptableVec& devices) {
    bool changed = false;
    ScanRoom room;
    // A port's first scan: its devices mostly hold one ARP/ND interface each, recorded in one block
    // rather than one grown by doubling.
    if (m_ifRecords.empty()) m_ifRecords.reserve(devices.size());
    for (const framework::CScriptable* object : devices) {
        const auto* device = framework::ScriptableCast<core::CEmulatedDevice>(object);
        if (!device) continue;
        const std::uint32_t handle = device->GetObjectHandle();
        if (m_deviceIfs.contains(handle)) {
            m_deviceIfs.CopyInto(handle, room.known);
            changed = ClassifyInterfaces(*device, room) || changed;
            m_deviceIfs.Assign(handle, room.known);
            continue;
        }
        InterfaceHandlesOf(*device, room.found, room.added);
        if (AddInterfaces(room.added)) {
            m_deviceIfs.Assign(handle, room.added);
            changed = true;
        }
    }
    m_notificationsDirty = true;
    return changed;
}

bool CPortIfCfgMgr::AddInterfaces(HandleVec& handles) {
    bool added = false;
    KeepIf(handles, [&](std::uint32_t handle) {
        if (m_ifRecords.count(handle) != 0) return false;
        const CLearningNiUtils::StackRoles roles = RolesInStack(handle);
        if (roles.capable == 0) return false;
        m_addIfHandles.push_back(handle);
        m_ifRecords.emplace(handle, InterfaceRecord{0, 0, {}, roles.ipLayer, {}});
        added = true;
        return true;
    });
    return added;
}

bool CPortIfCfgMgr::ClassifyInterfaces(const core::CEmulatedDevice& device, ScanRoom& room) {
    HandleVec& known = room.known;
    HandleVec& updates = room.updates;
    updates.clear();
    framework::ScriptableVec deletedObjects;
    CLearningCommonUtils::FindDeletedInterfacesByDevice(&device, deletedObjects);
    HandleVec removals;
    if (!deletedObjects.empty()) {
        const HandleVec deletedHandles = HandlesOf(deletedObjects);
        const std::unordered_set<std::uint32_t> deleted(deletedHandles.begin(), deletedHandles.end());
        KeepIf(known, [&](std::uint32_t handle) {
            if (deleted.count(handle) == 0) return true;
            removals.push_back(handle);
            return false;
        });
    }
    KeepIf(known, [&](std::uint32_t handle) {
        const auto* interface = CLearningNiUtils::FindInterface(handle);
        if (!interface) {
            Dev(LOG_WARN, "Encountered interace handle in that refers to invalid object");
            removals.push_back(handle);
            return true;
        }
        if (!IsChangedStack(handle, *interface)) return true;
        // A resolving interface is deleted on the IL and comes back as new below.
        (AddrResolveStateOf(*interface) != 0 ? removals : updates).push_back(handle);
        return false;
    });
    bool changed = false;
    if (!removals.empty()) {
        changed = true;
        RemoveInterfaces(removals);
    }
    if (!updates.empty()) {
        changed = true;
        MarkUpdatedInterfaces(updates);
        known.insert(known.end(), updates.begin(), updates.end());
    }
    InterfaceHandlesOf(device, room.found, room.added);
    if (AddInterfaces(room.added)) {
        changed = true;
        known.insert(known.end(), room.added.begin(), room.added.end());
    }
    return changed;
}

void CPortIfCfgMgr::MarkUpdatedInterfaces(HandleVec& handles) {
    HandleVec removals;
    KeepIf(handles, [&](std::uint32_t handle) {
        const auto found = m_ifRecords.find(handle);
        if (found == m_ifRecords.end()) {
            Dev(LOG_WARN, "Interface ( ", handle, " ) not found in internal list during update");
            return false;
        }
        const CLearningNiUtils::StackRoles roles = RolesInStack(handle);
        if (roles.capable == 0) {
            removals.push_back(handle);
            return false;
        }
        InterfaceRecord& record = found->second;
        // The job running on the interface stops following it.
        if (record.currentNotifier != 0)
            CArpNdIlEventHandler::Instance().DeleteNotifierInterfaces(record.currentNotifier, record.ilHandle);
        record.ipLayer = roles.ipLayer;
        if (record.ilHandle == 0) {
            Dev(LOG_DEBUG, "Found un-configured during update check. Adding to pending config list");
            m_addIfHandles.push_back(handle);
            return true;
        }
        m_updIlHandles.push_back(record.ilHandle);
        return true;
    });
    if (!removals.empty()) RemoveInterfaces(removals);
}

void CPortIfCfgMgr::RemoveInterfaces(const HandleVec& handles) {
    // Erased together at the end: one listed twice is not found the second time.
    std::unordered_set<std::uint32_t> removed;
    HandleVec ilHandles;
    for (std::uint32_t handle : handles) {
        const auto found = m_ifRecords.find(handle);
        if (found == m_ifRecords.end() || !removed.insert(handle).second) {
            Dev(LOG_WARN, "Interface ( ", handle, " ) was asked to be deleted but was not found in map");
            continue;
        }
        m_ifFollowers.Forget(handle, found->second.firstFollower);
        if (const std::uint32_t ilHandle = found->second.ilHandle; ilHandle != 0) {
            m_delIlHandles[found->second.currentNotifier].push_back(ilHandle);
            ilHandles.push_back(ilHandle);
        }
    }
    m_ilToIf.EraseAll(std::move(ilHandles));
    m_ifRecords.EraseAll(HandleVec(removed.begin(), removed.end()));
}

bool CPortIfCfgMgr::CollectDeletedInterfaces() {
    framework::ScriptableVec devices;
    CLearningCommonUtils::FindDeletedDevicesByPort(m_pPort, devices);
    HandleVec interfaces;
    HandleVec deletedDevices;
    for (const framework::CScriptable* device : devices) {
        const std::uint32_t handle = device->GetObjectHandle();
        if (!m_deviceIfs.contains(handle)) continue;
        const HandleVec known = m_deviceIfs.CopyOf(handle);
        interfaces.insert(interfaces.end(), known.begin(), known.end());
        deletedDevices.push_back(handle);
    }
    m_deviceIfs.EraseAll(std::move(deletedDevices));
    if (interfaces.empty()) return false;
    RemoveInterfaces(interfaces);
    m_notificationsDirty = true;
    return true;
}

bool CPortIfCfgMgr::BuildStack(std::uint32_t handle, IFSETUP_1_bll::NetworkInterfaceStack_t& stack) {
    return WalkStack(handle, [&](const core::CNetworkInterface& interface) {
        return interface.GetNetworkInterfaceStackAsILStructs(stack, nullptr, nullptr);
    });
}

bool CPortIfCfgMgr::CanBuildStack(std::uint32_t handle) {
    return WalkStack(handle, [](const core::CNetworkInterface& interface) {
        interface.ForEachLayer([](const core::CNetworkInterface&) {});
        return true;
    });
}

}  // namespace zel::arp
