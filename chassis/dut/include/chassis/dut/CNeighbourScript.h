// How one neighbour of the device under test answers: its MAC, how late, how often, how many times,
// and which fault its ARP replies and Neighbor Advertisements carry.
#pragma once

#include <cstdint>
#include <optional>

#include "common/CMacAddress.h"

namespace zel::chassis {

// A deliberate defect of an advertisement, one per receive check of RFC 4861 section 7.1.
enum class NdFault : std::uint8_t {
    None,
    HopLimit,       // hop limit 64
    Checksum,       // checksum off by one bit
    Code,           // ICMP code 1
    Length,         // message cut to 20 bytes
    PayloadLength,  // IPv6 payload length claims 8 bytes more than sent
    DestAddress,    // sent to all-nodes with the solicited flag set
    TargetAddress,  // target is a multicast group
    Option,         // target link-layer option of length 0
};

// A deliberate defect of an ARP reply, each one a reason for a receiver to drop it.
enum class ArpFault : std::uint8_t {
    None,
    Length,          // cut to 20 bytes of ARP, in a frame under the Ethernet minimum
    HardwareType,    // hardware type 6 (IEEE 802)
    ProtocolType,    // protocol type 0x86DD
    HardwareLength,  // hardware address length 8
    ProtocolLength,  // protocol address length 16
    Operation,       // operation 3, neither request nor reply
    SenderAddress,   // the sender IP is not the address asked for
};

// The byte-aligned members first, then the 4-byte ones, so that the scripts a device under test keeps,
// shared by neighbours or each one's own, waste little room.
struct CNeighbourScript {
    common::CMacAddress mac{};
    // A second answer, 1 ms after the first, with another MAC (a duplicate gateway).
    std::optional<common::CMacAddress> secondMac{};
    bool answers = true;
    NdFault ndFault = NdFault::None;
    ArpFault arpFault = ArpFault::None;
    // Delay of every answer; more than the requester's time-out makes a late answer.
    std::uint32_t answerDelayMs = 0;
    // Every Nth request of this neighbour is lost (0: none).
    std::uint32_t loseEveryNth = 0;

    bool operator==(const CNeighbourScript&) const = default;
};

}  // namespace zel::chassis
