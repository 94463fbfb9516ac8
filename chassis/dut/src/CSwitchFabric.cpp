/*
 * Acts as a learning switch between attached ports. A frame's source is learned first, then its
 * egress ports are chosen from the MAC table or by flooding, then the drop rule may discard it,
 * and what remains goes to the sinks. Time comes from the caller as nowMs, which also drives the
 * table's ageing.
 */
#include "chassis/dut/CSwitchFabric.h"

#include "chassis/frames/CEthernetHeader.h"
#include "chassis/frames/CFrameError.h"

#include <stdexcept>

namespace zel::chassis {

// Only the pointer is kept, so the sink must outlive its attachment; attaching again replaces it.
void CSwitchFabric::Attach(std::uint32_t port, IFrameSink& sink) { m_ports[port] = &sink; }

void CSwitchFabric::SetDropRule(const DropRule& rule) {
    // Drops divides by everyNth, so zero must not get in.
    if (rule.everyNth == 0) {
        throw std::invalid_argument("switch fabric drop rule: everyNth must be 1 or more");
    }
    m_drop = ActiveDropRule{rule};
}

bool CSwitchFabric::Drops(std::uint32_t ingress, std::uint16_t vlanId) {
    if (!m_drop || m_drop->dropped == m_drop->rule.limit) {
        return false;
    }
    const DropRule& rule = m_drop->rule;
    if ((rule.ingress && *rule.ingress != ingress) || (rule.vlanId && *rule.vlanId != vlanId)) {
        return false;
    }
    // Only frames that pass the filters are counted: with everyNth 3, the 3rd, 6th and 9th matches
    // are dropped.
    if (++m_drop->matched % rule.everyNth != 0) {
        return false;
    }
    ++m_drop->dropped;
    ++m_framesDropped;
    return true;
}

void CSwitchFabric::Detach(std::uint32_t port) {
    m_ports.erase(port);
    // Without this, a port attached again under the same number would inherit the old addresses.
    m_table.Forget(port);
}

std::optional<CSwitchFabric::Addresses> CSwitchFabric::LearnSource(std::uint32_t ingress,
                                                                   std::span<const std::uint8_t> frame,
                                                                   std::uint64_t nowMs) {
    CEthernetHeader header;
    try {
        CByteReader in(frame);
        header = CEthernetHeader::Deserialize(in);
    } catch (const CFrameError&) {
        ++m_framesRefused;
        return std::nullopt;
    }
    // The outermost tag decides the VLAN; untagged frames share VLAN 0 with frames tagged 0.
    const std::uint16_t vlanId = header.tags.empty() ? 0 : header.tags.front().vlanId;
    m_table.Learn(vlanId, header.source, ingress, nowMs);
    return Addresses{header.destination, vlanId};
}

void CSwitchFabric::Learn(std::uint32_t ingress, std::span<const std::uint8_t> frame, std::uint64_t nowMs) {
    LearnSource(ingress, frame, nowMs);
}

std::vector<std::uint32_t> CSwitchFabric::Egress(std::uint32_t ingress, const Addresses& addresses,
                                                 std::uint64_t nowMs) {
    if (!addresses.destination.IsMulticast()) {
        if (const auto learned = m_table.Lookup(addresses.vlanId, addresses.destination, nowMs)) {
            // A destination behind the ingress port, or behind a port no longer attached, gets
            // nothing and raises neither counter.
            if (*learned == ingress || !m_ports.contains(*learned)) {
                return {};
            }
            ++m_framesForwarded;
            return {*learned};
        }
    }
    ++m_framesFlooded;
    std::vector<std::uint32_t> egress;
    // Flooding takes in every other port, whatever the frame's VLAN.
    for (const auto& [port, sink] : m_ports) {
        if (port != ingress) {
            egress.push_back(port);
        }
    }
    return egress;
}

std::vector<std::uint32_t> CSwitchFabric::Forward(std::uint32_t ingress, std::span<const std::uint8_t> frame,
                                                  std::uint64_t nowMs) {
    const std::optional<Addresses> addresses = LearnSource(ingress, frame, nowMs);
    if (!addresses) {
        return {};
    }
    std::vector<std::uint32_t> egress = Egress(ingress, *addresses, nowMs);
    // Frames with no egress never reach the drop rule, so they do not advance its count. A dropped
    // frame has already been counted as forwarded or flooded.
    if (!egress.empty() && Drops(ingress, addresses->vlanId)) {
        return {};
    }
    for (std::uint32_t port : egress) {
        // A sink may detach ports while it takes its frame.
        if (const auto sink = m_ports.find(port); sink != m_ports.end()) {
            sink->second->Deliver(nowMs, frame);
        }
    }
    // Lists the ports chosen, including one that was detached during delivery.
    return egress;
}

}  // namespace zel::chassis
