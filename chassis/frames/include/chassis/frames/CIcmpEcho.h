// An ICMP (v4: types 8/0) or ICMPv6 (types 128/129) echo message. The checksum belongs to the carrying
// packet, which knows whether a pseudo-header takes part: Serialize writes the field as 0 and Deserialize
// skips it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

namespace zel::chassis {

struct CIcmpEcho {
    static constexpr std::uint8_t V4_REQUEST = 8;
    static constexpr std::uint8_t V4_REPLY = 0;
    static constexpr std::uint8_t V6_REQUEST = 128;
    static constexpr std::uint8_t V6_REPLY = 129;

    std::uint8_t type = V4_REQUEST;
    std::uint8_t code = 0;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
    std::vector<std::uint8_t> data;

    static bool IsEchoType(std::uint8_t type) noexcept;
    bool IsRequest() const noexcept { return type == V4_REQUEST || type == V6_REQUEST; }
    // The reply to this request: same identifier, sequence and data, the other type of its family.
    CIcmpEcho ReplyTo() const;

    void Serialize(std::vector<std::uint8_t>& out) const;
    // The whole of bytes is the message. CFrameError(UnsupportedProtocol) for a type that is no echo.
    static CIcmpEcho Deserialize(std::span<const std::uint8_t> bytes);
    // "icmp echo request id 1 seq 2 len 56".
    void Print(std::ostream& os) const;

    friend bool operator==(const CIcmpEcho&, const CIcmpEcho&) = default;
};

}  // namespace zel::chassis
