// Stream frames as the host hands them to a generator: Ethernet II, VLAN tags and an IPv4 or IPv6
// header, built with the chassis' frames.
#pragma once

#include <cstdint>
#include <vector>

#include "chassis/frames/CEthernetHeader.h"
#include "chassis/frames/CIpv4Header.h"
#include "chassis/frames/CIpv6Packet.h"
#include "chassis/il/TrafficTypes.h"

namespace zel::chassis::test {

// Keeps the order of the ids, so {100, 200} puts 100 first behind the MAC addresses. An empty list
// gives an untagged frame.
inline std::vector<CVlanTag> VlanTags(const std::vector<std::uint16_t>& vlans) {
    std::vector<CVlanTag> tags;
    for (std::uint16_t id : vlans) {
        tags.push_back(CVlanTag{CVlanTag::TPID_8021Q, 0, false, id});
    }
    return tags;
}

// The result ends with the IP header: 14 + 4 per tag + 20 bytes, so 34 when untagged. The
// generator adds fill and signature.
inline std::vector<std::uint8_t> Ipv4StreamFrame(const common::CMacAddress& destination,
                                                 const common::CMacAddress& source,
                                                 const std::vector<std::uint16_t>& vlans,
                                                 const common::CIpAddress& from, const common::CIpAddress& to) {
    std::vector<std::uint8_t> frame;
    // The Ethernet header has to be serialised first, since both calls append to the same vector.
    CEthernetHeader{destination, source, VlanTags(vlans), CEthernetHeader::ETHERTYPE_IPV4}.Serialize(frame);
    CIpv4Header header;
    header.source = from;
    header.destination = to;
    // The length in this header is not final; the generator writes the one that fits the finished
    // frame.
    header.Serialize(frame, 0);
    return frame;
}

inline std::vector<std::uint8_t> Ipv6StreamFrame(const common::CMacAddress& destination,
                                                 const common::CMacAddress& source,
                                                 const std::vector<std::uint16_t>& vlans,
                                                 const common::CIpv6Address& from, const common::CIpv6Address& to) {
    // No next header: the payload is the generator's fill and signature.
    constexpr std::uint8_t NO_NEXT_HEADER = 59;
    std::vector<std::uint8_t> frame;
    CEthernetHeader{destination, source, VlanTags(vlans), CEthernetHeader::ETHERTYPE_IPV6}.Serialize(frame);
    CIpv6Packet packet;
    packet.nextHeader = NO_NEXT_HEADER;
    packet.hopLimit = 64;
    packet.source = from;
    packet.destination = to;
    // The packet is given no payload, so 40 bytes are appended and an untagged frame comes to 54.
    packet.Serialize(frame);
    return frame;
}

// Fields not set here keep the defaults of StreamDefinition, and tests override them on the
// returned copy.
inline StreamDefinition Stream(std::uint32_t streamId, std::vector<std::uint8_t> frame, double loadFps = 10) {
    StreamDefinition stream;
    stream.streamId = streamId;
    stream.frame = std::move(frame);
    stream.loadFps = loadFps;
    return stream;
}

}  // namespace zel::chassis::test
