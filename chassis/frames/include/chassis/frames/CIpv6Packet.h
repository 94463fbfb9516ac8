// An IPv6 packet without extension headers: the fixed header and its payload as raw bytes, so that a
// receiver can check the payload (checksum, length) before reading it as ICMPv6.
//
// The payload length and checksum are whatever the fields hold: Icmpv6 computes them, and a sender that
// wants a faulty packet changes them afterwards.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "chassis/frames/CByteReader.h"
#include "common/CIpv6Address.h"

namespace zel::chassis {

struct CIpv6Packet {
    static constexpr std::uint8_t NEXT_HEADER_ICMPV6 = 58;
    static constexpr std::size_t HEADER_SIZE = 40;

    std::uint8_t trafficClass = 0;
    std::uint32_t flowLabel = 0;  // 20 bits
    std::uint16_t payloadLength = 0;
    std::uint8_t nextHeader = NEXT_HEADER_ICMPV6;
    std::uint8_t hopLimit = 255;
    common::CIpv6Address source;
    common::CIpv6Address destination;
    std::vector<std::uint8_t> payload;

    // An ICMPv6 packet: payload length from the message, checksum (bytes 2-3 of the message) computed
    // over the pseudo-header and the message.
    static CIpv6Packet Icmpv6(const common::CIpv6Address& source, const common::CIpv6Address& destination,
                              std::uint8_t hopLimit, std::vector<std::uint8_t> message);

    bool IsIcmpv6() const noexcept { return nextHeader == NEXT_HEADER_ICMPV6; }
    // The ICMPv6 checksum over the pseudo-header and the payload is correct.
    bool Icmpv6ChecksumValid() const noexcept;
    // The ICMPv6 type, or -1 when the payload is empty.
    int Icmpv6Type() const noexcept;

    void Serialize(std::vector<std::uint8_t>& out) const;
    // CFrameError(PayloadLengthMismatch) when the payload length claims more than the frame holds; bytes
    // beyond it are padding.
    static CIpv6Packet Deserialize(CByteReader& in);
    // "ip6 fe80::1 > ff02::1:ff00:1 hlim 255 len 32 nh 58".
    void Print(std::ostream& os) const;

    friend bool operator==(const CIpv6Packet&, const CIpv6Packet&) = default;
};

}  // namespace zel::chassis
