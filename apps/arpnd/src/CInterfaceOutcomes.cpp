/*
 * Keeps one small record per interface and expands it into a readable view only when it is asked
 * for. The reason texts share a single string, and only outcomes with a reason get an entry
 * marking where their text ends. Outcomes must be appended in the order of the project's
 * interfaces, because reading uses one index for both lists.
 */
#include "arpnd/CInterfaceOutcomes.h"

#include "arpnd/CHostProject.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace zel::arpnd {
namespace {

// The name of each GatewayMacResolveState value, as the report shows it.
std::string_view StateName(std::uint8_t state) {
    // The table is static because the returned view points into its strings and must outlive the
    // call. It has 256 entries, one for each value of the 8-bit state, so an unlisted state such
    // as 200 still gets a text unless it has a name below.
    static const auto names = [] {
        std::array<std::string, std::numeric_limits<std::uint8_t>::max() + 1> made;
        for (std::size_t value = 0; value < made.size(); ++value) made[value] = "state " + std::to_string(value);
        made[core::CIpv4If::GATEWAY_MAC_RESOLVED] = "resolved";
        made[core::CIpv4If::GATEWAY_MAC_RESOLVE_NEEDED] = "not resolved";
        made[core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED] = "failed";
        made[core::CIpv4If::GATEWAY_MAC_RESOLVE_IN_PROGRESS] = "in progress";
        return made;
    }();
    return names[state];
}

}  // namespace

void CInterfaceOutcomes::push_back(const InterfaceOutcome& outcome) {
    const auto place = static_cast<std::uint32_t>(m_kept.size());
    std::uint8_t marks = outcome.skipped ? SKIPPED : 0;
    if (!outcome.reason.empty()) {
        marks |= HAS_REASON;
        m_reasonText += outcome.reason;
        m_reasonEnds.push_back({place, static_cast<std::uint32_t>(m_reasonText.size())});
    }
    m_kept.push_back({outcome.gatewayMac, outcome.resolveState, marks});
}

std::string_view CInterfaceOutcomes::Reason(std::size_t index) const {
    if ((m_kept.at(index).marks & HAS_REASON) == 0) return {};
    // Entries are in ascending outcome order because push_back only appends, which the binary
    // search needs. With "link down" for outcome 0 and "never asked" for outcome 2, the entries
    // are {0, 9} and {2, 20}; index 2 then starts at 9 and takes 11 characters.
    const auto found = std::lower_bound(m_reasonEnds.begin(), m_reasonEnds.end(), index,
                                        [](const ReasonEnd& entry, std::size_t key) { return entry.outcome < key; });
    const std::uint32_t start = found == m_reasonEnds.begin() ? 0 : std::prev(found)->end;
    return std::string_view(m_reasonText).substr(start, found->end - start);
}

InterfaceView CInterfaceOutcomes::operator[](std::size_t index) const {
    const Kept& kept = m_kept.at(index);
    if (!m_project) throw std::logic_error("Interface outcomes read without the project they describe");
    const CHostProject::InterfaceEntry& entry = m_project->Interfaces().at(index);
    InterfaceView view{m_project->DeviceName(entry), entry.ipv6 ? "IPv6" : "IPv4", {}, {}, "-",
                       (kept.marks & SKIPPED) ? "skipped" : StateName(kept.resolveState), Reason(index)};
    m_project->VisitIpLayer(entry, [&view](const auto& layer) {
        view.address = layer.GetAddress().ToString();
        view.gateway = layer.GetGateway().ToString();
    });
    // In any other state the view keeps its "-", so a stored MAC is not shown as if it were
    // resolved.
    if (kept.resolveState == core::CIpv4If::GATEWAY_MAC_RESOLVED) view.gatewayMac = kept.gatewayMac.ToString();
    return view;
}

}  // namespace zel::arpnd
