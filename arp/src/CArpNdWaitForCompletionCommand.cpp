/*
 * Drives a list of per-port jobs to their end by repeated passes, each of which looks for a
 * cancel, lets the jobs check their progress and removes the finished ones. The number of failed
 * jobs is added up over the passes and, together with the cancel flag, decides the result. Once
 * the list is empty, the run waits for outstanding replies and only then sets state and status.
 * That order matters, as the last step may throw.
 */
#include "CArpNdWaitForCompletionCommand.h"

#include "ArpNdStartCommandLog.h"
#include "model/CArpNdConfig.h"

#include <core/CRpcManager.h>
#include <core/ErrorMsg.h>
#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zel::arp {
namespace {

using framework::LOG_ERROR;
using framework::LOG_INFO;
using start_command_log::Both;
using start_command_log::Dev;

// This is also the step of waitedMs, so the progress interval should stay a multiple of it. At 400
// ms, for instance, the modulo test would first hit at 30000 instead of 15000.
constexpr int POLL_INTERVAL_MS = 100;
// "in progress" is logged after every 150th poll.
constexpr std::uint64_t PROGRESS_LOG_INTERVAL_MS = 15000;

const char* const kSomeFailed = "Some Arps failed to resolve.";
const char* const kAllResolved = "All attempted Arps resolved successfully";

bool HasFailed(std::uint8_t state) {
    return state == ILearningHelper::START_FAILED || state == ILearningHelper::FAILED;
}

// Any other state keeps the job in the list and the run polling.
bool HasFinished(std::uint8_t state) { return HasFailed(state) || state == ILearningHelper::SUCCEEDED; }

}  // namespace

CArpNdWaitForCompletionCommand::CArpNdWaitForCompletionCommand() {
    const CArpNdConfig* config = CArpNdConfig::OfActiveProject();
    if (!config) return;
    // Read once at construction; a later change of the setting does not reach this run.
    m_ignoreFailures = config->GetIgnoreFailures();
    InitScriptable(0, true, nullptr, true);
}

CArpNdWaitForCompletionCommand::~CArpNdWaitForCompletionCommand() = default;

void CArpNdWaitForCompletionCommand::DoRun() {
    m_arpNdState = STATE_WAITING;
    const auto portLess = [](const PortJob& a, const PortJob& b) { return a.port < b.port; };
    if (!std::is_sorted(m_helpers.begin(), m_helpers.end(), portLess))
        std::sort(m_helpers.begin(), m_helpers.end(), portLess);
    std::uint64_t waitedMs = 0;
    // The first pass comes before any waiting, so jobs that are already finished cost no poll
    // interval. An empty list skips the loop and ends as successful unless a cancel was seen.
    unsigned failedJobs = Pass();
    while (!m_helpers.empty()) {
        framework::CTaskManager::Instance().CtmYield(POLL_INTERVAL_MS, nullptr, false);
        waitedMs += POLL_INTERVAL_MS;
        if (waitedMs % PROGRESS_LOG_INTERVAL_MS == 0) Both(LOG_INFO, "Learning is in progress...");
        failedJobs += Pass();
    }
    WaitForStopReplies();
    Finish(failedJobs);
}

// The cancel comes first so that jobs it ends can be retired in the same pass. m_cancelled
// latches, so EndLearning is called on the jobs once, however long the cancel stays raised.
unsigned CArpNdWaitForCompletionCommand::Pass() {
    if (!m_cancelled && IsCancelled()) {
        m_cancelled = true;
        Both(LOG_ERROR, "ARP/ND was cancelled: unresolved items fail");
        for (auto& [port, job] : m_helpers) job->EndLearning();
    }
    for (auto& [port, job] : m_helpers) job->CheckProgress();
    return RetireFinishedJobs();
}

// The source is looked up by handle on each call instead of being held by pointer. A lookup that
// gives null, or an object that is not a command, counts as not cancelled.
bool CArpNdWaitForCompletionCommand::IsCancelled() const {
    if (GetProgressCancelled()) return true;
    const auto* source =
        dynamic_cast<const framework::CCommand*>(framework::CHandleRegistry::Instance().Find(m_cancelSource));
    return source && source->GetProgressCancelled();
}

// Compacts the list in place. With ports 1, 2 and 3 and only 2 finished, kept stops at the second
// slot, port 3 moves into it and the third slot is erased.
unsigned CArpNdWaitForCompletionCommand::RetireFinishedJobs() {
    unsigned failed = 0;
    // Each finished job goes as soon as it is retired; the others close up behind, in port order.
    auto kept = m_helpers.begin();
    for (auto entry = m_helpers.begin(); entry != m_helpers.end(); ++entry) {
        const std::uint8_t state = entry->job->GetState();
        if (!HasFinished(state)) {
            if (kept != entry) *kept = std::move(*entry);
            ++kept;
            continue;
        }
        if (HasFailed(state)) ++failed;
        try {
            Retire(entry->port, *entry->job);
        } catch (...) {
            // The list stays whole: this job and those after it close up behind the kept ones.
            m_helpers.erase(std::move(entry, m_helpers.end(), kept), m_helpers.end());
            throw;
        }
        entry->job.reset();
    }
    // The slots erased here hold null jobs, and Pass dereferences each job without a check, so
    // none may remain.
    m_helpers.erase(kept, m_helpers.end());
    return failed;
}

// A failed stop is only logged: the report is still fetched, and the job's outcome does not
// change.
void CArpNdWaitForCompletionCommand::Retire(std::uint32_t port, ILearningHelper& job) {
    if (!job.StopLearning()) Both(LOG_ERROR, "Could not stop ARP/ND activity on port ", port);
    std::string report;
    job.GetReport(report);
    if (!report.empty()) Dev(LOG_INFO, report);
}

void CArpNdWaitForCompletionCommand::WaitForStopReplies() {
    std::vector<core::ErrorMsg> errors;
    core::CRpcManager::Instance().Wait(errors);
    if (!errors.empty()) Both(LOG_ERROR, "Encountered errors during cleanup of ARP/ND activity");
}

// A cancelled run fails even when no job did. State and status are set before the throw, so the
// result can be read whether or not failures are ignored.
void CArpNdWaitForCompletionCommand::Finish(unsigned failedJobs) {
    if (failedJobs == 0 && !m_cancelled) {
        m_arpNdState = STATE_SUCCESSFUL;
        SetStatus(kAllResolved);
        Both(LOG_INFO, kAllResolved);
        return;
    }
    m_arpNdState = STATE_FAILURE;
    SetStatus(kSomeFailed);
    Both(LOG_ERROR, kSomeFailed);
    if (!m_ignoreFailures) throw framework::CCommandErrorException(kSomeFailed);
}

}  // namespace zel::arp
