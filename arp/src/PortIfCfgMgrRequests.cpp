// The learning record's interface requests to the IL (configure, update, delete), the table of the
// requests it waits for, and the commits of their answers.
#include "PortIfCfgMgr.h"

#include "PortIfCfgMgrLog.h"

#include <framework/LogLevel.h>

#include <algorithm>
#include <utility>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_WARN;
using port_record_log::Dev;

enum class Kept { FIRST, LAST };

// True at one entry of each handle, its first or its last: of an interface queued more than once, only
// that entry is kept.
std::vector<bool> OneEntryEach(const std::vector<std::uint32_t>& handles, Kept kept) {
    // Sorted by handle, then by place: the entries of one handle in the order they were queued.
    std::vector<std::pair<std::uint32_t, std::size_t>> order(handles.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = {handles[i], i};
    std::sort(order.begin(), order.end());
    const auto sameAs = [&](std::size_t i, std::size_t j) {
        return j < order.size() && order[i].first == order[j].first;
    };
    std::vector<bool> one(handles.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        one[order[i].second] = kept == Kept::FIRST ? i == 0 || !sameAs(i, i - 1) : !sameAs(i, i + 1);
    return one;
}

}  // namespace

bool CPortIfCfgMgr::EnterRequest(std::uint32_t requestId, std::uint8_t action) {
    return m_requestActions.emplace(requestId, action).second;
}

void CPortIfCfgMgr::ConfigInterfaces() {
    if (m_addIfHandles.empty()) {
        Dev(LOG_DEBUG, "Configuring interfaces: Nothing to do. ");
        return;
    }
    Dev(LOG_DEBUG, "Configuring interfaces on port ", PortHandle());
    // Entry i of the pending list stays the interface of stack i of the request. A configuration kept
    // for a retry may meanwhile name an interface the record let go, or one queued again; a stack
    // that cannot be described is dropped.
    const std::vector<bool> first = OneEntryEach(m_addIfHandles, Kept::FIRST);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_addIfHandles.size(); ++i) {
        const std::uint32_t handle = m_addIfHandles[i];
        if (first[i] && m_ifRecords.count(handle) != 0 && CanBuildStack(handle)) m_addIfHandles[kept++] = handle;
    }
    m_addIfHandles.resize(kept);
    if (m_addIfHandles.empty()) {
        Dev(LOG_DEBUG, "Configuring interfaces: Nothing to do. ");
        return;
    }
    // The request builds each stack from its interface as it is encoded, which is before it returns.
    const std::uint32_t requestId = CArpNdIlEventHandler::Instance().ConfigInterfaces(
        PortHandle(), StackVec(m_addIfHandles, &BuildStack), &m_cfgIfCb);
    if (requestId == 0)
        Dev(LOG_WARN, "Could not send Config Interafces to port ", PortHandle());
    else if (!EnterRequest(requestId, ACTION_ADD))
        Dev(LOG_ERROR, "Couldnt add reference for ConfigInterfaces callback");
    Dev(LOG_DEBUG, "Configuring interfaces: Done");
}

void CPortIfCfgMgr::DeleteInterfaces() {
    if (m_delIlHandles.empty()) return;
    Dev(LOG_DEBUG, "Deleting interfaces on port ", PortHandle());
    HandleVec ilHandles;
    for (const auto& [notifier, handles] : m_delIlHandles) ilHandles.insert(ilHandles.end(), handles.begin(), handles.end());
    const std::uint32_t requestId =
        CArpNdIlEventHandler::Instance().DeleteInterfaces(PortHandle(), ilHandles, &m_ilStatusCb);
    if (requestId == 0)
        Dev(LOG_WARN, "Could not send Delete Interafces to port ", PortHandle());
    else if (!EnterRequest(requestId, ACTION_DELETE))
        Dev(LOG_ERROR, "Couldnt add reference for DeleteInterfaces callback");
    Dev(LOG_DEBUG, "Done sending deletes to port ", PortHandle());
}

void CPortIfCfgMgr::UpdateInterfaces() {
    HandleVec interfaces;
    PrunePendingUpdates(interfaces);
    if (m_updIlHandles.empty()) return;
    Dev(LOG_DEBUG, "Updating interfaces on port ", PortHandle());
    // The request builds each stack from its interface as it is encoded, which is before it returns: an
    // update kept for a retry goes out with the interface's latest stack.
    const std::uint32_t requestId = CArpNdIlEventHandler::Instance().UpdateInterfaces(
        PortHandle(), m_updIlHandles, StackVec(interfaces, &BuildStack), &m_ilStatusCb);
    if (requestId != 0 && !EnterRequest(requestId, ACTION_UPDATE))
        Dev(LOG_ERROR, "Couldnt add reference for UpdateInterfaces callback");
    Dev(LOG_DEBUG, "Done sending updates to port ", PortHandle());
}

void CPortIfCfgMgr::CfgIfRespHandler(std::uint32_t requestId, const HandleVec& ilHandles) {
    const CallScope scope(*this);
    Dev(LOG_DEBUG, "CfgIfRespHandler");
    const auto found = m_requestActions.find(requestId);
    if (found == m_requestActions.end()) {
        Dev(LOG_WARN, "Got unexpected callback");
        return;
    }
    const std::uint8_t action = found->second;
    m_requestActions.erase(found);
    if (action != ACTION_ADD) {
        Dev(LOG_WARN, "Invalid action detected in callback map");
        return;
    }
    CommitAddedInterfaces(ilHandles);
}

void CPortIfCfgMgr::IlStatusMessageHandler(std::uint32_t requestId, bool ok) {
    const CallScope scope(*this);
    Dev(LOG_DEBUG, "IlStatusMessageHandler called with status = ", ok ? 1 : 0);
    const auto found = m_requestActions.find(requestId);
    if (found == m_requestActions.end()) {
        Dev(LOG_WARN, "Got unexpected callback");
        return;
    }
    const std::uint8_t action = found->second;
    m_requestActions.erase(found);
    if (action == ACTION_DELETE)
        CommitDeletedInterfaces(ok);
    else if (action == ACTION_UPDATE)
        CommitUpdatedInterfaces(ok);
    else
        Dev(LOG_WARN, "Invalid action detected in callback map");
}

void CPortIfCfgMgr::CommitAddedInterfaces(const HandleVec& ilHandles) {
    Dev(LOG_DEBUG, "CommitAddedInterfaces");
    if (ilHandles.size() != m_addIfHandles.size()) {
        // The interfaces stay pending and go out again at the next apply.
        Dev(LOG_WARN, "Received bad response to Config Interfaces. Aborting");
        return;
    }
    for (std::size_t i = 0; i < ilHandles.size(); ++i) {
        const auto found = m_ifRecords.find(m_addIfHandles[i]);
        if (found == m_ifRecords.end()) {
            Dev(LOG_WARN, "Bad handle detected in CommitAddedInterfaces");
            continue;
        }
        found->second.ilHandle = ilHandles[i];
        m_ilToIf.emplace(ilHandles[i], m_addIfHandles[i]);
    }
    // Given back: the list was as long as the request (an assigned {} would keep the room).
    m_addIfHandles = HandleVec();
    Dev(LOG_DEBUG, "CommitAddedInterfaces: DONE");
}

void CPortIfCfgMgr::CommitDeletedInterfaces(bool ok) {
    Dev(LOG_DEBUG, "CommitDeletedInterfaces");
    // Taken out first: the jobs told may call back into the record.
    const std::map<std::uint32_t, HandleVec> deleted = std::move(m_delIlHandles);
    m_delIlHandles.clear();
    HandleVec retries;
    for (const auto& [notifier, ilHandles] : deleted) {
        // The jobs drop the interfaces either way: the record no longer follows them.
        if (notifier != 0) CArpNdIlEventHandler::Instance().DeleteNotifierInterfaces(notifier, ilHandles);
        if (!ok) retries.insert(retries.end(), ilHandles.begin(), ilHandles.end());
    }
    // The IL still holds them: they are deleted again at the next apply, with no job left to tell.
    if (!retries.empty()) {
        HandleVec& pending = m_delIlHandles[0];
        pending.insert(pending.end(), retries.begin(), retries.end());
    }
    Dev(LOG_DEBUG, "CommitDeletedInterfaces: DONE");
}

void CPortIfCfgMgr::CommitUpdatedInterfaces(bool ok) {
    Dev(LOG_DEBUG, "CommitUpdatedInterfaces");
    // A refused update stays pending and goes out again at the next apply.
    if (ok) m_updIlHandles.clear();
    Dev(LOG_DEBUG, "CommitUpdatedInterfaces: DONE");
}

void CPortIfCfgMgr::PrunePendingUpdates(HandleVec& interfaces) {
    // Of an interface queued twice the latest entry is kept, in its latest place.
    const std::vector<bool> latest = OneEntryEach(m_updIlHandles, Kept::LAST);
    interfaces.reserve(m_updIlHandles.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_updIlHandles.size(); ++i) {
        const auto configured = m_ilToIf.find(m_updIlHandles[i]);
        if (!latest[i] || configured == m_ilToIf.end()) continue;
        if (!CanBuildStack(configured->second)) {
            Dev(LOG_WARN, "Found invalid Network Interface handle during update processing");
            continue;
        }
        m_updIlHandles[kept++] = m_updIlHandles[i];
        interfaces.push_back(configured->second);
    }
    m_updIlHandles.resize(kept);
}

void CPortIfCfgMgr::ReleasePendingRequests() {
    for (const auto& [requestId, action] : m_requestActions) CArpNdIlEventHandler::Instance().ReleaseRequestId(requestId);
}

}  // namespace zel::arp
