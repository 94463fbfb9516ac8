/*
 * Keeps one learning record per eligible port in a map keyed by port handle, and serves questions
 * and updates about a port by finding its record and forwarding the call. OnApply drives the map:
 * records of ports removed from the project go first, then the remaining ports are split into
 * those with a record, which are updated or dropped, and those without, which gain one if
 * eligible. The RPC manager is waited on once per batch rather than once per port. Faults among
 * the answers arrive in OnLearningParamsAnswer, which offers their sequence number to the records.
 */
#include "LearningDb.h"

#include "LogCall.h"
#include "PortIfCfgMgr.h"
#include "model/CArpNdConfig.h"

#include <core/ApplyContext.h>
#include <core/CPhy.h>
#include <core/CPort.h>
#include <core/CRpcManager.h>
#include <framework/CHandleRegistry.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;

// The PHY class on which learning runs.
constexpr framework::ClassId LEARNING_PHY_CLASS = 0x0102A000;

constexpr LoggerName kDevLog{"content.learning.db"};
constexpr LoggerName kUserLog{"user.arpnd.db"};
// Dev writes to the developer log alone; Both writes the same text to the user log as well.
constexpr LogTo<kDevLog> Dev;
constexpr LogToBoth<kDevLog, kUserLog> Both;

// The null test comes first, so a port without an active PHY is simply not eligible. AddPorts asks
// this before it makes a record and UpdatePorts asks again at a later apply, which is how a record
// goes once its port is offline or has changed to another PHY class.
bool IsEligible(const core::CPort& port) {
    const core::CPhy* phy = port.GetCurrentActivePhy();
    return phy && phy->IsTypeOf(LEARNING_PHY_CLASS) && port.GetOnline();
}

// The project's ports, in the order they were made, found through the handle registry's index of
// them rather than among all the project's children.
framework::ScriptableVec PortsOf(const framework::CScriptable& project) {
    framework::ScriptableVec ports = framework::CHandleRegistry::Instance().GetObjectsOfClass(core::CPort::CLASS_ID);
    // The parent test keeps direct children of this project only. The deleted test is separate, so
    // that a port on its way out is not handed to AddPorts and given a record.
    std::erase_if(ports, [&](const framework::CScriptable* port) {
        return port->IsDeleted() || port->GetParent() != &project;
    });
    return ports;
}

}  // namespace

// The answer delegate is bound before Install publishes the object, so code that comes in through
// ILearningDb meets a finished database.
CLearningDb::CLearningDb()
    : m_onLearningParams(core::CRpcManager::ResponseHandler(this, &CLearningDb::OnLearningParamsAnswer)) {
    ILearningDb::Install(this);
}

CLearningDb::~CLearningDb() {
    // Withdrawn before the records are let go, so that nobody finds the database through
    // ILearningDb while its map holds released pointers.
    ILearningDb::Install(nullptr);
    // At exit the ports may be gone already: the records are neither torn down nor freed.
    for (auto& [port, record] : m_portRecords) static_cast<void>(record.release());
}

CLearningDb& CLearningDb::Instance() {
    // The first call builds the database and thereby installs it behind ILearningDb. It lives
    // until process exit, the case for which the destructor is written.
    static CLearningDb database;
    return database;
}

// The pointer is borrowed: the map stays the owner, so callers use it at once and do not store it.
// Null is an ordinary answer, meaning that the port has no record.
CPortIfCfgMgr* CLearningDb::Find(std::uint32_t port) const {
    const auto found = m_portRecords.find(port);
    return found == m_portRecords.end() ? nullptr : found->second.get();
}

// ---- apply

void CLearningDb::OnApply(core::ApplyContext& context) {
    Dev(LOG_INFO, "OnApply");
    framework::CScriptable* project = context.GetCurrentObject();
    auto* config = project ? framework::ScriptableCast<CArpNdConfig>(project->GetObject(CArpNdConfig::CLASS_ID)) : nullptr;
    // A missing project and a missing config end alike: no record is touched, since set-up and
    // update both need the config.
    if (!config) {
        Dev(LOG_WARN, "Couldnt locate base ARP/ND config");
        return;
    }
    CLearningDb& database = Instance();
    framework::ScriptableVec ports;
    // Removed ports are handled before new records are made. The vector is then reused, its
    // content replaced by the project's current ports.
    project->GetRemovedObjects(ports, core::CPort::CLASS_ID);
    if (!ports.empty()) database.RemovePorts(ports);
    ports = PortsOf(*project);
    if (!ports.empty()) database.AddPorts(ports, config);
    context.AddProcessedObject(config, false);
    Dev(LOG_INFO, "OnApply Complete");
}

// Sorts all ports before setting up the first one, so a port that gains its record here is not
// updated again in the same apply. With ports 5, 6 and 7 and a record for 5 alone, 6 and 7 are set
// up if eligible, and 5 goes to UpdatePorts afterwards.
void CLearningDb::AddPorts(const framework::ScriptableVec& ports, const CArpNdConfig* config) {
    Dev(LOG_DEBUG, "AddPorts");
    framework::ScriptableVec recorded;
    framework::ScriptableVec unrecorded;
    for (framework::CScriptable* object : ports) {
        auto* port = framework::ScriptableCast<core::CPort>(object);
        if (port) (m_portRecords.count(port->GetObjectHandle()) != 0 ? recorded : unrecorded).push_back(port);
    }
    // Only recorded ports are updated from what changed; a new record scans its port whole.
    const PortChangeMap changes = recorded.empty() ? PortChangeMap{} : CollectPortChanges();
    bool added = false;
    for (framework::CScriptable* object : unrecorded) {
        // The unchecked cast holds because the sorting loop stored only pointers that had passed
        // ScriptableCast to CPort.
        auto* port = static_cast<core::CPort*>(object);
        // An ineligible port stays without a record and counts as unrecorded again at the next
        // apply, when it gets another chance.
        if (!IsEligible(*port)) continue;
        // Entered before its set-up, which may end with the record letting itself go.
        CPortIfCfgMgr& record =
            *m_portRecords.emplace(port->GetObjectHandle(), std::make_unique<CPortIfCfgMgr>(port)).first->second;
        // The reference is to the heap object, not to the map's slot, so it survives growth of the
        // map. It must not be used after this call, because a record that let itself go may have
        // been freed.
        record.Setup(config);
        added = true;
    }
    // One wait covers all the set-ups of the loop, and it ends before the recorded ports are
    // updated.
    if (added) core::CRpcManager::Instance().Wait();
    if (!recorded.empty()) UpdatePorts(recorded, config, changes);
    Dev(LOG_DEBUG, "AddPorts: Done");
}

// Updates the ports that are still eligible and gathers the others for removal. The records are
// looked up again although AddPorts has just seen them, since one may have gone during the set-ups
// and the wait in between.
void CLearningDb::UpdatePorts(const framework::ScriptableVec& ports, const CArpNdConfig* config,
                              const PortChangeMap& changes) {
    Dev(LOG_DEBUG, "UpdatePorts");
    // Stands in for a port that has no entry in the changes; such a port still gets its Update
    // with the config.
    static const PortChanges unchanged;
    framework::ScriptableVec removals;
    bool worked = false;
    for (framework::CScriptable* object : ports) {
        auto* port = framework::ScriptableCast<core::CPort>(object);
        CPortIfCfgMgr* record = port ? Find(port->GetObjectHandle()) : nullptr;
        if (!record) continue;
        if (IsEligible(*port)) {
            const auto changed = changes.find(port->GetObjectHandle());
            // Update stands left of the || so that it runs for every port. The other way round,
            // the first true result would short-circuit all later updates: with results true and
            // false for two ports, both run and worked stays true.
            worked = record->Update(config, changed == changes.end() ? unchanged : changed->second) || worked;
        } else
            removals.push_back(port);
    }
    // Done after the loop, once every eligible port has been updated.
    if (!removals.empty()) RemovePorts(removals);
    if (worked) core::CRpcManager::Instance().Wait();
    Dev(LOG_DEBUG, "UpdatePorts: Done.");
}

// Serves ports removed from the project as well as recorded ports that have lost their
// eligibility. A port without a record is skipped, so callers need not filter their list.
void CLearningDb::RemovePorts(const framework::ScriptableVec& ports) {
    Dev(LOG_DEBUG, "RemovePorts");
    for (const framework::CScriptable* port : ports) {
        const std::uint32_t handle = port->GetObjectHandle();
        CPortIfCfgMgr* record = Find(handle);
        if (!record) continue;
        // Torn down while still held: the jobs it tells may unregister their notifiers from it.
        record->Teardown();
        // The argument is evaluated first, so the entry has left the map before the record is
        // freed and a look-up from then on finds nothing.
        CPortIfCfgMgr::Free(RemovePortFromDb(handle, record));
    }
    Dev(LOG_DEBUG, "RemovePorts: Done");
}

// ---- the records

bool CLearningDb::HasPort(std::uint32_t port) const { return Find(port) != nullptr; }

// False covers both a port without a record and a record without a port notifier; HasPort tells
// the two apart.
bool CLearningDb::HasPortNotifier(std::uint32_t port) const {
    const CPortIfCfgMgr* record = Find(port);
    return record && record->HasPortNotifier();
}

// Without a record the lists are left exactly as the caller passed them.
bool CLearningDb::GetInterfacesOnPort(std::uint32_t port, InterfaceLists& lists) const {
    const CPortIfCfgMgr* record = Find(port);
    return record && record->GetInterfacesOnPort(lists);
}

// Records are keyed by port, so the device is looked for in the given port's record alone.
bool CLearningDb::GetInterfacesOnDevice(std::uint32_t port, std::uint32_t device, InterfaceLists& lists) const {
    const CPortIfCfgMgr* record = Find(port);
    return record && record->GetInterfacesOnDevice(device, lists);
}

void CLearningDb::GetUnconfiguredInterfacesOnPort(std::uint32_t port, HandleVec& interfaces) const {
    if (const CPortIfCfgMgr* record = Find(port)) record->GetUnconfiguredInterfacesOnPort(interfaces);
}

const core::CRpcManager::ResponseDelegate& CLearningDb::LearningParamsAnswerDelegate() {
    return Instance().m_onLearningParams;
}

// A null message or an ordinary response ends here; anything else is treated as a fault. Which
// record sent the request is not known at this point, so the sequence number goes to each of them.
// The loop walks the map itself, so OnLearningParamsFault must not lead to a record being added or
// taken out.
void CLearningDb::OnLearningParamsAnswer(std::uint16_t, wynrpc::Message* message, void*) {
    if (!message || message->get_msg_type() == wynrpc::MSG_TYPE_RESPONSE) return;
    const std::uint32_t seqNo = message->get_header().get_seq_no();
    for (const auto& [port, record] : m_portRecords) record->OnLearningParamsFault(seqNo);
}

// The record pointer guards against a stale caller. If port 7 had record A and now has B, a call
// with 7 and A returns null and B stays in place.
std::unique_ptr<CPortIfCfgMgr> CLearningDb::RemovePortFromDb(std::uint32_t port, const CPortIfCfgMgr* record) {
    const auto found = m_portRecords.find(port);
    if (found == m_portRecords.end() || found->second.get() != record) return nullptr;
    // Ownership moves out before the erase, which then destroys an empty pointer instead of the
    // record.
    std::unique_ptr<CPortIfCfgMgr> taken = std::move(found->second);
    m_portRecords.erase(found);
    return taken;
}

bool CLearningDb::GetAllInterfacesOnPort(std::uint32_t port, HandleVec& interfaces, HandleVec& ilHandles,
                                         HandleVec& notifiers) const {
    const CPortIfCfgMgr* record = Find(port);
    return record && record->GetAllInterfacesOnPort(interfaces, ilHandles, notifiers);
}

bool CLearningDb::GetAllInterfacesOnDevice(std::uint32_t port, std::uint32_t device, HandleVec& interfaces,
                                           HandleVec& ilHandles, HandleVec& notifiers) const {
    const CPortIfCfgMgr* record = Find(port);
    return record && record->GetAllInterfacesOnDevice(device, interfaces, ilHandles, notifiers);
}

// An update for a port without a record is refused, not kept: a record made later starts without
// it.
bool CLearningDb::UpdateInterfaceNotifier(std::uint32_t port, std::uint32_t interface, std::uint32_t notifier) {
    CPortIfCfgMgr* record = Find(port);
    return record && record->UpdateInterfaceNotifier(interface, notifier);
}

bool CLearningDb::UpdateIfState(std::uint32_t port, std::uint32_t interface, std::uint8_t resolveState,
                                const common::CMacAddress& mac) {
    CPortIfCfgMgr* record = Find(port);
    return record && record->UpdateIfState(interface, resolveState, mac);
}

bool CLearningDb::UpdateIfStateAndNotifier(std::uint32_t port, std::uint32_t interface, std::uint8_t resolveState,
                                           const common::CMacAddress& mac, std::uint32_t notifier) {
    CPortIfCfgMgr* record = Find(port);
    return record && record->UpdateIfStateAndNotifier(interface, resolveState, mac, notifier);
}

// Gives no result, so a caller that must know whether the port has a record asks HasPort.
void CLearningDb::UpdateIfStatesAndNotifier(std::uint32_t port, const HandleVec& interfaces, std::uint8_t resolveState,
                                            const common::CMacAddress& mac, std::uint32_t notifier) {
    if (CPortIfCfgMgr* record = Find(port)) record->UpdateIfStatesAndNotifier(interfaces, resolveState, mac, notifier);
}

bool CLearningDb::GetAllStreamBlocksOnPort(std::uint32_t port, HandleVec& streamBlocks, HandleVec& streamIndexes,
                                           HandleVec& notifiers) const {
    const CPortIfCfgMgr* record = Find(port);
    return record && record->GetAllStreamBlocksOnPort(streamBlocks, streamIndexes, notifiers);
}

bool CLearningDb::GetAllRawStreamBlocksOnPort(std::uint32_t port, HandleVec& streamBlocks, HandleVec& streamIndexes,
                                              HandleVec& notifiers) const {
    const CPortIfCfgMgr* record = Find(port);
    return record && record->GetAllRawStreamBlocksOnPort(streamBlocks, streamIndexes, notifiers);
}

bool CLearningDb::GetStreamBlockOnPort(std::uint32_t port, std::uint32_t streamBlock, std::uint32_t& streamIndex,
                                       std::uint32_t& notifier) const {
    Dev(LOG_DEBUG, "CLearningDb::GetStreamBlockOnPort");
    const CPortIfCfgMgr* record = Find(port);
    if (!record) {
        Dev(LOG_WARN, "CLearningDb::GetStreamBlockOnPort: NOT FOUND");
        return false;
    }
    // This tells that the port's record was found, not the stream block; the record's own answer
    // below can still be false.
    Dev(LOG_INFO, "CLearningDb::GetStreamBlockOnPort: found");
    return record->GetStreamBlockOnPort(streamBlock, streamIndex, notifier);
}

bool CLearningDb::UpdateStreamBlockNotifier(std::uint32_t port, std::uint32_t streamBlock, std::uint32_t notifier) {
    CPortIfCfgMgr* record = Find(port);
    return record && record->UpdateStreamBlockNotifier(streamBlock, notifier);
}

// False for a port without a record too, so it means that no ARP is known to be in progress.
bool CLearningDb::IsArpInProgressOnSb(std::uint32_t port, std::uint32_t streamBlock) const {
    const CPortIfCfgMgr* record = Find(port);
    return record && record->IsArpInProgressOnSb(streamBlock);
}

void CLearningDb::RegisterStateNotification(std::uint32_t port, std::uint32_t notifier, const HandleVec& streamBlocks,
                                            const HandleVec& interfaces) {
    CPortIfCfgMgr* record = Find(port);
    if (!record) {
        // The method returns nothing, so this log line is the one sign that the registration was
        // not made.
        Both(LOG_ERROR, "Registering Notification for invalid port : ", port);
        return;
    }
    record->RegisterStateNotification(notifier, streamBlocks, interfaces);
}

// The notifier is looked for in this port's record only, so it must be given with the port it was
// registered on. Calls made by jobs during Teardown still succeed in finding the record, because
// RemovePorts keeps it in the map until then.
void CLearningDb::UnRegisterStateNotification(std::uint32_t port, std::uint32_t notifier) {
    CPortIfCfgMgr* record = Find(port);
    if (!record) {
        Both(LOG_ERROR, "UnRegistering Notification for invalid port : ", port);
        return;
    }
    record->UnRegisterStateNotification(notifier);
}

}  // namespace zel::arp
