// An Ethernet II frame, optionally VLAN-tagged, written out byte by byte and padded to a minimum length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct EthernetFrame {
    std::array<std::uint8_t, 6> destination{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::array<std::uint8_t, 6> source{};
    std::vector<std::uint16_t> vlanIds;  // outermost first, each as an 802.1Q tag
    std::uint16_t type = 0x0806;
    std::vector<unsigned char> payload;
    std::size_t minimumLength = 0;  // zero padding up to this many bytes

    std::vector<unsigned char> Bytes() const;
};
