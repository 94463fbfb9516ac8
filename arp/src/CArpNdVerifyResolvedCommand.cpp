/*
 * Decides whether anything the handle list reaches still needs address resolution, by grouping the
 * list per port with two predicates that drop whatever does not. What survives the grouping lands
 * in m_portTable, so an empty table is a pass and a filled one a fail. A list that cannot be
 * grouped is neither: the run throws with the grouping's messages. Validate asks beforehand
 * whether the list can be grouped, without using the predicates.
 */
#include "CArpNdVerifyResolvedCommand.h"

#include "LearningCommonUtils.h"
#include "LearningNiUtils.h"
#include "LearningStrmBlkUtils.h"
#include "LogCall.h"

#include <framework/CBaseValidationContext.h>
#include <framework/CProject.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>

#include <sstream>
#include <string>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;

inline constexpr LoggerName kDevLog{"content.learning.ArpNdVerifyResolvedCommand"};
inline constexpr LoggerName kUserLog{"user.arpnd.ArpNdVerifyResolvedCommand"};
constexpr LogTo<kDevLog> Dev;
constexpr LogToBoth<kDevLog, kUserLog> Both;

const char* const kNothingRequired = "None of the input items require ARP/ND at this time";

}  // namespace

// Both predicates are bound to this object's address, so they are usable only while it lives.
CArpNdVerifyResolvedCommand::CArpNdVerifyResolvedCommand()
    : m_ifStartPredicate(this, &CArpNdVerifyResolvedCommand::IfStartPredicate),
      m_sbStartPredicate(this, &CArpNdVerifyResolvedCommand::StreamBlockStartPredicate) {}

CArpNdVerifyResolvedCommand::~CArpNdVerifyResolvedCommand() = default;

bool CArpNdVerifyResolvedCommand::OnInit() {
    GetHandleList().Add(framework::CProject::GetCurrentActiveInstance().GetObjectHandle());
    return true;
}

bool CArpNdVerifyResolvedCommand::Validate(framework::CBaseValidationContext& context) {
    std::ostringstream reasons;
    if (CLearningCommonUtils::CanGroupHandles(GetHandleList(), reasons)) return true;
    // The first argument joins file name and line number, so its text changes whenever code above
    // it moves.
    context.AddValidationError(std::string(__FILE__) + std::to_string(__LINE__), GetName() + " : " + reasons.str());
    return false;
}

// A zero IL handle is dropped before the interface is looked at, since zero is also the skip value
// and could not mark a kept item. A nonzero notifier means work in progress and is dropped too.
// For example, IL handle 7 with notifier 0 comes back as 7 if ARP/ND is required, while notifier 3
// gets it skipped.
std::uint32_t CArpNdVerifyResolvedCommand::IfStartPredicate(std::uint32_t, std::uint32_t interfaceHandle,
                                                            std::uint32_t ilHandle, std::uint32_t notifier,
                                                            std::uint32_t) {
    if (ilHandle == 0 || notifier != 0) return CLearningHandleMapBuilder::SKIP_INTERFACE;
    // The check explains itself into a stream; only its yes or no counts here.
    std::ostringstream discarded;
    return CLearningNiUtils::IsArpNdRequired(interfaceHandle, &discarded) ? ilHandle
                                                                          : CLearningHandleMapBuilder::SKIP_INTERFACE;
}

// Unlike the interface predicate, this one has no test for zero: stream index 0 is passed on like
// any other, which is why the skip value is 0xFFFFFFFF.
std::uint32_t CArpNdVerifyResolvedCommand::StreamBlockStartPredicate(std::uint32_t port,
                                                                     std::uint32_t streamBlockHandle,
                                                                     std::uint32_t ilStreamIndex,
                                                                     std::uint32_t notifier, std::uint32_t) {
    Dev(LOG_DEBUG, "StreamBlockStartPredicate: called with port = ", port, " sbHdl = ", streamBlockHandle,
        " sbIlHdl = ", ilStreamIndex, " and ntfr = ", notifier);
    if (notifier != 0) return CLearningHandleMapBuilder::SKIP_STREAM_BLOCK;
    std::ostringstream discarded;
    return CLearningStrmBlkUtils::IsArpNdRequired(streamBlockHandle, discarded)
               ? ilStreamIndex
               : CLearningHandleMapBuilder::SKIP_STREAM_BLOCK;
}

bool CArpNdVerifyResolvedCommand::DoPassFailRun() {
    std::ostringstream messages;
    if (!CLearningCommonUtils::GroupZelHandleCollectionByPort(GetHandleList(), m_portTable, &m_ifStartPredicate,
                                                              &m_sbStartPredicate, messages)) {
        Both(LOG_ERROR, messages.str());
        SetStatus(messages.str());
        // The messages are logged and put into the status before the throw, because nothing after
        // it runs.
        throw framework::CZelRunTimeError(messages.str(), true);
    }
    // The test relies on the grouping leaving no entry for a port whose items were all skipped; an
    // entry with nothing in it would turn a pass into a fail.
    if (m_portTable.empty()) {
        Both(LOG_INFO, kNothingRequired);
        SetStatus(kNothingRequired);
        return true;
    }
    Both(LOG_ERROR, "Some of the input items require ArpNd.");
    return false;
}

}  // namespace zel::arp
