// The device under test as a switch between the test ports of a project: it learns each frame's source
// MAC on the port it came in on, forwards a frame to the port that learned its destination and floods
// it to every other port when the destination is unknown, aged out, broadcast or multicast. A frame
// whose destination was learned on the port it came in on is filtered.
//
// Models one flat switch: no VLAN membership (a frame floods to every port whatever its tags, but MACs
// are learned per outer VLAN id), no spanning tree, no queueing; frames arrive at once. Not thread-safe.
//
// A test can make it lose frames it would forward or flood (a DropRule): the source is still learned,
// the frame reaches no port and is counted as dropped.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "chassis/dut/CMacTable.h"
#include "chassis/dut/IFrameSink.h"

namespace zel::chassis {

class CSwitchFabric {
public:
    // Of the frames that match (ingress port and outer VLAN id, 0 untagged; any when empty), every Nth
    // is lost, until limit frames were.
    struct DropRule {
        std::uint32_t everyNth = 1;
        std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
        std::optional<std::uint32_t> ingress = std::nullopt;
        std::optional<std::uint16_t> vlanId = std::nullopt;
    };

    // sink must stay valid until Detach; a port attached again replaces its sink.
    void Attach(std::uint32_t port, IFrameSink& sink);
    // Also forgets what the port learned.
    void Detach(std::uint32_t port);

    // Learns the frame's source and hands the frame to the ports it goes to; returns them, in port order.
    // A frame too short for its Ethernet header is counted and dropped.
    std::vector<std::uint32_t> Forward(std::uint32_t ingress, std::span<const std::uint8_t> frame, std::uint64_t nowMs);
    // Learns the frame's source only: a frame the device consumes itself (ARP, ND, echo for its neighbours).
    void Learn(std::uint32_t ingress, std::span<const std::uint8_t> frame, std::uint64_t nowMs);

    // Replaces the rule in force and starts its count anew; everyNth 0 is refused (std::invalid_argument).
    void SetDropRule(const DropRule& rule);
    void ClearDropRule() noexcept { m_drop.reset(); }

    CMacTable& MacTable() noexcept { return m_table; }
    std::uint64_t FramesFlooded() const noexcept { return m_framesFlooded; }
    std::uint64_t FramesForwarded() const noexcept { return m_framesForwarded; }
    std::uint64_t FramesRefused() const noexcept { return m_framesRefused; }
    // Frames lost to drop rules, also counted as forwarded or flooded.
    std::uint64_t FramesDropped() const noexcept { return m_framesDropped; }

private:
    struct Addresses {
        common::CMacAddress destination;
        std::uint16_t vlanId;
    };

    // Learns the source; the frame's destination and VLAN, or nothing when the frame is refused.
    std::optional<Addresses> LearnSource(std::uint32_t ingress, std::span<const std::uint8_t> frame,
                                         std::uint64_t nowMs);
    std::vector<std::uint32_t> Egress(std::uint32_t ingress, const Addresses& addresses, std::uint64_t nowMs);
    // Whether the rule in force loses this frame; counts it.
    bool Drops(std::uint32_t ingress, std::uint16_t vlanId);

    struct ActiveDropRule {
        DropRule rule;
        std::uint64_t matched = 0;
        std::uint64_t dropped = 0;
    };

    CMacTable m_table;
    std::map<std::uint32_t, IFrameSink*> m_ports;
    std::uint64_t m_framesFlooded = 0;
    std::uint64_t m_framesForwarded = 0;
    std::uint64_t m_framesRefused = 0;
    std::uint64_t m_framesDropped = 0;
    std::optional<ActiveDropRule> m_drop;
};

}  // namespace zel::chassis
