// An Ethernet frame read layer by layer (VLAN tags, ARP, IPv4, IPv6, ICMP, ICMPv6 echo and neighbour
// discovery) into named text fields. Written from the header layouts alone, apart from the chassis's and
// the decoder's code, so that tests can check what those claim to have written and read. A header cut
// short names its layer in "malformed" and ends the reading there.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zel::testsupport {

struct CDecodedFrame {
    static CDecodedFrame Decode(std::span<const std::uint8_t> bytes);

    bool Has(const std::string& layer) const;
    // Empty when the frame has no such field.
    std::string Field(const std::string& name) const;

    // Outermost first: "eth", "vlan", "arp", "ip", "icmp", "ipv6", "icmpv6".
    std::vector<std::string> layers;
    std::map<std::string, std::string> fields;
};

}  // namespace zel::testsupport
