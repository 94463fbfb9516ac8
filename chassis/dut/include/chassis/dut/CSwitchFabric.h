// The device under test as a switch between the test ports of a project: it learns each frame's source
// MAC on the port it came in on, forwards a frame to the port that learned its destination and floods
// it to every other port when the destination is unknown, aged out, broadcast or multicast. A frame
// whose destination was learned on the port it came in on is filtered.
//
// Models one flat switch: no VLAN membership (a frame floods to every port whatever its tags, but MACs
// are learned per outer VLAN id), no spanning tree, no queueing; frames arrive at once. Not thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "chassis/dut/CMacTable.h"
#include "chassis/dut/IFrameSink.h"

namespace zel::chassis {

class CSwitchFabric {
public:
    // sink must stay valid until Detach; a port attached again replaces its sink.
    void Attach(std::uint32_t port, IFrameSink& sink);
    // Also forgets what the port learned.
    void Detach(std::uint32_t port);

    // Learns the frame's source and hands the frame to the ports it goes to; returns them, in port order.
    // A frame too short for its Ethernet header is counted and dropped.
    std::vector<std::uint32_t> Forward(std::uint32_t ingress, std::span<const std::uint8_t> frame, std::uint64_t nowMs);
    // Learns the frame's source only: a frame the device consumes itself (ARP, ND, echo for its neighbours).
    void Learn(std::uint32_t ingress, std::span<const std::uint8_t> frame, std::uint64_t nowMs);

    CMacTable& MacTable() noexcept { return m_table; }
    std::uint64_t FramesFlooded() const noexcept { return m_framesFlooded; }
    std::uint64_t FramesForwarded() const noexcept { return m_framesForwarded; }
    std::uint64_t FramesRefused() const noexcept { return m_framesRefused; }

private:
    struct Addresses {
        common::CMacAddress destination;
        std::uint16_t vlanId;
    };

    // Learns the source; the frame's destination and VLAN, or nothing when the frame is refused.
    std::optional<Addresses> LearnSource(std::uint32_t ingress, std::span<const std::uint8_t> frame,
                                         std::uint64_t nowMs);
    std::vector<std::uint32_t> Egress(std::uint32_t ingress, const Addresses& addresses, std::uint64_t nowMs);

    CMacTable m_table;
    std::map<std::uint32_t, IFrameSink*> m_ports;
    std::uint64_t m_framesFlooded = 0;
    std::uint64_t m_framesForwarded = 0;
    std::uint64_t m_framesRefused = 0;
};

}  // namespace zel::chassis
