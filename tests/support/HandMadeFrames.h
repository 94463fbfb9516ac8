// Frames written out byte by byte for the capture reader's tests, their checksums worked out by hand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zel::testsupport::handmade {

using Frame = std::vector<std::uint8_t>;

inline Frame Join(std::initializer_list<Frame> parts) {
    Frame frame;
    for (const Frame& part : parts) frame.insert(frame.end(), part.begin(), part.end());
    return frame;
}

inline const Frame kHostMac{0x02, 0x10, 0x92, 0x00, 0x00, 0x01};
inline const Frame kGatewayMac{0x00, 0x00, 0x5e, 0x00, 0x01, 0x01};
inline const Frame kBroadcastMac{0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
// 2001:db8::1 and 2001:db8::2.
inline const Frame kGatewayIp6{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
inline const Frame kHostIp6{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};

// Who has 10.0.0.1, from 10.0.0.2, in VLAN 100: 46 bytes, unpadded.
inline Frame TaggedArpRequest() {
    return Join({kBroadcastMac, kHostMac, {0x81, 0x00, 0x00, 0x64, 0x08, 0x06},
                 {0x00, 0x01, 0x08, 0x00, 0x06, 0x04, 0x00, 0x01},
                 kHostMac, {10, 0, 0, 2}, {0, 0, 0, 0, 0, 0}, {10, 0, 0, 1}});
}

// An echo request 10.0.0.2 > 10.0.0.1, id 1, seq 1, no data, padded to 60 bytes.
inline Frame Ipv4EchoRequest() {
    return Join({kGatewayMac, kHostMac, {0x08, 0x00},
                 {0x45, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x40, 0x01, 0x66, 0xdf, 10, 0, 0, 2, 10, 0, 0, 1},
                 {0x08, 0x00, 0xf7, 0xfd, 0x00, 0x01, 0x00, 0x01}, Frame(18, 0)});
}

inline Frame Ipv6Header(std::uint8_t payloadLength, std::uint8_t hopLimit, const Frame& source, const Frame& destination) {
    return Join({{0x60, 0x00, 0x00, 0x00, 0x00, payloadLength, 58, hopLimit}, source, destination});
}

// Who has 2001:db8::1, from 2001:db8::2 with its link-layer address, to the solicited-node group.
inline Frame NeighbourSolicitation() {
    const Frame solicitedNode{0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xff, 0x00, 0x00, 0x01};
    return Join({{0x33, 0x33, 0xff, 0x00, 0x00, 0x01}, kHostMac, {0x86, 0xdd},
                 Ipv6Header(32, 255, kHostIp6, solicitedNode), {0x87, 0x00, 0x8a, 0x17, 0, 0, 0, 0}, kGatewayIp6,
                 {0x01, 0x01}, kHostMac});
}

// 2001:db8::1 is at the gateway's MAC: solicited and override, not a router.
inline Frame NeighbourAdvertisement() {
    return Join({kHostMac, kGatewayMac, {0x86, 0xdd}, Ipv6Header(32, 255, kGatewayIp6, kHostIp6),
                 {0x88, 0x00, 0x2d, 0x73, 0x60, 0, 0, 0}, kGatewayIp6, {0x02, 0x01}, kGatewayMac});
}

// An echo request 2001:db8::2 > 2001:db8::1, id 2, seq 1, three bytes of data: an odd length to sum.
inline Frame Ipv6EchoRequest() {
    return Join({kGatewayMac, kHostMac, {0x86, 0xdd}, Ipv6Header(11, 64, kHostIp6, kGatewayIp6),
                 {0x80, 0x00, 0x5f, 0xdf, 0x00, 0x02, 0x00, 0x01, 0x61, 0x62, 0x63}});
}

}  // namespace zel::testsupport::handmade
