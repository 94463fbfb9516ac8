/*
 * Turns the state of an interface's port and the neighbour traffic recorded for its gateway into
 * one short text that explains the result. The checks run from the outside in: an unusable port, a
 * link that is down, requests that were missing or unanswered, and last the kind of answer. The
 * first check that applies supplies the text, so their order decides what is reported.
 */
#include "arpnd/CInterfaceDiagnosis.h"

#include <core/CEthernetPhy.h>
#include <core/CPhy.h>

namespace zel::arpnd {

std::string CInterfaceDiagnosis::SkipReason(const core::CPort& port) {
    if (!port.GetOnline()) return "port offline";
    const core::CPhy* phy = port.GetCurrentActivePhy();
    // The null test has to come first, because the type test calls through the pointer.
    if (!phy || !phy->IsTypeOf(core::CEthernetPhy::CLASS_ID)) return "not a learning port";
    // Empty means the port is not skipped; FailureReason relies on that to go on with its own
    // checks.
    return "";
}

std::string CInterfaceDiagnosis::FailureReason(const CHostProject& project, const CHostProject::InterfaceEntry& entry) {
    const core::CPort& port = *project.PortOf(entry).port;
    if (std::string skipped = SkipReason(port); !skipped.empty()) return skipped;
    if (!port.GetLinkUp()) return "link down";
    const chassis::AnyIpAddress gateway = project.Gateway(entry);
    const std::optional<chassis::CNeighbourTraffic> seen =
        project.Traffic(project.PortOf(entry).name, entry.vlan, gateway);
    if (!seen) return "never answered: no neighbour owns " + chassis::ToString(gateway);
    if (seen->requests == 0) return "never asked";
    if (seen->answers == 0) return "never answered " + std::to_string(seen->requests) + " requests";
    // At least one request and one answer are on record here, so AnswerReason only has to tell the
    // kinds of answer apart.
    return AnswerReason(project, entry, gateway, *seen);
}

std::string CInterfaceDiagnosis::AnswerReason(const CHostProject& project, const CHostProject::InterfaceEntry& entry,
                                              const chassis::AnyIpAddress& gateway,
                                              const chassis::CNeighbourTraffic& seen) {
    if (seen.secondMacAnswers != 0) return "answered with two MACs";
    if (seen.faultyAdvertisements != 0) return "faulty advertisement";
    if (seen.faultyArpReplies != 0) return "faulty ARP reply";
    const std::uint32_t delayMs = project.Script(project.PortOf(entry).name, entry.vlan, gateway).answerDelayMs;
    if (delayMs != 0) return "answered after " + std::to_string(delayMs) + " ms";
    return "answered " + std::to_string(seen.answers) + " of " + std::to_string(seen.requests) + " requests";
}

}  // namespace zel::arpnd
