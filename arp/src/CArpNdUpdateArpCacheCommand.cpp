/*
 * Refreshes the ARP cache text of the ports reached by a handle list. DoRun groups the handles by
 * port, and UpdatePort clears each port's cache, builds lines locally where it can and asks the IL
 * for the rest. Answers arrive in UpdateCacheResponseHandler, which matches them to a port by
 * request id and turns learned MACs into lines. All lines gather in m_pendingLines and are written
 * to the ports only after the wait, so that step has to stay last. The pending tables are emptied
 * at the start of a run and on reset.
 */
#include "CArpNdUpdateArpCacheCommand.h"

#include "ArpNdUpdateArpCacheCommandLog.h"
#include "LearningCommonUtils.h"
#include "LearningNiUtils.h"

#include <core/CEmulatedDevice.h>
#include <core/CIpv6If.h>
#include <core/CNetworkInterface.h>
#include <core/CPort.h>
#include <core/CRpcManager.h>
#include <core/ErrorMsg.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CStreamIndexManager.h>

#include <sstream>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;
using update_arp_cache_log::Both;
using update_arp_cache_log::Dev;
using update_arp_cache_log::User;

const char* const kApplyConfiguration = "For newly Added/Deleted objects, apply configuration.";

// Callers cast the result with dynamic_cast, which passes null through, so one null check covers
// both a missing object and one of another type.
framework::CScriptable* Find(std::uint32_t handle) { return framework::CHandleRegistry::Instance().Find(handle); }

// An object named in the list whose port cache cannot be cleared for want of a port.
[[noreturn]] void FailWithoutPort(const char* reason) {
    // Throws without touching status or state. DoRun calls this path before it sets READY, so the
    // run does not end as ready.
    Dev(LOG_WARN, reason);
    throw framework::CZelRunTimeError(reason, true);
}

}  // namespace

// The callback and both predicates are bound to this object and must not be used after it is gone.
CArpNdUpdateArpCacheCommand::CArpNdUpdateArpCacheCommand()
    : m_responseDelegate(this, &CArpNdUpdateArpCacheCommand::UpdateCacheResponseHandler),
      m_ifPredicate(this, &CArpNdUpdateArpCacheCommand::IfUpdatePredicate),
      m_sbPredicate(this, &CArpNdUpdateArpCacheCommand::StreamBlockUpdatePredicate) {}

CArpNdUpdateArpCacheCommand::~CArpNdUpdateArpCacheCommand() = default;

std::uint32_t CArpNdUpdateArpCacheCommand::GetArpCache() const { return GetU32(PROP_ARP_CACHE); }

void CArpNdUpdateArpCacheCommand::SetArpCache(std::uint32_t handle) { Set(PROP_ARP_CACHE, handle); }

bool CArpNdUpdateArpCacheCommand::OnInit() {
    // Makes the whole active project the default target.
    GetHandleList().Add(framework::CProject::GetCurrentActiveInstance().GetObjectHandle());
    return true;
}

// Gives back outstanding request ids before the state returns to NONE, so nothing of the last run
// lingers.
bool CArpNdUpdateArpCacheCommand::DoReset() {
    DiscardPending();
    SetArpCacheState(NONE);
    SetArpCache(0);
    return true;
}

// Takes each item as it comes: the IL handle goes back unchanged and the notifier is ignored, so a
// running job makes no difference to a cache update.
std::uint32_t CArpNdUpdateArpCacheCommand::IfUpdatePredicate(std::uint32_t, std::uint32_t, std::uint32_t ilHandle,
                                                             std::uint32_t, std::uint32_t) {
    return ilHandle;
}

// Same rule as for interfaces, with the stream index in the place of the IL handle.
std::uint32_t CArpNdUpdateArpCacheCommand::StreamBlockUpdatePredicate(std::uint32_t port, std::uint32_t handle,
                                                                      std::uint32_t ilStreamIndex,
                                                                      std::uint32_t notifier, std::uint32_t) {
    return IfUpdatePredicate(port, handle, ilStreamIndex, notifier, 0);
}

void CArpNdUpdateArpCacheCommand::ReleasePendingRequests() {
    // An id released twice could by then name another command's request: each is released once.
    for (const auto& [requestId, port] : m_pendingRequests)
        CArpNdIlEventHandler::Instance().ReleaseRequestId(requestId);
    // Emptying the map is what keeps a second call from releasing the same ids again.
    m_pendingRequests.clear();
}

// The ids go first, while the map still names them. The interface map is cleared too, since its IL
// handles belong to one run's grouping.
void CArpNdUpdateArpCacheCommand::DiscardPending() {
    ReleasePendingRequests();
    m_pendingLines.clear();
    m_interfaces.clear();
}

// ---- the run

void CArpNdUpdateArpCacheCommand::DoRun() {
    // A run that ended in an exception can leave lines and interfaces behind; they must not mix
    // with the new ones.
    DiscardPending();
    // Text returned here is a remark on a grouping that succeeded; a failed grouping throws inside
    // the call.
    const std::string messages = GroupHandles();
    if (!messages.empty()) {
        Both(LOG_INFO, messages);
        Both(LOG_INFO, " For newly Added/Deleted objects, Apply configuration.");
    }
    // Nothing to update still counts as success, but the ports named in the list lose their old
    // cache text, so no stale entries stay on show.
    if (m_portTable.empty()) {
        Both(LOG_INFO, messages.empty() ? "Nothing in input list requires ARP cache update. " : messages);
        Both(LOG_INFO, kApplyConfiguration);
        SetStatus(kApplyConfiguration);
        ClearNamedPorts();
        SetArpCacheState(READY);
        return;
    }
    User(LOG_INFO, "Updating ARP cache for requested items ...");
    // A port whose request could not be sent does not stop the others. With three ports and one
    // failed send, the other two are still awaited and written, then the state becomes FAILED with
    // the status "Cache Partially Updated".
    bool failed = false;
    for (const auto& [port, handles] : m_portTable)
        if (!UpdatePort(port, handles)) failed = true;
    // Skipped when no request went out, for instance when all lines could be built locally.
    if (!m_pendingRequests.empty()) WaitForAnswers();
    // Needs the answers to be in, because their lines are collected in the same table as the local
    // ones.
    UpdateArpCacheFromLocalCache();
    SetArpCacheState(failed ? FAILED : READY);
    Both(failed ? LOG_ERROR : LOG_INFO,
         failed ? "Update request completed with failures" : "Update request completed successfully");
    SetStatus(failed ? "Cache Partially Updated" : "Cache Updated");
}

std::string CArpNdUpdateArpCacheCommand::GroupHandles() {
    std::ostringstream messages;
    // The same stream carries both errors and remarks; the return value tells which it is.
    if (!CLearningCommonUtils::GroupZelHandleCollectionByPort(GetHandleList(), m_portTable, &m_ifPredicate,
                                                              &m_sbPredicate, messages))
        FailRun("Errors in input handle list: " + messages.str());
    return messages.str();
}

// Works from the raw handle list, because the port table is empty when this is called. Handles
// without an object are logged and passed over.
void CArpNdUpdateArpCacheCommand::ClearNamedPorts() {
    for (const std::uint32_t handle : GetHandleList().GetVector()) {
        if (const framework::CScriptable* object = Find(handle))
            ClearPortOf(*object);
        else
            Dev(LOG_DEBUG, "Object doesn't exist with corresponding handle : ", handle);
    }
}

// Finds the port by the kind of object: a port is its own, a device is asked for its parent port,
// a stream block uses its direct parent. Other kinds fall through with no effect.
void CArpNdUpdateArpCacheCommand::ClearPortOf(const framework::CScriptable& object) {
    if (dynamic_cast<const core::CPort*>(&object)) {
        CLearningCommonUtils::ClearArpCacheString(object.GetObjectHandle());
    } else if (const auto* device = dynamic_cast<const core::CEmulatedDevice*>(&object)) {
        const core::CPort* port = CLearningCommonUtils::GetDeviceParentPort(device);
        if (!port) FailWithoutPort("Device does not belong to any port");
        CLearningCommonUtils::ClearArpCacheString(port->GetObjectHandle());
    } else if (dynamic_cast<const l2l3::CStreamBlock*>(&object)) {
        const framework::CScriptable* parent = object.GetParent();
        // Tested before the port check, since a project-level stream block has no port by design
        // and is skipped with a warning, whereas the check below throws.
        if (dynamic_cast<const framework::CProject*>(parent)) {
            Dev(LOG_WARN, "Can't clear Arp cache for project level streamblock");
            return;
        }
        // Also catches a null parent, because the cast then yields null.
        if (!dynamic_cast<const core::CPort*>(parent))
            FailWithoutPort("Port level streamblock does not belong to any port");
        CLearningCommonUtils::ClearArpCacheString(parent->GetObjectHandle());
    }
}

// Returns false only when a needed request could not be sent. An interface that cannot be read is
// logged but does not make the port fail.
bool CArpNdUpdateArpCacheCommand::UpdatePort(std::uint32_t port, const LearningHandles& handles) {
    CLearningCommonUtils::ClearArpCacheString(port);
    HandleVec requested;
    // The two handle lists run in parallel: entry i of each means the same interface. With handles
    // 10, 11, 12 and IL handles 0, 1, 2, if only 11 is IPv6 with gateway learning, the request
    // holds just 1, and the map remembers that 1 on this port is 11.
    for (std::size_t i = 0; i < handles.interfaceHandles.size(); ++i) {
        const std::uint32_t handle = handles.interfaceHandles[i];
        const auto* interface = dynamic_cast<const core::CNetworkInterface*>(Find(handle));
        if (!interface) continue;
        const auto* ipv6 = dynamic_cast<const core::CIpv6If*>(interface);
        if (ipv6 && ipv6->GetEnableGatewayLearning()) {
            requested.push_back(handles.ilInterfaceHandles[i]);
            // The port is part of the key so that equal IL handles on two ports stay apart.
            // AddInterfaceLines uses the entry to get from the answer back to the interface.
            m_interfaces.emplace(IlInterfaceKey{port, handles.ilInterfaceHandles[i]}, handle);
            continue;
        }
        // Everything else, IPv4 included, gets its line from the interface object itself, with no
        // request.
        std::string line;
        if (CLearningNiUtils::GenerateArpCacheString(interface, line))
            CLearningCommonUtils::AddArpCacheString(port, line, GetCollectionPropertyForPort(port));
        else
            Both(LOG_ERROR, "Unable to read interface ", handle);
    }
    // The local lines are already collected, so there is nothing to ask and the port counts as
    // done.
    if (requested.empty() && handles.ilStreamIndexes.empty()) return true;
    const std::uint32_t requestId =
        CArpNdIlEventHandler::Instance().UpdateArpCache(port, requested, handles.ilStreamIndexes, &m_responseDelegate);
    if (requestId == 0) {
        Both(LOG_ERROR, "Update to send ARP cache update request to port ", port, " failed");
        return false;
    }
    // The answer carries its request id but no port; this entry supplies the port and marks the
    // request as outstanding.
    m_pendingRequests[requestId] = port;
    return true;
}

// Returns normally only if the wait reported no errors. Otherwise it throws, and DoRun never
// reaches the step that writes the collected lines.
void CArpNdUpdateArpCacheCommand::WaitForAnswers() {
    std::vector<core::ErrorMsg> errors;
    core::CRpcManager::Instance().Wait(errors);
    // A late answer to what is still pending is dropped by the handler.
    for (std::size_t i = 0; i < m_pendingRequests.size(); ++i) Dev(LOG_INFO, "Events pending even after Wait:(");
    // Placed ahead of the error check so that the ids are given back on both ways out.
    ReleasePendingRequests();
    if (errors.empty()) return;
    const char* const reason = "Arp cache update failed";
    Dev(LOG_WARN, reason);
    SetStatus(reason);
    SetArpCacheState(FAILED);
    throw framework::CZelRunTimeError(reason, true);
}

// ---- the answers

void CArpNdUpdateArpCacheCommand::UpdateCacheResponseHandler(std::uint32_t requestId, bool ok,
                                                             const HandleVec& streamIndexes,
                                                             const LearningResultVec& streamResults,
                                                             const HandleVec& ilInterfaceHandles,
                                                             const LearningResultVec& interfaceResults) {
    Dev(LOG_DEBUG, "UpdateCacheResponseHandler");
    const auto pending = m_pendingRequests.find(requestId);
    if (pending == m_pendingRequests.end()) {
        Dev(LOG_WARN, "UpdateCacheResponseHandler: unknown callback reference or error in response from IL");
        return;
    }
    // Copied before the erase, which invalidates the iterator.
    const std::uint32_t port = pending->second;
    // Erased before ok is looked at: a failed answer is still an answer, and its id must not be
    // reported as pending or released by WaitForAnswers.
    m_pendingRequests.erase(pending);
    if (!ok) {
        Both(LOG_ERROR, "Error in retrieving ARP/ND MAC addresses");
        return;
    }
    AddStreamBlockLines(port, streamIndexes, streamResults);
    AddInterfaceLines(port, ilInterfaceHandles, interfaceResults);
}

void CArpNdUpdateArpCacheCommand::AddStreamBlockLines(std::uint32_t port, const HandleVec& streamIndexes,
                                                      const LearningResultVec& results) {
    // Stops at the shorter of the two lists, so an index without a result is ignored.
    for (std::size_t i = 0; i < streamIndexes.size() && i < results.size(); ++i) {
        const std::uint32_t index = streamIndexes[i];
        // The index is resolved together with the port. It is also passed on to the line builder,
        // along with the block it belongs to.
        const auto* block =
            dynamic_cast<const l2l3::CStreamBlock*>(Find(l2l3::CStreamIndexManager::GetBlockHandle(port, index)));
        AddResultLines(port, results[i], "Unable to generate Stream Block mac entry ",
                       [&](const std::string& source, const std::string& target, const std::string& mac,
                           std::string& line) {
                           return CLearningNiUtils::GenerateArpCacheString(block, index, source, target, mac, "", line);
                       });
    }
}

void CArpNdUpdateArpCacheCommand::AddInterfaceLines(std::uint32_t port, const HandleVec& ilInterfaceHandles,
                                                    const LearningResultVec& results) {
    for (std::size_t i = 0; i < ilInterfaceHandles.size() && i < results.size(); ++i) {
        const auto known = m_interfaces.find(IlInterfaceKey{port, ilInterfaceHandles[i]});
        // Interfaces that this run did not ask about are passed over.
        if (known == m_interfaces.end()) continue;
        // Looked up again by handle at answer time, so an interface that has since gone is
        // skipped.
        const auto* interface = dynamic_cast<const core::CNetworkInterface*>(Find(known->second));
        if (!interface) continue;
        AddResultLines(port, results[i], "Unable to generate Host Block mac entry ",
                       [&](const std::string& source, const std::string& target, const std::string& mac,
                           std::string& line) {
                           return CLearningNiUtils::GenerateArpCacheString(interface, line, source, target, mac);
                       });
    }
}

// One result can hold several learned MACs, each giving its own line: three MACs with one failed
// build leave two lines and one logged error. The build callback hides whether a stream block or
// an interface is described.
void CArpNdUpdateArpCacheCommand::AddResultLines(std::uint32_t port, const LearningResult& result,
                                                 const char* failure, const LineBuilder& build) {
    for (std::size_t j = 0; j < result.learnedMacs.size(); ++j) {
        std::string line;
        // Source address, target address and MAC at the same position j belong together.
        if (!build(CLearningNiUtils::GetIpAsStringFromTargetAddressType(result.sourceAddresses[j]),
                   CLearningNiUtils::GetIpAsStringFromTargetAddressType(result.targetAddresses[j]),
                   result.learnedMacs[j].ToString(), line)) {
            Both(LOG_ERROR, failure);
            continue;
        }
        CLearningCommonUtils::AddArpCacheString(port, line, GetCollectionPropertyForPort(port));
    }
}

// ---- the lines

std::vector<std::string>& CArpNdUpdateArpCacheCommand::GetCollectionPropertyForPort(std::uint32_t port) {
    // Creates an empty list on a port's first use. Callers ask for it only once they have a line,
    // so ports without lines get no entry.
    return m_pendingLines[port];
}

bool CArpNdUpdateArpCacheCommand::UpdateArpCacheFromLocalCache() {
    for (const auto& [port, lines] : m_pendingLines) {
        // Clearing first makes the new lines replace whatever the port's cache holds. Ports with
        // no collected lines are not visited here and stay as UpdatePort left them, cleared.
        CLearningCommonUtils::ClearArpCacheString(port);
        CLearningCommonUtils::UpdateArpCacheForPort(port, lines);
    }
    m_pendingLines.clear();
    return true;
}

// Never returns. The status and the FAILED state are set before the throw, so both are in place
// when the caller catches it.
void CArpNdUpdateArpCacheCommand::FailRun(const std::string& reason) {
    Both(LOG_ERROR, reason);
    SetStatus(reason);
    SetArpCacheState(FAILED);
    throw framework::CZelRunTimeError(reason, true);
}

}  // namespace zel::arp
