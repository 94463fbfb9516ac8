/*
 * Runs one ARP/ND start, from the handle list to a result state. DoRun checks the option, groups
 * the handles by port, checks the links, turns each port's group into a job and hands the jobs to
 * a wait command. While grouping, IfStartPredicate is called back and leaves gateway targets in
 * m_targets, m_targetRuns and m_unconfigured; StartArpNd uses them up, so the grouping has to come
 * first. Option, grouping and link failures set the status and then throw.
 */
#include "CArpNdStartCommand.h"

#include "ArpNdStartCommandLog.h"
#include "LearningCommonUtils.h"
#include "LearningDb.h"
#include "LearningNiUtils.h"

#include <core/CPort.h>
#include <core/CoreUtils.h>
#include <core/CRpcManager.h>
#include <core/ErrorMsg.h>
#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>

#include <algorithm>
#include <utility>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using start_command_log::Both;
using start_command_log::Dev;
using start_command_log::User;

// How long the link check waits for links still down, in seconds.
constexpr std::uint8_t LINK_WAIT_SECONDS = 10;

const char* const kNothingRequired = "None of the input items require ARP/ND at this time";

}  // namespace

// The delegate and the predicates are members bound to this object because the jobs and the
// grouping are given their addresses.
CArpNdStartCommand::CArpNdStartCommand()
    : m_statusUpdateDelegate(this, &CArpNdStartCommand::StatusUpdateDelegate),
      m_ifStartPredicate(this, &CArpNdStartCommand::IfStartPredicate),
      m_sbStartPredicate(this, &CArpNdStartCommand::StreamBlockStartPredicate) {}

CArpNdStartCommand::~CArpNdStartCommand() = default;

bool CArpNdStartCommand::OnInit() {
    GetHandleList().Add(framework::CProject::GetCurrentActiveInstance().GetObjectHandle());
    return true;
}

bool CArpNdStartCommand::DoReset() {
    SetArpNdState(IDLE);
    return true;
}

void CArpNdStartCommand::StatusUpdateDelegate(std::uint8_t state) { SetArpNdState(state); }

// Called by Validate and again by DoRun, so a run that was not validated first still refuses the
// two options that include receiving.
bool CArpNdStartCommand::DoSimpleValidationChecks(std::ostringstream& reasons) const {
    const std::uint16_t option = GetArpNdOption();
    if (option != RX_ONLY && option != TX_RX) return true;
    reasons << "RX Learning is currently not supported";
    return false;
}

bool CArpNdStartCommand::Validate(framework::CBaseValidationContext& context) {
    std::ostringstream reasons;
    // The && skips the grouping when the option is refused, so the error text then holds the
    // option's reason alone.
    if (DoSimpleValidationChecks(reasons) && CLearningCommonUtils::CanGroupHandles(GetHandleList(), reasons))
        return true;
    // The first argument is built from the source file and line, so it changes when code above it
    // moves.
    context.AddValidationError(std::string(__FILE__) + std::to_string(__LINE__), GetName() + " : " + reasons.str());
    return false;
}

// ---- the predicates of the grouping

std::uint32_t CArpNdStartCommand::IfStartPredicate(std::uint32_t port, std::uint32_t interfaceHandle,
                                                   std::uint32_t ilHandle, std::uint32_t notifier,
                                                   std::uint32_t ipLayer) {
    if (notifier != 0) return CLearningHandleMapBuilder::SKIP_INTERFACE;
    // Tested before CheckArpNdStart so that an interface already taken is neither checked nor
    // stored twice. One that was refused is not remembered, and is checked and logged again if
    // offered again.
    if (ilHandle == 0 && IsUnconfiguredTaken(port, interfaceHandle)) return CLearningHandleMapBuilder::SKIP_INTERFACE;
    learning_1_bll::targetAddress_t target;
    const framework::CScriptable* interface = framework::CHandleRegistry::Instance().Find(interfaceHandle);
    const auto [outcome, reason] = CLearningNiUtils::CheckArpNdStart(interface, ipLayer, m_forceArp, target);
    // An interface that cannot start is logged as an error and left out; the run goes on with the
    // others.
    if (outcome == CLearningNiUtils::StartOutcome::CANNOT_START) {
        Both(LOG_ERROR, reason);
        return CLearningHandleMapBuilder::SKIP_INTERFACE;
    }
    if (outcome == CLearningNiUtils::StartOutcome::NOT_REQUIRED) {
        Both(LOG_INFO, reason);
        return CLearningHandleMapBuilder::SKIP_INTERFACE;
    }
    // Skipped as far as the builder is concerned, although it is taken: AddUnconfiguredInterfaces
    // appends it once the grouping is over, behind the port's configured interfaces.
    if (ilHandle == 0) {
        TakeUnconfigured(port, interfaceHandle, target);
        return CLearningHandleMapBuilder::SKIP_INTERFACE;
    }
    // The target is stored in the same call that accepts the interface, which keeps targets and
    // interfaces in the same order.
    TakeTarget(port, {ilHandle, target});
    return ilHandle;
}

// Extends the last run while the port stays the same, otherwise opens a new one. If port 7 takes
// two targets, port 9 one and port 7 another, the runs are {7,0,2}, {9,2,1} and {7,3,1}.
void CArpNdStartCommand::TakeTarget(std::uint32_t port, const learning_1_bll::IfListEntry_t& entry) {
    if (m_targetRuns.empty() || m_targetRuns.back().port != port)
        m_targetRuns.push_back({port, static_cast<std::uint32_t>(m_targets.size()), 0});
    ++m_targetRuns.back().count;
    m_targets.push_back(entry);
}

bool CArpNdStartCommand::IsUnconfiguredTaken(std::uint32_t port, std::uint32_t interfaceHandle) const {
    const auto found = m_unconfigured.find(port);
    return found != m_unconfigured.end() &&
           std::binary_search(found->second.seen.begin(), found->second.seen.end(), interfaceHandle);
}

// Keeps interfaces and targets index-parallel in order of arrival, while seen is kept sorted for
// the binary search in IsUnconfiguredTaken: inserting 6 into {4,9} gives {4,6,9}.
void CArpNdStartCommand::TakeUnconfigured(std::uint32_t port, std::uint32_t interfaceHandle,
                                          const learning_1_bll::targetAddress_t& target) {
    UnconfiguredInterfaces& unconfigured = m_unconfigured[port];
    auto& seen = unconfigured.seen;
    seen.insert(std::lower_bound(seen.begin(), seen.end(), interfaceHandle), interfaceHandle);
    unconfigured.interfaces.push_back(interfaceHandle);
    unconfigured.targets.push_back(target);
}

std::uint32_t CArpNdStartCommand::StreamBlockStartPredicate(std::uint32_t port, std::uint32_t streamBlockHandle,
                                                            std::uint32_t ilStreamIndex, std::uint32_t notifier,
                                                            std::uint32_t) {
    Dev(LOG_DEBUG, "StreamBlockStartPredicate: called with port = ", port, " sbHdl = ", streamBlockHandle,
        " sbIlHdl = ", ilStreamIndex, " and ntfr = ", notifier);
    return notifier != 0 ? CLearningHandleMapBuilder::SKIP_STREAM_BLOCK : ilStreamIndex;
}

// ---- the run

void CArpNdStartCommand::DoRun() {
    std::ostringstream reasons;
    if (!DoSimpleValidationChecks(reasons)) FailRun(reasons.str());
    GroupHandles();
    // Nothing to resolve is a normal end, decided before the link check, so a port without work
    // cannot fail the run by its link.
    if (m_learningHandles.empty()) {
        Both(LOG_INFO, kNothingRequired);
        SetStatus(kNothingRequired);
        return;
    }
    CheckLinks();
    User(LOG_INFO, "Starting ARP/ND...");
    auto* wait = new CArpNdWaitForCompletionCommand;
    wait->SetAutoDestroy(true);
    wait->m_cancelSource = GetObjectHandle();
    // The jobs go straight into the wait command's own list. On false that command is never
    // executed, so it is marked deleted by hand below.
    if (!StartArpNd(wait->m_helpers)) {
        Both(LOG_INFO, "No work to do to complete request. Exitting normally");
        SetStatus("Command successful");
        wait->MarkDelete(true, true);
        return;
    }
    std::vector<core::ErrorMsg> errors;
    // Errors collected here are only logged; the run still goes on to the wait, whose result sets
    // ArpNdState.
    core::CRpcManager::Instance().Wait(errors);
    if (!errors.empty()) Both(LOG_ERROR, "Start ARP/ND failed on one or more ports");
    RunWait(*wait);
}

void CArpNdStartCommand::GroupHandles() {
    std::ostringstream reasons;
    // A run that threw after grouping, for example at the link check, leaves its targets behind,
    // so they are dropped here.
    m_targets.clear();
    m_targetRuns.clear();
    m_unconfigured.clear();
    m_forceArp = GetForceArp();
    if (!CLearningCommonUtils::GroupZelHandleCollectionByPort(GetHandleList(), m_learningHandles, &m_ifStartPredicate,
                                                              &m_sbStartPredicate, reasons))
        FailRun(reasons.str());
    // Must precede DoRun's test for an empty grouping: a run with nothing but unconfigured
    // interfaces still has work.
    AddUnconfiguredInterfaces();
    if (!m_learningHandles.empty() && !reasons.str().empty()) Both(LOG_INFO, reasons.str());
}

void CArpNdStartCommand::AddUnconfiguredInterfaces() {
    for (auto& [port, unconfigured] : m_unconfigured) {
        if (unconfigured.interfaces.empty()) continue;
        LearningHandles& handles = m_learningHandles[port];
        handles.interfaceHandles.insert(handles.interfaceHandles.end(), unconfigured.interfaces.begin(),
                                        unconfigured.interfaces.end());
        // Pads with zeros to keep both lists parallel: two configured interfaces and one
        // unconfigured give IL handles {a, b, 0}.
        handles.ilInterfaceHandles.resize(handles.interfaceHandles.size(), 0);
        for (const learning_1_bll::targetAddress_t& target : unconfigured.targets) TakeTarget(port, {0, target});
    }
    m_unconfigured.clear();
}

void CArpNdStartCommand::CheckLinks() {
    std::vector<core::CPort*> ports;
    ports.reserve(m_learningHandles.size());
    for (const auto& [port, handles] : m_learningHandles)
        ports.push_back(framework::ScriptableCast<core::CPort>(framework::CHandleRegistry::Instance().Find(port)));
    User(LOG_INFO, "Checking link on ports...");
    std::ostringstream linkErrors;
    if (core::CoreUtils::ArePortLinksUp(ports, linkErrors, LINK_WAIT_SECONDS, false)) return;
    SetStatus(linkErrors.str());
    Both(LOG_ERROR, linkErrors.str());
    throw framework::CCommandErrorException(linkErrors.str());
}

bool CArpNdStartCommand::StartArpNd(JobList& helpers) {
    CLearningDb::Instance();
    // Stable: a port's runs stay in the order taken, its targets index-parallel to its interfaces.
    const auto portLess = [](const TargetRun& a, const TargetRun& b) { return a.port < b.port; };
    // TakeTargets passes over the runs once, moving only forward, so they must ascend by port, and
    // m_learningHandles must be walked in ascending port order too. Sorting moves the runs alone;
    // their first indexes still point into the unchanged m_targets.
    if (!std::is_sorted(m_targetRuns.begin(), m_targetRuns.end(), portLess))
        std::stable_sort(m_targetRuns.begin(), m_targetRuns.end(), portLess);
    auto nextRun = m_targetRuns.cbegin();
    bool started = false;
    helpers.reserve(helpers.size() + m_learningHandles.size());
    const CArpNdHelper::LearningTiming timing = CArpNdHelper::LearningTiming::OfActiveProject();
    for (auto& [port, handles] : m_learningHandles) {
        started = true;
        // The grouping is cleared below: its lists move into the job.
        auto job = std::make_unique<CArpNdHelper>(port, &m_statusUpdateDelegate, timing,
                                                  std::move(handles.interfaceHandles),
                                                  std::move(handles.ilInterfaceHandles), TakeTargets(port, nextRun),
                                                  std::move(handles.streamBlockHandles),
                                                  std::move(handles.ilStreamIndexes));
        // Taken before the pointer is moved away, so that the job is already in the list when it
        // starts.
        ILearningHelper& created = *job;
        helpers.push_back({port, std::move(job)});
        created.StartLearning();
    }
    m_learningHandles.clear();
    // TakeTargets may have moved this list out; assigning a new one leaves it empty in either
    // case.
    m_targets = CArpNdHelper::IfListVec();
    m_targetRuns = {};
    return started;
}

CArpNdHelper::IfListVec CArpNdStartCommand::TakeTargets(std::uint32_t port,
                                                        std::vector<TargetRun>::const_iterator& next) {
    while (next != m_targetRuns.cend() && next->port < port) ++next;
    const auto first = next;
    std::size_t count = 0;
    for (; next != m_targetRuns.cend() && next->port == port; ++next) count += next->count;
    // One port took everything, so the list is moved, not copied. Otherwise the runs are copied in
    // turn: with {7,0,2}, {7,3,1} and {9,2,1}, port 7 gets targets 0, 1 and 3, and port 9 gets
    // target 2.
    if (count == m_targets.size()) return std::move(m_targets);
    CArpNdHelper::IfListVec targets;
    targets.reserve(count);
    for (auto run = first; run != next; ++run) {
        const auto begin = m_targets.cbegin() + static_cast<std::ptrdiff_t>(run->first);
        targets.insert(targets.end(), begin, begin + static_cast<std::ptrdiff_t>(run->count));
    }
    return targets;
}

void CArpNdStartCommand::RunWait(CArpNdWaitForCompletionCommand& wait) {
    SetArpNdState(WAITING);
    try {
        // The argument is the inverse of the property: WaitForArpToFinish off passes true, which
        // lets the wait go on in the background.
        wait.Execute(!GetWaitForArpToFinish());
    } catch (...) {
        // A wait that fails its run (failures not ignored) has ended all the same: in failure.
        SetArpNdState(FAILURE);
        throw;
    }
    SetArpNdState(wait.m_arpNdState);
}

void CArpNdStartCommand::FailRun(const std::string& reasons) {
    Both(LOG_ERROR, reasons);
    SetStatus(reasons);
    throw framework::CZelRunTimeError(reasons, true);
}

}  // namespace zel::arp
