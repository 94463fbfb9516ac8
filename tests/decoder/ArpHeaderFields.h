// An ARP header's fields, written out byte by byte as they go on the wire.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct ArpHeaderFields {
    std::uint16_t hardwareType = 0x0001;
    std::uint16_t protocolType = 0x0800;
    std::uint8_t hardwareSize = 6;
    std::uint8_t protocolSize = 4;
    std::uint16_t operation = 1;
    std::array<std::uint8_t, 6> senderMac{};
    std::array<std::uint8_t, 4> senderIp{};
    std::array<std::uint8_t, 6> targetMac{};
    std::array<std::uint8_t, 4> targetIp{};

    std::vector<unsigned char> Bytes() const;
};
