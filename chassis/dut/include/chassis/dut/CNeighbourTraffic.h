// What the device under test saw of one neighbour: the requests for its address (ARP, Neighbor
// Solicitation, echo) and the answers it sent, so that a failed resolution can say why.
#pragma once

#include <cstdint>

namespace zel::chassis {

struct CNeighbourTraffic {
    std::uint32_t requests = 0;
    std::uint32_t answers = 0;
    // Answers sent a second time with the script's second MAC.
    std::uint32_t secondMacAnswers = 0;
    // Neighbor Advertisements sent with the script's fault.
    std::uint32_t faultyAdvertisements = 0;
    // ARP replies sent with the script's fault.
    std::uint32_t faultyArpReplies = 0;
};

}  // namespace zel::chassis
