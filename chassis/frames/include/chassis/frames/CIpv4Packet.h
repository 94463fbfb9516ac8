// An IPv4 packet without options carrying one ICMP echo message; the two checksums are computed on
// serialisation.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "chassis/frames/CByteReader.h"
#include "chassis/frames/CIcmpEcho.h"
#include "common/CIpAddress.h"

namespace zel::chassis {

struct CIpv4Packet {
    static constexpr std::uint8_t PROTOCOL_ICMP = 1;
    static constexpr std::size_t HEADER_SIZE = 20;

    std::uint8_t tos = 0;
    std::uint16_t identification = 0;
    std::uint8_t ttl = 64;
    common::CIpAddress source;
    common::CIpAddress destination;
    CIcmpEcho icmp;

    void Serialize(std::vector<std::uint8_t>& out) const;
    // Reads total length bytes (the rest is Ethernet padding); options are skipped. Both checksums are
    // verified after the message is known to be an echo.
    static CIpv4Packet Deserialize(CByteReader& in);
    void Print(std::ostream& os) const;

    friend bool operator==(const CIpv4Packet&, const CIpv4Packet&) = default;
};

}  // namespace zel::chassis
