/*
 * Resolves handles from a command's input to ports, devices, interfaces and stream blocks, groups
 * these by port for learning, and writes learning results into a port's report, cache and log. A
 * finder given a handle looks the object up and passes it to the finder taking a pointer, which
 * leaves the list empty for null. Grouping goes handle by handle: the object's class picks the
 * path, the installed ILearningDb supplies IL handles and notifiers, and CLearningHandleMapBuilder
 * takes them with the caller's predicates. One GroupingPass carries the shared state through these
 * steps, and the first handle that cannot be placed ends the run.
 */
#include "LearningCommonUtils.h"

#include "ILearningDb.h"
#include "LogCall.h"
#include "model/CArpCache.h"
#include "model/CArpNdReport.h"

#include <core/CEmulatedDevice.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CNetworkInterface.h>
#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>

#include <string>

namespace zel::arp {
namespace {

using framework::CScriptable;
using framework::RelationType;
using framework::ScriptableVec;

// Two constants for the same relation, such as kDeviceToPort and kPortToDevice, share the second
// number and differ only in the first, which picks the end the relation is followed from. Swapping
// 0 and 1 would search from the wrong side.
constexpr RelationType kChildren{0, framework::PARENT_CHILD};
constexpr RelationType kDeviceToPort{0, 0x01000003};
constexpr RelationType kPortToDevice{1, 0x01000003};
constexpr RelationType kDeviceToDevices{0, 0x0100000C};
constexpr RelationType kProjectToPortStreamBlocks{0, 0x04000001};
constexpr RelationType kDeviceToInterfaces{0, 0x01000004};
constexpr RelationType kInterfaceToDevice{1, 0x01000004};

constexpr LoggerName kDevLog{"content.learning.CommonLearningUtils"};
constexpr LoggerName kUserLog{"user.arpnd.CommonLearningUtils"};
constexpr LogToBoth<kDevLog, kUserLog> Both;

// By class first (ScriptableCast): an object of T itself, the common case, needs no search of the C++ hierarchy.
template <typename T>
T* Find(std::uint32_t handle) {
    return framework::ScriptableCast<T>(framework::CHandleRegistry::Instance().Find(handle));
}

// A handle can still lead to an object that is marked as deleted, so callers that must treat such
// an object as missing come here, while Find hands it out.
template <typename T>
T* FindLive(std::uint32_t handle) {
    T* object = Find<T>(handle);
    return object && !object->IsDeleted() ? object : nullptr;
}

bool IsProject(const CScriptable* object) { return object && object->IsTypeOf(framework::CProject::CLASS_ID); }

std::uint32_t HandleOf(const CScriptable* object) { return object ? object->GetObjectHandle() : 0; }

template <typename Child>
Child* PortChild(const core::CPort& port) {
    return framework::ScriptableCast<Child>(port.GetObject(Child::CLASS_ID, kChildren));
}

template <typename Child>
Child* PortChild(std::uint32_t port) {
    const core::CPort* found = Find<core::CPort>(port);
    return found ? PortChild<Child>(*found) : nullptr;
}

// A job writes its port's report several times: the search of the port's children is made once.
CArpNdReport* ReportOf(const core::CPort& port, std::uint32_t& knownReport) {
    // The remembered handle is used only while it still leads to a live report whose parent is
    // this very port. Otherwise the port's children are searched again and the caller's handle is
    // overwritten, with 0 when the port has no report.
    auto* known = framework::ScriptableCast<CArpNdReport>(framework::CHandleRegistry::Instance().Find(knownReport));
    if (known && !known->IsDeleted() && known->GetParent() == &port) return known;
    CArpNdReport* found = PortChild<CArpNdReport>(port);
    knownReport = HandleOf(found);
    return found;
}

// The three counts into the port's report (when it has one) and the port's status line, as an error when
// something failed.
void WriteArpNdCounts(const core::CPort& port, CArpNdReport* report, std::uint32_t failed, std::uint32_t successful,
                      std::uint32_t attempted) {
    // The report is optional: without one the counts are still logged below.
    if (report) {
        report->SetFailedArpNdCount(failed);
        report->SetSuccessfulArpNdCount(successful);
        report->SetAttemptedArpNdCount(attempted);
    }
    const int level = failed > 0 ? framework::LOG_ERROR : framework::LOG_INFO;
    // This line comes twice per port and start: the port's name is made only for a logger that takes it.
    if (!IsEnabled(NamedLogger<kDevLog>(), level) && !IsEnabled(NamedLogger<kUserLog>(), level)) return;
    // Plain parts written straight into the loggers' own line buffer, the counts with no text of their own.
    Both(level, "ARP Status for Port ( ", port.GetDisplayName(), "): Attempted: ", attempted, ", Successful: ",
         successful, ", Failed: ", failed);
}

// Address resolve states of an interface that the engine works on.
bool IsUsableAddress(const CScriptable* networkInterface) {
    // An object that is neither IPv4 nor IPv6 keeps this 0 and would pass the test, so callers
    // should hand in IP interfaces only, as FindInterfacesByDevice does.
    std::uint8_t state = 0;
    if (const auto* v4 = dynamic_cast<const core::CIpv4If*>(networkInterface)) state = v4->GetAddrResolveState();
    else if (const auto* v6 = dynamic_cast<const core::CIpv6If*>(networkInterface)) state = v6->GetAddrResolveState();
    return state == 0 || state == 4;
}

// One related device is enough to make this a parent device. FindDevicesByPort drops such devices
// and so keeps those at the bottom of the hierarchy.
bool HasSubDevices(const CScriptable& device) {
    return device.GetObject(core::CEmulatedDevice::CLASS_ID, kDeviceToDevices) != nullptr;
}

// Counts of what the grouping passed over, reported after the loop.
struct SkipCounts {
    unsigned inactiveStreamBlocks = 0;
    unsigned skippedStreamBlocks = 0;
    unsigned skippedDevices = 0;
};

// Mostly references to locals of GroupZelHandleCollectionByPort, so a pass must not outlive that
// call. Either predicate may be null, as CanGroupHandles has it, and goes to the builder
// unchanged.
struct GroupingPass {
    CLearningHandleMapBuilder& builder;
    const LearningPredicate* interfacePredicate;
    const LearningPredicate* streamBlockPredicate;
    std::ostringstream& reasons;
    SkipCounts& counts;
    // One set of lists serves every port and device of the pass, emptied for each: their blocks are made once.
    ILearningDb::InterfaceLists& interfaces;

    // The database appends to the lists, so they have to be emptied before each walk; otherwise
    // the interfaces of one port would be offered again under the next. What is returned is the
    // shared set, whose contents last only until the next call.
    ILearningDb::InterfaceLists& EmptyInterfaces() {
        interfaces.Clear();
        return interfaces;
    }
};

// The port's or the device's interfaces that have no IL handle yet are offered first, with IL handle 0,
// so that the command learns of them; then the configured ones.
void OfferInterfaces(GroupingPass& pass, std::uint32_t port, const ILearningDb::InterfaceLists& lists) {
    // The builder takes parallel lists, so the zeros must be as many as the interfaces: three
    // unconfigured ones give {0, 0, 0}, which serves both as their IL handles and as their
    // notifiers.
    if (!lists.unconfigured.empty()) {
        const std::vector<std::uint32_t> none(lists.unconfigured.size(), 0);
        pass.builder.AddInterfaces(port, lists.unconfigured, none, none, lists.unconfiguredIpLayers,
                                   pass.interfacePredicate);
    }
    if (!lists.interfaces.empty())
        pass.builder.AddInterfaces(port, lists.interfaces, lists.ilHandles, lists.notifiers, lists.ipLayers,
                                   pass.interfacePredicate);
}

void GroupPort(GroupingPass& pass, std::uint32_t port) {
    const ILearningDb& db = ILearningDb::Current();
    ILearningDb::InterfaceLists& interfaces = pass.EmptyInterfaces();
    // The result is not looked at: a port that yields no interfaces and no stream blocks adds
    // nothing to the map, and the handle still counts as grouped. Unlike a device that is not
    // held, it does not show up in the skip counts.
    db.GetInterfacesOnPort(port, interfaces);
    OfferInterfaces(pass, port, interfaces);
    std::vector<std::uint32_t> handles, streamIndexes, notifiers;
    db.GetAllStreamBlocksOnPort(port, handles, streamIndexes, notifiers);
    if (!handles.empty())
        pass.builder.AddStreamBlocks(port, handles, streamIndexes, notifiers, pass.streamBlockPredicate);
}

bool GroupDevice(GroupingPass& pass, const core::CEmulatedDevice& device) {
    // 0 stands for a device related to no port or to several. That ends the whole grouping,
    // whereas a device the database merely does not hold is counted below and passed over.
    const std::uint32_t port = HandleOf(CLearningCommonUtils::GetDeviceParentPort(&device));
    if (port == 0) {
        pass.reasons << "Device ( " << device.GetName() << " ) has invalid parent port";
        return false;
    }
    ILearningDb::InterfaceLists& interfaces = pass.EmptyInterfaces();
    const bool held = ILearningDb::Current().GetInterfacesOnDevice(port, device.GetObjectHandle(), interfaces);
    OfferInterfaces(pass, port, interfaces);
    if (!held) ++pass.counts.skippedDevices;
    return true;
}

bool GroupPortStreamBlock(GroupingPass& pass, const CScriptable& streamBlock) {
    // The port is checked before the active flag, so an inactive stream block with no valid port
    // still ends the run instead of being counted as skipped.
    const std::uint32_t port = CLearningCommonUtils::GetStreamBlockParentPort(streamBlock.GetObjectHandle());
    if (port == 0) {
        pass.reasons << "Stream Block ( " << streamBlock.GetName() << " ) has invalid parent port";
        return false;
    }
    if (!streamBlock.GetActive()) {
        // Counted before the database is asked, so one stream block raises either this count or
        // skippedStreamBlocks, never both.
        ++pass.counts.inactiveStreamBlocks;
        return true;
    }
    std::uint32_t streamIndex = 0;
    std::uint32_t notifier = 0;
    if (!ILearningDb::Current().GetStreamBlockOnPort(port, streamBlock.GetObjectHandle(), streamIndex, notifier)) {
        ++pass.counts.skippedStreamBlocks;
        return true;
    }
    // The builder works on parallel lists, so the single block goes in as three lists of one
    // element each.
    pass.builder.AddStreamBlocks(port, {streamBlock.GetObjectHandle()}, {streamIndex}, {notifier},
                                 pass.streamBlockPredicate);
    return true;
}

bool GroupStreamBlock(GroupingPass& pass, const l2l3::CStreamBlock& streamBlock) {
    // A block under the project stands for its blocks on the ports: if it is related to three of
    // them, each is grouped under its own port. A block directly under a port yields just itself.
    // One marked as deleted yields none, and the handle then succeeds without adding anything.
    ScriptableVec portStreamBlocks;
    CLearningCommonUtils::GetPortStreamBlocks(&streamBlock, portStreamBlocks);
    for (const CScriptable* each : portStreamBlocks)
        if (!GroupPortStreamBlock(pass, *each)) return false;
    return true;
}

bool GroupHandle(GroupingPass& pass, std::uint32_t handle) {
    CScriptable* object = framework::CHandleRegistry::Instance().Find(handle);
    // Unlike an inactive or unheld item, a handle without an object fails the whole request, and
    // the handles after it are not looked at.
    if (!object) {
        pass.reasons << "Invalid handle in input list";
        return false;
    }
    if (object->IsTypeOf(core::CPort::CLASS_ID)) {
        GroupPort(pass, handle);
        return true;
    }
    if (const auto* device = dynamic_cast<const core::CEmulatedDevice*>(object)) return GroupDevice(pass, *device);
    if (const auto* streamBlock = dynamic_cast<const l2l3::CStreamBlock*>(object))
        return GroupStreamBlock(pass, *streamBlock);
    // The project's own handle does not get this far, because IsDefaultHndInput has taken it out
    // of the collection before the loop.
    pass.reasons << "Invalid handle ( " << object->GetName() << " ) detected in handle argument list";
    return false;
}

// Runs only after every handle was grouped, so the reasons can hold text although the grouping
// succeeded. Callers must go by the returned bool and not by whether the text is empty.
void WriteSkipSummary(const SkipCounts& counts, std::ostringstream& reasons) {
    if (counts.inactiveStreamBlocks > 0)
        reasons << "Total Inactive Stream blocks skipped: " << counts.inactiveStreamBlocks << '\n';
    if (counts.skippedStreamBlocks > 0)
        reasons << "Some Stream Blocks were skipped. Total Stream Blocks skipped: " << counts.skippedStreamBlocks
                << '\n';
    if (counts.skippedDevices > 0)
        reasons << "Some Devices were skipped. Total Devices skipped: " << counts.skippedDevices << '\n';
}

}  // namespace

// ---- checks and parent ports

bool CLearningCommonUtils::IsValidStreamBlock(std::uint32_t handle) {
    return FindLive<l2l3::CStreamBlock>(handle) != nullptr;
}

bool CLearningCommonUtils::IsValidStreamBlock(const l2l3::CStreamBlock* streamBlock) {
    // The deleted mark is read from the object itself, so the pointer must be null or lead to an
    // object that still exists in memory.
    return streamBlock && streamBlock->IsTypeOf(l2l3::CStreamBlock::CLASS_ID) && !streamBlock->IsDeleted();
}

bool CLearningCommonUtils::IsValidNetworkInterface(std::uint32_t handle) {
    return FindLive<core::CNetworkInterface>(handle) != nullptr;
}

bool CLearningCommonUtils::IsValidNetworkInterface(const core::CNetworkInterface* networkInterface) {
    return networkInterface && networkInterface->IsTypeOf(core::CNetworkInterface::CLASS_ID) &&
           !networkInterface->IsDeleted();
}

bool CLearningCommonUtils::IsBoundStreamBlock(std::uint32_t handle) {
    // Uses Find and not FindLive: a stream block marked as deleted still answers with its binding,
    // so a caller who cares has to check IsValidStreamBlock as well.
    return IsBoundStreamBlock(Find<l2l3::CStreamBlock>(handle));
}

bool CLearningCommonUtils::IsBoundStreamBlock(const l2l3::CStreamBlock* streamBlock) {
    return streamBlock && streamBlock->IsBound();
}

std::uint32_t CLearningCommonUtils::GetInterfaceParentPort(std::uint32_t handle) {
    return HandleOf(GetInterfaceParentPort(Find<core::CNetworkInterface>(handle)));
}

core::CPort* CLearningCommonUtils::GetInterfaceParentPort(const core::CNetworkInterface* networkInterface) {
    if (!IsValidNetworkInterface(networkInterface)) return nullptr;
    // An interface reaches its port through its device, along the device's interface relation
    // followed backwards. An interface without a device has no port and gives null.
    const auto* device = dynamic_cast<const core::CEmulatedDevice*>(
        networkInterface->GetObject(core::CEmulatedDevice::CLASS_ID, kInterfaceToDevice));
    return device ? device->GetPort() : nullptr;
}

std::uint32_t CLearningCommonUtils::GetStreamBlockParentPort(std::uint32_t handle) {
    const l2l3::CStreamBlock* streamBlock = FindLive<l2l3::CStreamBlock>(handle);
    if (!streamBlock) return 0;
    const CScriptable* parent = streamBlock->GetParent();
    // Only the project is ruled out as a parent, because a block under it belongs to no single
    // port. For any other parent the handle is returned as it is, without a check of its class.
    return parent && !IsProject(parent) ? parent->GetObjectHandle() : 0;
}

core::CPort* CLearningCommonUtils::GetStreamBlockParentPort(const l2l3::CStreamBlock* streamBlock) {
    if (!IsValidStreamBlock(streamBlock)) return nullptr;
    // The cast does the sorting here: a parent that is the project, or is missing, comes out as
    // null.
    return dynamic_cast<core::CPort*>(streamBlock->GetParent());
}

std::uint32_t CLearningCommonUtils::GetDeviceParentPort(std::uint32_t handle) {
    return HandleOf(GetDeviceParentPort(FindLive<core::CEmulatedDevice>(handle)));
}

core::CPort* CLearningCommonUtils::GetDeviceParentPort(const core::CEmulatedDevice* device) {
    if (!device) return nullptr;
    ScriptableVec ports;
    device->GetObjects(ports, core::CPort::CLASS_ID, kDeviceToPort);
    // Exactly one related port counts. With none or with two the device has no definite parent
    // port, and the caller gets null, or 0 from the handle overload.
    return ports.size() == 1 ? dynamic_cast<core::CPort*>(ports.front()) : nullptr;
}

// ---- finders

void CLearningCommonUtils::FindDevicesByPort(std::uint32_t port, ScriptableVec& devices) {
    devices.clear();
    FindDevicesByPort(Find<core::CPort>(port), devices);
}

void CLearningCommonUtils::FindDevicesByPort(const core::CPort* port, ScriptableVec& devices) {
    devices.clear();
    if (!port) return;
    port->GetObjects(devices, core::CEmulatedDevice::CLASS_ID, kPortToDevice);
    // Devices that have devices of their own are left out, so a caller walking the result meets
    // only those without sub-devices.
    std::erase_if(devices, [](const CScriptable* device) { return HasSubDevices(*device); });
}

void CLearningCommonUtils::FindDeletedDevicesByPort(std::uint32_t port, ScriptableVec& devices) {
    devices.clear();
    FindDeletedDevicesByPort(Find<core::CPort>(port), devices);
}

void CLearningCommonUtils::FindDeletedDevicesByPort(const core::CPort* port, ScriptableVec& devices) {
    devices.clear();
    // No filter on sub-devices here, unlike in the list of live devices: a removed parent device
    // is reported too.
    if (port) port->GetRemovedObjects(devices, core::CEmulatedDevice::CLASS_ID, kPortToDevice);
}

void CLearningCommonUtils::FindInterfacesByDevice(std::uint32_t device, ScriptableVec& interfaces) {
    interfaces.clear();
    FindInterfacesByDevice(Find<core::CEmulatedDevice>(device), interfaces);
}

void CLearningCommonUtils::FindInterfacesByDevice(const core::CEmulatedDevice* device, ScriptableVec& interfaces) {
    interfaces.clear();
    if (!device) return;
    // Both calls add to the same vector, so IPv4 interfaces come before IPv6 ones, and the filter
    // has to wait until both kinds are in.
    device->GetObjects(interfaces, core::CIpv4If::CLASS_ID, kDeviceToInterfaces);
    device->GetObjects(interfaces, core::CIpv6If::CLASS_ID, kDeviceToInterfaces);
    std::erase_if(interfaces, [](const CScriptable* networkInterface) { return !IsUsableAddress(networkInterface); });
}

void CLearningCommonUtils::FindDeletedInterfacesByDevice(std::uint32_t device, ScriptableVec& interfaces) {
    interfaces.clear();
    FindDeletedInterfacesByDevice(Find<core::CEmulatedDevice>(device), interfaces);
}

void CLearningCommonUtils::FindDeletedInterfacesByDevice(const core::CEmulatedDevice* device,
                                                         ScriptableVec& interfaces) {
    interfaces.clear();
    if (!device) return;
    // Removed interfaces are returned whatever their resolve state, so the list can hold some that
    // FindInterfacesByDevice would have left out while they were live.
    device->GetRemovedObjects(interfaces, core::CIpv4If::CLASS_ID, kDeviceToInterfaces);
    device->GetRemovedObjects(interfaces, core::CIpv6If::CLASS_ID, kDeviceToInterfaces);
}

void CLearningCommonUtils::FindStreamBlocksByPort(std::uint32_t port, ScriptableVec& streamBlocks) {
    streamBlocks.clear();
    FindStreamBlocksByPort(Find<core::CPort>(port), streamBlocks);
}

void CLearningCommonUtils::FindStreamBlocksByPort(const core::CPort* port, ScriptableVec& streamBlocks) {
    streamBlocks.clear();
    if (!port) return;
    port->GetObjects(streamBlocks, l2l3::CStreamBlock::CLASS_ID, kChildren);
    // The static_cast relies on the query above, which asked for stream blocks only; a wider class
    // there would make it invalid.
    std::erase_if(streamBlocks, [](const CScriptable* streamBlock) {
        return !IsIdleStreamBlock(*static_cast<const l2l3::CStreamBlock*>(streamBlock));
    });
}

void CLearningCommonUtils::FindDeletedStreamBlocksByPort(std::uint32_t port, ScriptableVec& streamBlocks) {
    streamBlocks.clear();
    FindDeletedStreamBlocksByPort(Find<core::CPort>(port), streamBlocks);
}

void CLearningCommonUtils::FindDeletedStreamBlocksByPort(const core::CPort* port, ScriptableVec& streamBlocks) {
    streamBlocks.clear();
    if (port) port->GetRemovedObjects(streamBlocks, l2l3::CStreamBlock::CLASS_ID, kChildren);
}

void CLearningCommonUtils::FindInActiveStreamBlocksByPort(const core::CPort* port, ScriptableVec& streamBlocks) {
    streamBlocks.clear();
    if (!port) return;
    // Starts from the modified children and keeps those that are inactive with a change still to
    // be applied. A block that was switched off and already applied is therefore not reported
    // again.
    port->GetModifiedObjects(streamBlocks, l2l3::CStreamBlock::CLASS_ID, kChildren);
    std::erase_if(streamBlocks, [](const CScriptable* streamBlock) {
        return !IsDeactivatedStreamBlock(*static_cast<const l2l3::CStreamBlock*>(streamBlock));
    });
}

bool CLearningCommonUtils::IsIdleStreamBlock(const l2l3::CStreamBlock& streamBlock) {
    return streamBlock.GetState() == 0;
}

bool CLearningCommonUtils::IsDeactivatedStreamBlock(const l2l3::CStreamBlock& streamBlock) {
    return streamBlock.NeedApply() && !streamBlock.GetActive();
}

void CLearningCommonUtils::GetPortStreamBlocks(std::uint32_t handle, ScriptableVec& streamBlocks) {
    streamBlocks.clear();
    GetPortStreamBlocks(Find<l2l3::CStreamBlock>(handle), streamBlocks);
}

void CLearningCommonUtils::GetPortStreamBlocks(const l2l3::CStreamBlock* streamBlock, ScriptableVec& streamBlocks) {
    streamBlocks.clear();
    if (!IsValidStreamBlock(streamBlock)) return;
    // Three cases: under the project, the related port blocks are returned and not the block
    // itself; under another parent, the block alone; with no parent, nothing. The const_cast is
    // needed because ScriptableVec holds non-const pointers.
    if (IsProject(streamBlock->GetParent()))
        streamBlock->GetObjects(streamBlocks, l2l3::CStreamBlock::CLASS_ID, kProjectToPortStreamBlocks);
    else if (streamBlock->GetParent())
        streamBlocks.push_back(const_cast<l2l3::CStreamBlock*>(streamBlock));
}

// ---- port and handle vectors

void CLearningCommonUtils::PortVecFromScriptableVec(const ScriptableVec& objects, ScriptableVec& ports) {
    ports.clear();
    // Ports are added once per object and not made unique: two devices on one port give that port
    // twice. Objects of other classes are passed over, but a null element is not allowed, as each
    // one is dereferenced.
    for (CScriptable* object : objects) {
        if (object->IsTypeOf(core::CPort::CLASS_ID)) {
            ports.push_back(object);
        } else if (const auto* device = dynamic_cast<const core::CEmulatedDevice*>(object)) {
            if (core::CPort* port = GetDeviceParentPort(device)) ports.push_back(port);
        } else if (const auto* streamBlock = dynamic_cast<const l2l3::CStreamBlock*>(object)) {
            ScriptableVec portStreamBlocks;
            GetPortStreamBlocks(streamBlock, portStreamBlocks);
            for (const CScriptable* each : portStreamBlocks)
                if (!each->IsDeleted() && !IsProject(each->GetParent())) ports.push_back(each->GetParent());
        }
    }
}

void CLearningCommonUtils::PortVecFromHandleCollection(const HandleCollection& handles, ScriptableVec& ports) {
    // Appends to ports without clearing it, unlike PortVecFromScriptableVec, and may add the same
    // port repeatedly. Handles that lead to no object are skipped.
    for (std::size_t i = 0; i < handles.Count(); ++i) {
        CScriptable* object = framework::CHandleRegistry::Instance().Find(handles.GetAt(i));
        if (!object) continue;
        std::uint32_t port = 0;
        if (object->IsTypeOf(core::CPort::CLASS_ID))
            port = object->GetObjectHandle();
        else if (object->IsTypeOf(core::CEmulatedDevice::CLASS_ID))
            port = GetDeviceParentPort(object->GetObjectHandle());
        else if (object->IsTypeOf(l2l3::CStreamBlock::CLASS_ID))
            port = GetStreamBlockParentPort(object->GetObjectHandle());
        // The port is still 0 for an object of another class, for a device without exactly one
        // port and for a stream block under the project; the look-up then finds no port and
        // nothing is added.
        if (CScriptable* found = Find<core::CPort>(port)) ports.push_back(found);
    }
}

void CLearningCommonUtils::HandleVecFromScriptableVec(const ScriptableVec& objects, std::vector<std::uint32_t>& handles) {
    // Handles are appended to what the caller already has, so the room asked for covers both: 3
    // present and 5 objects make 8.
    handles.reserve(handles.size() + objects.size());
    for (const CScriptable* object : objects) handles.push_back(object->GetObjectHandle());
}

// ---- default input

bool CLearningCommonUtils::IsDefaultHndInput(HandleCollection& handles) {
    // Changes the caller's collection. After a removal the next handle moves into place i, so i
    // advances only when a handle is kept. {project, port} loses its first entry, keeps the port
    // and gives false; {project} ends up empty and gives true, as does a list that was empty from
    // the start. A project handle listed beside others is thus dropped, not expanded.
    std::size_t i = 0;
    while (i < handles.Count()) {
        if (IsProject(framework::CHandleRegistry::Instance().Find(handles.GetAt(i))))
            handles.Remove(i);
        else
            ++i;
    }
    return handles.IsEmpty();
}

void CLearningCommonUtils::GetAllActivePortsUnderProject(HandleCollection& handles) {
    ScriptableVec ports;
    framework::CProject::GetCurrentActiveInstance().GetChildrenOfClass(ports, core::CPort::CLASS_ID);
    // Adds to the collection without clearing it; the grouping calls this only once the collection
    // is empty, so no port is listed twice there.
    for (const CScriptable* port : ports)
        if (port->GetActive() && port->GetObjectState() != CScriptable::STATE_DELETED) handles.Add(port->GetObjectHandle());
}

// ---- ArpNdReport and ArpCache

void CLearningCommonUtils::UpdateArpNdStatus(std::uint32_t port, std::uint8_t status, std::uint32_t& knownReport) {
    const core::CPort* found = Find<core::CPort>(port);
    if (!found) return;
    // A port without a report is left alone: none is created here, and the status is simply not
    // recorded.
    if (CArpNdReport* report = ReportOf(*found, knownReport)) report->SetArpNdStatus(status);
}

void CLearningCommonUtils::UpdateArpNdReport(std::uint32_t port, std::uint32_t failed, std::uint32_t successful,
                                             std::uint32_t attempted, std::uint32_t& knownReport) {
    if (const core::CPort* found = Find<core::CPort>(port))
        WriteArpNdCounts(*found, ReportOf(*found, knownReport), failed, successful, attempted);
}

void CLearningCommonUtils::UpdateArpNdStatusAndReport(std::uint32_t port, std::uint8_t status, std::uint32_t failed,
                                                      std::uint32_t successful, std::uint32_t attempted,
                                                      std::uint32_t& knownReport) {
    const core::CPort* found = Find<core::CPort>(port);
    if (!found) return;
    // One look-up of the port and its report serves both the status and the counts, where calling
    // the two separate functions would repeat it. The report may be null, and the counts then go
    // to the log only.
    CArpNdReport* report = ReportOf(*found, knownReport);
    if (report) report->SetArpNdStatus(status);
    WriteArpNdCounts(*found, report, failed, successful, attempted);
}

void CLearningCommonUtils::ClearArpCacheString(std::uint32_t port) {
    // The cache data is changed in place through the port's ArpCache child; a port without that
    // child is passed over.
    if (CArpCache* cache = PortChild<CArpCache>(port)) cache->GetArpCacheData().Clear();
}

void CLearningCommonUtils::UpdateArpCacheForPort(std::uint32_t port, const std::vector<std::string>& lines) {
    if (CArpCache* cache = PortChild<CArpCache>(port)) cache->GetArpCacheData().SetVector(lines);
}

void CLearningCommonUtils::AddArpCacheString(std::uint32_t port, const std::string& line,
                                             std::vector<std::string>& lines) {
    // Only gathers: the line goes into the caller's vector as port name, tab, text, and reaches
    // the port's cache when the vector is given to UpdateArpCacheForPort. For an unknown port the
    // line is dropped.
    if (const core::CPort* found = Find<core::CPort>(port)) lines.push_back(found->GetName() + "\t" + line);
}

// ---- grouping

bool CLearningCommonUtils::GroupZelHandleCollectionByPort(HandleCollection& handles, PortLearningHandleMap& out,
                                                          const LearningPredicate* interfacePredicate,
                                                          const LearningPredicate* streamBlockPredicate,
                                                          std::ostringstream& reasons) {
    // Must come before the emptiness test, because an empty or project-only list means every
    // active port. The ports are written into the caller's own collection, which is therefore
    // longer afterwards. Only when there is no active port either does the request fail for lack
    // of objects.
    if (IsDefaultHndInput(handles)) GetAllActivePortsUnderProject(handles);
    if (handles.IsEmpty()) {
        reasons << "No objects provided with request.";
        return false;
    }
    // Cleared only after the input proved non-empty, so that early failure leaves the caller's map
    // as it was.
    out.clear();
    CLearningHandleMapBuilder builder(out);
    SkipCounts counts;
    ILearningDb::InterfaceLists interfaces;
    GroupingPass pass{builder, interfacePredicate, streamBlockPredicate, reasons, counts, interfaces};
    for (std::size_t i = 0; i < handles.Count(); ++i)
        if (!GroupHandle(pass, handles.GetAt(i))) return false;
    WriteSkipSummary(counts, reasons);
    return true;
}

bool CLearningCommonUtils::CanGroupHandles(HandleCollection& handles, std::ostringstream& reasons) {
    // A full grouping into a map that is thrown away, with no predicates, so the answer follows
    // the same rules as the real run. It also has the same side effect: project handles are
    // removed, and a default list comes back filled with the active ports.
    PortLearningHandleMap grouped;
    return GroupZelHandleCollectionByPort(handles, grouped, nullptr, nullptr, reasons);
}

}  // namespace zel::arp
