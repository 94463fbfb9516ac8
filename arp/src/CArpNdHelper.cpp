/*
 * Drives one port's ARP/ND job from the start request to the closing report. StartLearning checks
 * the lists, sends the request and returns; the start answer then fills two maps of pending items,
 * keyed by the IL's own handles. State notifications, deletions, an abort or the answer to a
 * results query take items out of those maps, and each removal counts a success or a failure. When
 * both maps are empty the accounting sets the final state and report status and releases the
 * notifier. CheckProgress and EndLearning cover the runs in which the expected callbacks do not
 * come.
 */
#include "CArpNdHelper.h"

#include "ILearningDb.h"
#include "LearningCommonUtils.h"
#include "LearningDb.h"
#include "LearningNiUtils.h"
#include "LearningStrmBlkUtils.h"
#include "LogCall.h"
#include "model/CArpNdConfig.h"
#include "model/ReportProperties.h"

#include <core/CPort.h>
#include <core/CRpcManager.h>
#include <framework/CClock.h>
#include <framework/CHandleRegistry.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;

// Gateway resolve states written to interfaces.
constexpr std::uint8_t RESOLVED = 0;
constexpr std::uint8_t RESOLVE_FAILED = 2;
constexpr std::uint8_t RESOLVE_IN_PROGRESS = 3;

constexpr LoggerName kDevLog{"content.learning.ArpNdHelper"};
constexpr LoggerName kUserLog{"user.arpnd.ArpNdHelper"};
constexpr LogTo<kDevLog> Dev;
constexpr LogToBoth<kDevLog, kUserLog> Both;

// IDLE ends an item just as FAILURE does. With SUCCESSFUL these are the states that take an item
// out of the job; a notification with another state leaves it pending.
bool IsFailedState(std::uint32_t state) { return state == learning_1_bll::IDLE || state == learning_1_bll::FAILURE; }

// The result can be null, so a caller has to test it before use, as PortName and IsPortOnline do.
core::CPort* FindPort(std::uint32_t handle) {
    return framework::ScriptableCast<core::CPort>(framework::CHandleRegistry::Instance().Find(handle));
}

std::string PortName(std::uint32_t handle) {
    const core::CPort* port = FindPort(handle);
    // A handle that no longer leads to a port is logged as its number, so the line still says
    // which port was meant.
    return port ? port->GetDisplayName() : std::to_string(handle);
}

std::string ObjectName(std::uint32_t handle) {
    const framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(handle);
    return object ? object->GetName() : std::to_string(handle);
}

// The IL resolved an item when it learned a MAC for each of its addresses.
bool IsResolved(const LearningResult& result) {
    // The test for an empty list is needed because none_of is true for an empty range: an item
    // without a single MAC would otherwise count as resolved. One zero MAC among several also
    // makes the item unresolved.
    return !result.learnedMacs.empty() &&
           std::none_of(result.learnedMacs.begin(), result.learnedMacs.end(),
                        [](const common::CMacAddress& mac) { return mac.IsZero(); });
}

// The answer's results by IL handle or stream index.
using ResultIndex = std::unordered_map<std::uint32_t, const LearningResult*>;

// Keys and results are paired by position, and surplus entries of the longer list are dropped.
// With a duplicate key emplace keeps the first result. The index points into the results vector,
// so it must not outlive it.
ResultIndex IndexResults(const CArpNdHelper::HandleVec& keys, const CArpNdIlEventHandler::LearningResultVec& results) {
    ResultIndex index;
    const std::size_t count = std::min(keys.size(), results.size());
    for (std::size_t i = 0; i < count; ++i) index.emplace(keys[i], &results[i]);
    return index;
}

const LearningResult* Lookup(const ResultIndex& index, std::uint32_t key) {
    const auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

}  // namespace

CArpNdHelper::LearningTiming CArpNdHelper::LearningTiming::OfActiveProject() {
    const CArpNdConfig* config = CArpNdConfig::OfActiveProject();
    if (!config) return {};
    // The first try is not a retry, so a retry count of 4 gives 5 attempts. The 64-bit one makes
    // the sum 64 bits wide before it is added.
    return {config->GetRetryCount() + std::uint64_t{1}, config->GetTimeOut(), config->GetLearningRate()};
}

// The attempted count is taken from the member lists, because the parameters have been moved from
// by then; it relies on m_attempted being declared after those lists. It is fixed here, so
// interfaces dropped later still count as attempted. The delegates are bound to this object's
// address, so a copy's delegates would still call the original.
CArpNdHelper::CArpNdHelper(std::uint32_t port, StatusDelegate* statusDelegate, const LearningTiming& timing,
                           HandleVec ifHandles, HandleVec ilIfHandles, IfListVec interfaces, HandleVec sbHandles,
                           HandleVec streamIndexes)
    : m_port(port),
      m_statusDelegate(statusDelegate),
      m_timing(timing),
      m_ilIfHandles(std::move(ilIfHandles)),
      m_streamIndexes(std::move(streamIndexes)),
      m_ifHandles(std::move(ifHandles)),
      m_sbHandles(std::move(sbHandles)),
      m_interfaces(std::move(interfaces)),
      m_startCb(this, &CArpNdHelper::StartStatusCallback),
      m_stateCb(this, &CArpNdHelper::StateNotification),
      m_deleteIfsCb(this, &CArpNdHelper::OnDeleteInterfaces),
      m_deleteSbsCb(this, &CArpNdHelper::OnDeleteStreamBlocks),
      m_abortCb(this, &CArpNdHelper::OnAbort),
      m_resultCb(this, &CArpNdHelper::OnLearningResult),
      m_attempted(static_cast<std::uint32_t>(m_ifHandles.size() + m_sbHandles.size())) {}

// Destroying an unfinished job fails its pending items and writes the final counts, so interfaces
// are not left in the in-progress state.
CArpNdHelper::~CArpNdHelper() { Cleanup(true); }

// ---- the operations of the commands

bool CArpNdHelper::StartLearning() {
    Dev(LOG_DEBUG, "StartLearning");
    // A job object can be started once: the request takes its interface list away, and the counts
    // are not reset.
    if (GetState() != NOT_STARTED) {
        Both(LOG_ERROR, "Cannot Re-start learning on port ", m_port);
        return false;
    }
    // The stream lists are held to the same rule as the interface lists: walking them assumes it.
    if (m_interfaces.size() != m_ifHandles.size() || m_interfaces.size() != m_ilIfHandles.size() ||
        m_sbHandles.size() != m_streamIndexes.size()) {
        Both(LOG_ERROR, "Internal Error: In-compatile sizes of lists of interface information");
        FailStart();
        return false;
    }
    if (!ILearningDb::Current().HasPortNotifier(m_port)) {
        Both(LOG_ERROR, "No learning state notifier on port ", PortName(m_port), ": ARP/ND cannot run there");
        FailStart();
        return false;
    }
    // Must run after the size check, since it walks three lists with one index, and before the
    // request, which must not carry a zero IL handle.
    FailUnconfiguredInterfaces();
    // With nothing left to send, no callback will ever close the job, so the accounting is run
    // here. Two interfaces that are both unconfigured give 2 failed of 2 attempted and the state
    // FAILED.
    if (m_ifHandles.empty() && m_streamIndexes.empty()) {
        DoAccounting();
        return false;
    }
    Dev(LOG_WARN, "m_startCb = ", reinterpret_cast<std::uintptr_t>(&m_startCb));
    // StartStatusCallback rejects an answer in any state but STARTED, so the state is set before
    // the request goes out. The handle and stream lists are not moved into the request, because
    // the pending maps are built from them later.
    SetState(STARTED);
    m_notifierId =
        CArpNdIlEventHandler::Instance().StartArpNd(m_port, std::move(m_interfaces), m_ifHandles, m_streamIndexes,
                                                    &m_startCb);
    m_notifierInDb = m_notifierId != 0;
    // An id of 0 means that no request is under way and no answer will come, so the job fails at
    // once.
    if (m_notifierId == 0) {
        Both(LOG_ERROR, "Unable to Start ARP/ND on port ", m_port);
        FailStart();
        return false;
    }
    // Interfaces that failed before the request are already in these counts: with 10 items of
    // which 2 were unconfigured, the report begins with 2 failed, 0 successful and 10 attempted.
    CLearningCommonUtils::UpdateArpNdStatusAndReport(m_port, ReportStatus::INPROGRESS, m_failed, m_successful,
                                                     m_attempted, m_reportHandle);
    Dev(LOG_DEBUG, "StartLearning: Done");
    return true;
}

void CArpNdHelper::FailUnconfiguredInterfaces() {
    // Most starts have every interface configured: the lists are rewritten only from the first that is not.
    const auto firstUnconfigured = std::find(m_ilIfHandles.begin(), m_ilIfHandles.end(), 0u);
    std::size_t kept = static_cast<std::size_t>(firstUnconfigured - m_ilIfHandles.begin());
    // Compacts the three parallel lists in place and keeps their order. For IL handles 7, 0, 9
    // kept starts at 1, the second interface fails, the third moves to slot 1 and the lists shrink
    // to 2. As kept never passes i, no entry is overwritten before it is read.
    for (std::size_t i = kept; i < m_ifHandles.size(); ++i) {
        if (m_ilIfHandles[i] != 0) {
            m_ifHandles[kept] = m_ifHandles[i];
            m_ilIfHandles[kept] = m_ilIfHandles[i];
            m_interfaces[kept++] = m_interfaces[i];
            continue;
        }
        Both(LOG_ERROR, "Interface ", ObjectName(m_ifHandles[i]), " on port ", PortName(m_port),
             " is not configured on the IL: its ARP/ND fails");
        CLearningNiUtils::UpdateIfState(m_ifHandles[i], RESOLVE_FAILED, CLearningNiUtils::m_zeroMac);
        ++m_failed;
    }
    m_ifHandles.resize(kept);
    m_ilIfHandles.resize(kept);
    m_interfaces.resize(kept);
}

bool CArpNdHelper::AbortLearning() {
    Dev(LOG_DEBUG, "AbortLearning");
    // While the start answer is outstanding nothing is pending yet, so an abort then falls through
    // to StopLearning, which works on the full handle lists.
    if (GetState() == STARTED || GetState() == IN_PROGRESS) {
        m_pendingIfs.ForEach([](std::uint32_t, std::uint32_t interface) {
            CLearningNiUtils::UpdateIfState(interface, RESOLVE_FAILED, CLearningNiUtils::m_zeroMac);
        });
        if (m_pendingIfs.empty() && m_pendingSbs.empty()) {
            Dev(LOG_WARN, "Notififer ", m_notifierId, " on port ", m_port,
                " state is STATED or IN_PROGRESS but no items are pending");
        } else {
            FailAllPending();
            // The last pending item to leave closes the job, normally as FAILED. An abandoned
            // start without a success closes as START_FAILED instead, and is turned into FAILED
            // here.
            if (GetState() != FAILED) {
                Dev(LOG_WARN, "AbortLearning: expected state to be FAILED. Force setting");
                SetState(FAILED);
            }
            Dev(LOG_DEBUG, "AbortLearning: done");
            return true;
        }
    }
    Dev(LOG_DEBUG, "AbortLearning: nothing to abort. Stopping learning on handles used.");
    return StopLearning();
}

bool CArpNdHelper::StopLearning() {
    // Stopping releases the notifier in the database and sends the stop, but leaves the job's
    // state, counts and pending items as they are.
    ReleaseNotifierInDb();
    return CArpNdIlEventHandler::Instance().StopArpNd(m_port, m_ilIfHandles, m_streamIndexes, nullptr) != 0;
}

bool CArpNdHelper::GetReport(std::string& text) {
    text = m_report;
    return true;
}

// ---- the ends of a job that hears nothing

void CArpNdHelper::CheckProgress() {
    if (GetState() != STARTED && GetState() != IN_PROGRESS) return;
    // Tested before the silence, so that it also ends a job still waiting for its start answer or
    // for a results query.
    if (!IsPortOnline()) {
        Both(LOG_ERROR, "Port ", PortName(m_port), " is offline: its unresolved ARP/ND items fail");
        EndLearning();
        return;
    }
    // The silence is measured only in IN_PROGRESS: the bound and the time last heard are set by
    // the start answer and are 0 before it, which would look like a very long silence. An
    // outstanding query prevents a second one.
    if (GetState() != IN_PROGRESS || m_queryId != 0 || !IsSilent()) return;
    Both(LOG_WARN, "No learning results from port ", PortName(m_port), " for ", m_silenceBoundMs,
         " ms: asking the IL for them");
    QueryResults();
}

void CArpNdHelper::EndLearning() {
    // The query is given up first, so that a late answer cannot reach a job that is already
    // closed.
    if (m_queryId != 0) CArpNdIlEventHandler::Instance().ReleaseRequestId(m_queryId);
    m_queryId = 0;
    if (GetState() == NOT_STARTED) {
        FailStart();
        return;
    }
    // Without a start answer the pending maps are empty, and this fills them so that each item can
    // fail and be counted. The notifier id is 0 after an earlier AbandonStart; testing it keeps
    // items that a query has already resolved from being put back and counted twice.
    if (GetState() == STARTED && m_notifierId != 0) AbandonStart();
    FailAllPending();
    // If the last item's leaving has closed the job, the state is final by now and the accounting
    // does not run again.
    if (GetState() == STARTED || GetState() == IN_PROGRESS) DoAccounting();
    CLearningCommonUtils::UpdateArpNdReport(m_port, m_failed, m_successful, m_attempted, m_reportHandle);
}

bool CArpNdHelper::IsPortOnline() const {
    const core::CPort* port = FindPort(m_port);
    return port && !port->IsDeleted() && port->GetOnline();
}

bool CArpNdHelper::IsSilent() const { return framework::CClock::NowMs() - m_lastHeardMs > m_silenceBoundMs; }

// Every round of attempts sends each probe through the rate limit and waits its time-out; results
// come at the notification interval, and a request may take the RPC reply time-out.
std::uint64_t CArpNdHelper::ComputeSilenceBoundMs(const HandleVec& sizes) const {
    // Each interface counts as one probe and each stream block as many as its size in the start
    // answer. The 64-bit start value keeps the whole sum in 64 bits.
    const std::uint64_t probes = m_ifHandles.size() + std::accumulate(sizes.begin(), sizes.end(), std::uint64_t{0});
    const std::uint64_t rate = m_timing.ratePps;
    // Rounds up to whole milliseconds: 250 probes at 100 per second take 2500 ms, and 1 probe at
    // 300 per second takes 4 ms. A rate of 0 adds no sending time and avoids the division.
    const std::uint64_t sendMs = rate == 0 ? 0 : (probes * 1000 + rate - 1) / rate;
    // With 5 attempts, a time-out of 1000 ms and 2500 ms of sending, the rounds take 5 * 3500 =
    // 17500 ms, to which the notification interval and the reply time-out are added once.
    return m_timing.attempts * (m_timing.timeOutMs + sendMs) + CArpNdIlEventHandler::NOTIFICATION_INTERVAL_MSEC +
           core::CRpcManager::Instance().GetReplyTimeout();
}

void CArpNdHelper::QueryResults() {
    CArpNdIlEventHandler& handler = CArpNdIlEventHandler::Instance();
    // Only the items still pending are stopped and asked for; those already counted are left out
    // of both requests.
    const HandleVec ilHandles = m_pendingIfs.Keys();
    const HandleVec streamIndexes = m_pendingSbs.Keys();
    // Stopped first, the items cannot change after the IL answered.
    handler.StopArpNd(m_port, ilHandles, streamIndexes, nullptr);
    m_queryId = handler.UpdateArpCache(m_port, ilHandles, streamIndexes, &m_resultCb);
    // An id of 0 means that no answer will come, so the pending items fail now.
    if (m_queryId == 0) EndLearning();
}

void CArpNdHelper::OnLearningResult(std::uint32_t requestId, bool ok, const HandleVec& streamIndexes,
                                    const CArpNdIlEventHandler::LearningResultVec& streamResults,
                                    const HandleVec& ilHandles,
                                    const CArpNdIlEventHandler::LearningResultVec& interfaceResults) {
    // Drops the answer to a query that was given up or replaced.
    if (requestId != m_queryId) return;
    // Cleared before EndLearning runs, which would otherwise release a request that has already
    // been answered.
    m_queryId = 0;
    Dev(LOG_DEBUG, "Learning results of port ", m_port, (ok ? " received" : " not received"));
    if (ok) {
        const ResultIndex interfaces = IndexResults(ilHandles, interfaceResults);
        // Walks a list of the keys instead of the map, because ApplyResult erases entries. An item
        // whose result is absent or unresolved stays pending, and EndLearning below fails it.
        for (std::uint32_t ilHandle : m_pendingIfs.Keys())
            ApplyResult(m_pendingIfs.find(ilHandle), Lookup(interfaces, ilHandle));
        const ResultIndex streamBlocks = IndexResults(streamIndexes, streamResults);
        for (std::uint32_t streamIndex : m_pendingSbs.Keys())
            ApplyStreamBlockResult(m_pendingSbs.find(streamIndex), Lookup(streamBlocks, streamIndex));
    }
    EndLearning();
}

void CArpNdHelper::ApplyResult(PendingItems::iterator entry, const LearningResult* result) {
    if (entry == m_pendingIfs.end() || !result || !IsResolved(*result)) return;
    // Each address must have a MAC for the item to count as resolved, but only the first MAC is
    // written to the interface.
    const common::CMacAddress& mac = result->learnedMacs.front();
    Dev(LOG_INFO, "New MAC for interface is : ", mac);
    // A port whose record has gone still gets the result on its interface.
    if (!CLearningDb::Instance().UpdateIfState(m_port, entry->handle, RESOLVED, mac))
        CLearningNiUtils::UpdateIfState(entry->handle, RESOLVED, mac);
    // The state write above leaves the record's notifier alone, so the removal is told to reset
    // it. UpdateInterfaceStates passes false because its own write has already cleared it.
    DeleteInterface(entry, true, true);
}

void CArpNdHelper::ApplyStreamBlockResult(PendingItems::iterator entry, const LearningResult* result) {
    if (entry == m_pendingSbs.end() || !result || !IsResolved(*result)) return;
    CLearningStrmBlkUtils::UpdateSBState(entry->handle, true);
    DeleteStreamBlock(entry, true, true);
}

// ---- the start answer

void CArpNdHelper::StartStatusCallback(std::uint32_t, bool ok, const HandleVec& sizes, const HandleVec&) {
    Dev(LOG_DEBUG, "StartStatusCallback");
    // Also turns away an answer that comes after the job was closed, which would otherwise fill
    // the pending maps again.
    if (GetState() != STARTED) {
        Both(LOG_ERROR, "Received Start ARP/ND status callback un-expectedly on port", m_port);
        return;
    }
    if (ok && m_notifierId != 0) {
        Dev(LOG_DEBUG, "StartStatusCallback: Start ARP/ND on port ", m_port, " successful");
        // StateNotification ignores what it gets in any state but IN_PROGRESS, so the state
        // changes before the handler receives the delegates.
        SetState(IN_PROGRESS);
        Dev(LOG_DEBUG, "Commiting ntfr : ", m_notifierId);
        CArpNdIlEventHandler::Instance().CommitNotifier(m_notifierId, &m_stateCb, &m_deleteIfsCb, &m_deleteSbsCb,
                                                        &m_abortCb);
        RegisterPendingInterfaces();
        BuildStreamBlockMap(sizes);
        m_silenceBoundMs = ComputeSilenceBoundMs(sizes);
        m_lastHeardMs = framework::CClock::NowMs();
        // Needed when the answer leaves nothing pending, for instance a job of three stream blocks
        // that all got size 0: no item would ever leave and close it.
        DoAccounting();
    } else {
        // A fault may be a lost answer to a start the IL made: what it resolved is asked for.
        AbandonStart();
        if (IsPortOnline())
            QueryResults();
        else
            EndLearning();
    }
    Dev(LOG_DEBUG, "StartStatusCallback: DONE");
}

void CArpNdHelper::FailStart() {
    SetState(START_FAILED);
    m_startFailed = true;
    // Interfaces without an IL handle may have left this list and failed before. The failure count
    // below is therefore set from the attempted total, not increased, so that they are not counted
    // twice.
    for (std::uint32_t interface : m_ifHandles)
        CLearningNiUtils::UpdateIfState(interface, RESOLVE_FAILED, CLearningNiUtils::m_zeroMac);
    for (std::uint32_t streamBlock : m_sbHandles) CLearningStrmBlkUtils::UpdateSBState(streamBlock, false);
    // Nothing was learned: every attempted item failed, so the report's counts add up.
    m_failed = m_attempted - m_successful;
    CLearningCommonUtils::UpdateArpNdStatus(m_port, ReportStatus::FAILURE, m_reportHandle);
}

void CArpNdHelper::AbandonStart() {
    // Must come before the maps are filled, because Cleanup fails whatever is pending. It also
    // still needs the notifier id, which is cleared only afterwards.
    Cleanup(true);
    m_notifierId = 0;
    m_startFailed = true;
    // Everything that was in the request becomes pending, while earlier failures stay counted: of
    // 10 attempted items with 2 unconfigured, 8 are pending and 2 failed.
    m_pendingIfs.Assign(m_ilIfHandles, m_ifHandles);
    m_pendingSbs.Assign(m_streamIndexes, m_sbHandles);
}

void CArpNdHelper::RegisterPendingInterfaces() {
    // State, zero MAC and notifier id are written for the whole list in one call; the notifier is
    // set back to 0 as each interface leaves the job.
    CLearningDb::Instance().UpdateIfStatesAndNotifier(m_port, m_ifHandles, RESOLVE_IN_PROGRESS,
                                                      CLearningNiUtils::m_zeroMac, m_notifierId);
    m_pendingIfs.Assign(m_ilIfHandles, m_ifHandles);
}

void CArpNdHelper::BuildStreamBlockMap(const HandleVec& sizes) {
    Dev(LOG_DEBUG, "Building StreamBlockMap");
    HandleVec streamIndexes;
    HandleVec streamBlocks;
    // For stream indexes 4, 5, 6 and sizes 10, 0, only 4 becomes pending: 5 has size 0 and 6 has
    // no size, so the failure count rises by 2. They are counted directly because they were never
    // pending; the caller runs the accounting once the map is complete.
    for (std::size_t i = 0; i < m_streamIndexes.size(); ++i) {
        // An answer without a size for the stream block gives it none.
        const std::uint32_t size = i < sizes.size() ? sizes[i] : 0;
        if (size == 0) {
            ++m_failed;
            continue;
        }
        Dev(LOG_DEBUG, "\t\tStreamBlock Handle: ", m_sbHandles[i]);
        Dev(LOG_DEBUG, "\t\tStreamBlock IL Handle: ", m_streamIndexes[i]);
        Dev(LOG_DEBUG, "\t\tStreamBlock Size: ", size);
        streamIndexes.push_back(m_streamIndexes[i]);
        streamBlocks.push_back(m_sbHandles[i]);
        CLearningDb::Instance().UpdateStreamBlockNotifier(m_port, m_sbHandles[i], m_notifierId);
    }
    m_pendingSbs.Assign(streamIndexes, streamBlocks);
    Dev(LOG_DEBUG, "Building StreamBlockMap done");
}

// ---- state notifications

void CArpNdHelper::StateNotification(const HandleList& streamIndexes, const LearningStateList& streamStates,
                                     const MacAddressList&, const HandleList& ilHandles,
                                     const LearningStateList& interfaceStates, const MacAddressList& interfaceMacs) {
    Dev(LOG_DEBUG, "StateNotification: ArpNdHelper on ntfr ", m_notifierId, " on port ", m_port);
    if (GetState() != IN_PROGRESS) {
        Dev(LOG_WARN, "StateNotification: ArpNdHelper: Got state ntfy while Helper state is != IN_PROGRESS");
        Dev(LOG_WARN, "StateNotification: ArpNdHelper: Current state is ", static_cast<unsigned>(GetState()));
        return;
    }
    // Any notification accepted here restarts the silence period, even one that resolves nothing
    // or names only unknown handles.
    m_lastHeardMs = framework::CClock::NowMs();
    UpdateInterfaceStates(ilHandles, interfaceStates, interfaceMacs);
    UpdateStreamBlockStates(streamIndexes, streamStates);
    Dev(LOG_DEBUG, "StateNotification: ArpNdHelper: Done");
}

void CArpNdHelper::UpdateInterfaceStates(const HandleList& ilHandles, const LearningStateList& states,
                                         const MacAddressList& macs) {
    const std::size_t count = std::min({ilHandles.size(), states.size(), macs.size()});
    CLearningDb& db = CLearningDb::Instance();
    for (std::size_t i = 0; i < count; ++i) {
        // An item is erased with its first final state, so a repeated handle is not found again
        // and cannot be counted twice.
        const auto entry = m_pendingIfs.find(ilHandles[i]);
        if (entry == m_pendingIfs.end()) {
            Dev(LOG_INFO, "Ignoring un-known handle ( ", ilHandles[i], " ) in Learning State notification");
            continue;
        }
        // The interface leaves the job: its record's notifier is cleared with the outcome's write.
        if (IsFailedState(states[i])) {
            db.UpdateIfStateAndNotifier(m_port, entry->handle, RESOLVE_FAILED, CLearningNiUtils::m_zeroMac, 0);
            DeleteInterface(entry, false, false);
        } else if (states[i] == learning_1_bll::SUCCESSFUL) {
            const common::CMacAddress mac = CLearningNiUtils::IlToBllMac(macs[i]);
            Dev(LOG_INFO, "New MAC for interface is : ", mac);
            db.UpdateIfStateAndNotifier(m_port, entry->handle, RESOLVED, mac, 0);
            DeleteInterface(entry, true, false);
        }
    }
}

void CArpNdHelper::UpdateStreamBlockStates(const HandleList& streamIndexes, const LearningStateList& states) {
    const std::size_t count = std::min(streamIndexes.size(), states.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = m_pendingSbs.find(streamIndexes[i]);
        if (entry == m_pendingSbs.end()) {
            Dev(LOG_INFO, "Ignoring un-known handle ( ", streamIndexes[i], " ) in Learning State notification");
            continue;
        }
        const bool failed = IsFailedState(states[i]);
        // A state that is neither failed nor successful is only progress, and the stream block
        // stays pending.
        if (!failed && states[i] != learning_1_bll::SUCCESSFUL) continue;
        // Success has to be written here, as DeleteStreamBlock writes the state only for a
        // failure.
        if (!failed) CLearningStrmBlkUtils::UpdateSBState(entry->handle, true);
        DeleteStreamBlock(entry, !failed, true);
    }
}

// ---- items leaving

bool CArpNdHelper::DeleteInterface(PendingItems::iterator entry, bool success, bool updateDb) {
    Dev(LOG_DEBUG, "DeleteInterface: Mark interface ", entry->key, " status = ", success ? 1 : 0);
    // Copied out because the entry is no longer valid after the erase, while the handle is used on
    // both sides of the choice below.
    const std::uint32_t interface = entry->handle;
    if (!success) CLearningNiUtils::UpdateIfState(interface, RESOLVE_FAILED, CLearningNiUtils::m_zeroMac);
    bool result = true;
    if (updateDb) result = CLearningDb::Instance().UpdateInterfaceNotifier(m_port, interface, 0);
    // The item must be erased and counted before the accounting runs: the last one has to leave
    // the maps empty and the totals complete for the job to close correctly.
    m_pendingIfs.erase(entry);
    ++(success ? m_successful : m_failed);
    DoAccounting();
    return result;
}

bool CArpNdHelper::DeleteStreamBlock(PendingItems::iterator entry, bool success, bool updateDb) {
    Dev(LOG_DEBUG, "DeleteStreamBlock: Mark stream block ", entry->key, " status = ", success ? 1 : 0);
    if (!success) CLearningStrmBlkUtils::UpdateSBState(entry->handle, false);
    bool result = true;
    // Reads the handle through the entry, so it has to stay ahead of the erase.
    if (updateDb) result = CLearningDb::Instance().UpdateStreamBlockNotifier(m_port, entry->handle, 0);
    m_pendingSbs.erase(entry);
    ++(success ? m_successful : m_failed);
    DoAccounting();
    return result;
}

bool CArpNdHelper::DeleteStreamBlock(std::uint32_t streamIndex, bool success, bool updateDb) {
    const auto entry = m_pendingSbs.find(streamIndex);
    return entry != m_pendingSbs.end() && DeleteStreamBlock(entry, success, updateDb);
}

void CArpNdHelper::OnDeleteInterfaces(const HandleVec& ilHandles) {
    // Handles that are not pending are skipped, so a list may name interfaces that were already
    // resolved or never belonged to this job.
    for (std::uint32_t ilHandle : ilHandles)
        if (const auto entry = m_pendingIfs.find(ilHandle); entry != m_pendingIfs.end())
            DeleteInterface(entry, false, true);
}

void CArpNdHelper::OnDeleteStreamBlocks(const HandleVec& streamIndexes) {
    for (std::uint32_t streamIndex : streamIndexes) DeleteStreamBlock(streamIndex, false, true);
}

void CArpNdHelper::OnAbort() { AbortLearning(); }

// Hands over lists of keys, since the maps shrink while the items are failed. If something was
// pending, the last removal closes the job, so the state is final on return.
void CArpNdHelper::FailAllPending() {
    // Mostly nothing is left by then: no list of keys is made for nothing.
    if (!m_pendingIfs.empty()) OnDeleteInterfaces(m_pendingIfs.Keys());
    if (!m_pendingSbs.empty()) OnDeleteStreamBlocks(m_pendingSbs.Keys());
}

// ---- the end of the job

void CArpNdHelper::EndAccounting() {
    // A mismatch is only logged; the job still closes with the counts it has.
    if (m_failed + m_successful != m_attempted)
        Dev(LOG_WARN, "Kinks in internal accounting -- fix it");
    else
        Dev(LOG_DEBUG, "DoAccountin: ARP/ND complete: ", m_successful, " and ", m_failed);
    // One failure is enough to fail the job: 9 successful and 1 failed of 10 give FAILED. With an
    // abandoned start, 0 successful gives START_FAILED, while no failures at all still gives
    // SUCCEEDED.
    const bool failed = m_failed > 0;
    // A start that did not go through stays a failed start unless the IL resolved something all the same.
    SetState(!failed ? SUCCEEDED : m_startFailed && m_successful == 0 ? START_FAILED : FAILED);
    CLearningCommonUtils::UpdateArpNdStatus(m_port, failed ? ReportStatus::FAILURE : ReportStatus::SUCCESSFUL,
                                            m_reportHandle);
    ReleaseNotifierInDb();
}

void CArpNdHelper::ReleaseNotifierInDb() {
    // The flag makes repeated calls harmless: the accounting, StopLearning and Cleanup may each
    // come here for the same job.
    if (!m_notifierInDb) return;
    m_notifierInDb = false;
    // A port that went offline took its record, and the items' notifiers with it.
    CLearningDb& db = CLearningDb::Instance();
    if (db.HasPort(m_port)) db.UnRegisterStateNotification(m_port, m_notifierId);
}

void CArpNdHelper::Cleanup(bool removeNotifier) {
    // The query and the notifier go before the items fail, so that no callback can enter the job
    // while it is being emptied.
    if (m_queryId != 0) CArpNdIlEventHandler::Instance().ReleaseRequestId(m_queryId);
    m_queryId = 0;
    if (m_notifierId != 0) {
        if (removeNotifier) CArpNdIlEventHandler::Instance().RemoveNotifier(m_notifierId);
        ReleaseNotifierInDb();
    }
    FailAllPending();
    // Written last so that the report includes the items failed just above.
    CLearningCommonUtils::UpdateArpNdReport(m_port, m_failed, m_successful, m_attempted, m_reportHandle);
}

}  // namespace zel::arp
