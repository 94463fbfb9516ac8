/*
 * Stops running ARP/ND by sorting the handle list into two tables in one pass: items per port, and
 * items per notifier. The grouping calls back into the predicates, which decide what is taken and
 * fill the notifier table on the way. DoRun then withdraws the items from their jobs, sends the
 * stop requests port by port and waits, while OnStopStatus counts the bad answers. Both tables
 * must come from the same grouping, or jobs and ports would be told of different items.
 */
#include "CArpNdStopCommand.h"

#include "LearningCommonUtils.h"
#include "LogCall.h"

#include <core/CRpcManager.h>
#include <core/ErrorMsg.h>
#include <framework/CBaseValidationContext.h>
#include <framework/CProject.h>
#include <framework/CZelException.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>

#include <sstream>
#include <vector>

namespace zel::arp {
namespace {

using framework::LOG_ERROR;
using framework::LOG_INFO;

inline constexpr LoggerName kDevLog{"content.learning.ArpNdStopCommand"};
inline constexpr LoggerName kUserLog{"user.arpnd.ArpNdStopCommand"};
constexpr LogTo<kDevLog> Dev;
constexpr LogToBoth<kDevLog, kUserLog> Both;

const char* const kNothingToStop = "None of the input items require ARP/ND to be stopped at this time";

}  // namespace

// The two predicates and the status callback are bound to this object, so they are usable only
// while it lives at this address.
CArpNdStopCommand::CArpNdStopCommand()
    : m_ifStopPredicate(this, &CArpNdStopCommand::IfStopPredicate),
      m_streamBlockStopPredicate(this, &CArpNdStopCommand::StreamBlockStopPredicate),
      m_stopStatus(this, &CArpNdStopCommand::OnStopStatus) {}

CArpNdStopCommand::~CArpNdStopCommand() = default;

bool CArpNdStopCommand::OnInit() {
    // With nothing else chosen, the command covers the whole active project.
    GetHandleList().Add(framework::CProject::GetCurrentActiveInstance().GetObjectHandle());
    return true;
}

// Checks only that the handles can be grouped; it passes no predicates, so whether a job is
// running plays no part until DoRun.
bool CArpNdStopCommand::Validate(framework::CBaseValidationContext& context) {
    std::ostringstream reasons;
    if (CLearningCommonUtils::CanGroupHandles(GetHandleList(), reasons)) return true;
    context.AddValidationError(std::string(__FILE__) + std::to_string(__LINE__), GetName() + " : " + reasons.str());
    return false;
}

// ---- the predicates of the grouping: only items with a running job are taken

std::uint32_t CArpNdStopCommand::IfStopPredicate(std::uint32_t, std::uint32_t interfaceHandle,
                                                 std::uint32_t ilHandle, std::uint32_t notifier, std::uint32_t) {
    static constexpr ItemKind kInterface{"interface", CLearningHandleMapBuilder::SKIP_INTERFACE,
                                         &LearningHandles::ilInterfaceHandles};
    return TakeRunning(kInterface, interfaceHandle, ilHandle, notifier);
}

std::uint32_t CArpNdStopCommand::StreamBlockStopPredicate(std::uint32_t, std::uint32_t streamBlockHandle,
                                                          std::uint32_t ilStreamIndex, std::uint32_t notifier,
                                                          std::uint32_t) {
    static constexpr ItemKind kStreamBlock{"Stream Block", CLearningHandleMapBuilder::SKIP_STREAM_BLOCK,
                                           &LearningHandles::ilStreamIndexes};
    return TakeRunning(kStreamBlock, streamBlockHandle, ilStreamIndex, notifier);
}

// Returning the IL value keeps the item in the port table; returning the skip value leaves it out.
// With notifier 7 and IL value 12, 12 is added to the list under 7 and returned, so both tables
// hold it. With notifier 0 neither does.
std::uint32_t CArpNdStopCommand::TakeRunning(const ItemKind& kind, std::uint32_t handle, std::uint32_t ilValue,
                                             std::uint32_t notifier) {
    if (notifier == 0) {
        Dev(LOG_INFO, "ARP/ND in not in progress on ", kind.name, " ", handle, ". Ignoring stop request");
        return kind.skip;
    }
    // Must come before the push: an item without a usable IL value would otherwise hand the skip
    // value to its job as if it were a handle.
    if (ilValue == kind.skip) return kind.skip;
    (m_notifierHandleMap[notifier].*kind.list).push_back(ilValue);
    return ilValue;
}

// ---- the run

void CArpNdStopCommand::DoRun() {
    // The predicates only append, so entries of an earlier run would be withdrawn again without
    // this.
    m_notifierHandleMap.clear();
    std::ostringstream reasons;
    // Fills m_portHandleMap directly and m_notifierHandleMap through the predicates.
    if (!CLearningCommonUtils::GroupZelHandleCollectionByPort(GetHandleList(), m_portHandleMap, &m_ifStopPredicate,
                                                              &m_streamBlockStopPredicate, reasons)) {
        Both(LOG_ERROR, reasons.str());
        SetStatus(reasons.str());
        throw framework::CZelRunTimeError(reasons.str(), true);
    }
    // An empty table is a normal outcome, not a failure: the run ends with a status and sends
    // nothing.
    if (m_portHandleMap.empty()) {
        Both(LOG_INFO, kNothingToStop);
        SetStatus(kNothingToStop);
        return;
    }
    Both(LOG_INFO, "Attempting to Stop ARP/ND on requested items...");
    // Comes before the stop requests, so the jobs have given up these items by the time the ILs
    // are asked to stop.
    WithdrawFromJobs();
    if (const unsigned failed = StopOnPorts(); failed > 0) {
        const std::string text = "Attempt to stop ARP ND on failed on " + std::to_string(failed) + " ports";
        Both(LOG_ERROR, text);
        SetStatus(text);
        throw framework::CZelException(text);
    }
    Both(LOG_INFO, "StopArpNd completed successfully");
    SetStatus("Successful");
}

void CArpNdStopCommand::WithdrawFromJobs() {
    CArpNdIlEventHandler& handler = CArpNdIlEventHandler::Instance();
    for (const auto& [notifier, handles] : m_notifierHandleMap) {
        handler.DeleteNotifierInterfaces(notifier, handles.ilInterfaceHandles);
        handler.DeleteNotifierStreamBlocks(notifier, handles.ilStreamIndexes);
    }
}

unsigned CArpNdStopCommand::StopOnPorts() {
    // An earlier run may have left ids or a count behind; both start afresh so that they describe
    // this run alone.
    m_pendingStops.clear();
    m_failedStops = 0;
    CArpNdIlEventHandler& handler = CArpNdIlEventHandler::Instance();
    for (const auto& [port, handles] : m_portHandleMap)
        if (const std::uint32_t requestId =
                handler.StopArpNd(port, handles.ilInterfaceHandles, handles.ilStreamIndexes, &m_stopStatus))
            m_pendingStops.insert(requestId);
    // Every reply is in when the wait returns. Faults of other requests delivered meanwhile are their
    // senders' business.
    std::vector<core::ErrorMsg> errors;
    core::CRpcManager::Instance().Wait(errors);
    return m_failedStops;
}

// The erase doubles as a filter: it yields 0 for an id that is not pending, so foreign or repeated
// answers are not counted. If ids 4, 5 and 6 are pending and 5 is answered with a fault twice, the
// count is 1.
void CArpNdStopCommand::OnStopStatus(std::uint32_t requestId, bool ok) {
    if (m_pendingStops.erase(requestId) != 0 && !ok) ++m_failedStops;
}

}  // namespace zel::arp
