// The fixed 20-byte IPv4 header (no options) in front of any payload; its checksum is computed on
// serialisation, and Reseal fixes the length and checksum of a header already in a frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/CIpAddress.h"

namespace zel::chassis {

struct CIpv4Header {
    static constexpr std::size_t SIZE = 20;
    // Set aside for experiments (RFC 3692): what a test stream carries when it names no protocol.
    static constexpr std::uint8_t PROTOCOL_EXPERIMENT = 253;

    std::uint8_t tos = 0;
    std::uint16_t identification = 0;
    std::uint8_t ttl = 64;
    std::uint8_t protocol = PROTOCOL_EXPERIMENT;
    common::CIpAddress source;
    common::CIpAddress destination;

    // Appends the header for a payload of payloadSize bytes, don't-fragment set.
    void Serialize(std::vector<std::uint8_t>& out, std::size_t payloadSize) const;
    // Rewrites the total length of the header at the front of packet to packet's size, then its checksum.
    static void Reseal(std::span<std::uint8_t> packet);
};

}  // namespace zel::chassis
