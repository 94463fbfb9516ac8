/*
 * Encodes, decodes and prints echo requests and replies for both ICMP and ICMPv6, which share one
 * layout and differ in their type numbers.
 */
#include "chassis/frames/CIcmpEcho.h"

#include <ostream>
#include <string>

#include "chassis/frames/CByteReader.h"
#include "chassis/frames/CFrameError.h"
#include "common/ByteOrder.h"

namespace zel::chassis {

bool CIcmpEcho::IsEchoType(std::uint8_t type) noexcept {
    return type == V4_REQUEST || type == V4_REPLY || type == V6_REQUEST || type == V6_REPLY;
}

// Identifier, sequence and data are copied unchanged, which lets the requester match the reply.
// Call it on a request: every type but V6_REQUEST turns into V4_REPLY.
CIcmpEcho CIcmpEcho::ReplyTo() const {
    CIcmpEcho reply = *this;
    reply.type = type == V6_REQUEST ? V6_REPLY : V4_REPLY;
    return reply;
}

void CIcmpEcho::Serialize(std::vector<std::uint8_t>& out) const {
    out.push_back(type);
    out.push_back(code);
    // Placeholder for the checksum. CIpv4Packet::Serialize and CIpv6Packet::Icmpv6 fill it in at
    // offset 2, since the ICMPv6 sum also needs the IP addresses.
    common::append_be(out, std::uint16_t{0});
    common::append_be(out, identifier);
    common::append_be(out, sequence);
    out.insert(out.end(), data.begin(), data.end());
}

CIcmpEcho CIcmpEcho::Deserialize(std::span<const std::uint8_t> bytes) {
    CByteReader in(bytes);
    CIcmpEcho echo;
    echo.type = in.U8("ICMP type");
    if (!IsEchoType(echo.type)) {
        throw CFrameError(FrameErrorReason::UnsupportedProtocol, "ICMP type " + std::to_string(echo.type));
    }
    echo.code = in.U8("ICMP code");
    // Read to move past it; CIpv4Packet::Deserialize verifies the sum over the same bytes.
    in.U16("ICMP checksum");
    echo.identifier = in.U16("ICMP echo identifier");
    echo.sequence = in.U16("ICMP echo sequence");
    const auto rest = in.Bytes(in.Remaining(), "ICMP echo data");
    echo.data.assign(rest.begin(), rest.end());
    return echo;
}

void CIcmpEcho::Print(std::ostream& os) const {
    os << (type >= V6_REQUEST ? "icmp6" : "icmp") << " echo " << (IsRequest() ? "request" : "reply") << " id "
       << identifier << " seq " << sequence << " len " << data.size();
}

}  // namespace zel::chassis
