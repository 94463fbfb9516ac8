// One Ethernet frame as the chassis sends and receives it: the Ethernet header and one of ARP, IPv4
// (ICMP echo) or IPv6. Serialize pads to the 60-byte Ethernet minimum (no FCS).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "chassis/frames/CArpPacket.h"
#include "chassis/frames/CEthernetHeader.h"
#include "chassis/frames/CIpv4Packet.h"
#include "chassis/frames/CIpv6Packet.h"

namespace zel::chassis {

struct CFrame {
    static constexpr std::size_t MIN_SIZE = 60;

    CEthernetHeader ethernet;
    std::variant<CArpPacket, CIpv4Packet, CIpv6Packet> payload;

    // The EtherType follows the payload kind.
    static CFrame Of(const common::CMacAddress& destination, const common::CMacAddress& source,
                     std::vector<CVlanTag> tags, std::variant<CArpPacket, CIpv4Packet, CIpv6Packet> payload);

    std::vector<std::uint8_t> Serialize() const;
    // CFrameError naming the reason for anything short, malformed or of a kind no decoder reads.
    static CFrame Deserialize(std::span<const std::uint8_t> bytes);

    const CArpPacket* Arp() const noexcept { return std::get_if<CArpPacket>(&payload); }
    const CIpv4Packet* Ipv4() const noexcept { return std::get_if<CIpv4Packet>(&payload); }
    const CIpv6Packet* Ipv6() const noexcept { return std::get_if<CIpv6Packet>(&payload); }

    // The Ethernet line and the payload line, one per layer.
    void Print(std::ostream& os) const;
    std::string ToString() const;

    friend bool operator==(const CFrame&, const CFrame&) = default;
};

}  // namespace zel::chassis
