/*
 * Converts IPv4 packets that carry an ICMP echo to and from bytes. Decoding checks version,
 * lengths, protocol and both checksums, and leaves bytes past the total length unread.
 */
#include "chassis/frames/CIpv4Packet.h"

#include <ostream>
#include <string>

#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CInternetChecksum.h"
#include "chassis/frames/CIpv4Header.h"
#include "common/ByteOrder.h"

namespace zel::chassis {

void CIpv4Packet::Serialize(std::vector<std::uint8_t>& out) const {
    // The message is built apart because its size goes into the IP header, and its checksum is
    // taken while the checksum field is still zero.
    std::vector<std::uint8_t> message;
    icmp.Serialize(message);
    common::write_be(message.data() + 2, CInternetChecksum::Of(message));

    const CIpv4Header header{tos, identification, ttl, PROTOCOL_ICMP, source, destination};
    header.Serialize(out, message.size());
    out.insert(out.end(), message.begin(), message.end());
}

CIpv4Packet CIpv4Packet::Deserialize(CByteReader& in) {
    const std::uint8_t versionIhl = in.U8("IPv4 version");
    if ((versionIhl >> 4) != 4) {
        throw CFrameError(FrameErrorReason::BadIpVersion, "version " + std::to_string(versionIhl >> 4));
    }
    // The low four bits count 4-byte words: 0x46 means 6 * 4 = 24 bytes, of which 4 are options.
    const std::size_t headerLength = (versionIhl & 0x0Fu) * 4u;
    CIpv4Packet packet;
    packet.tos = in.U8("IPv4 TOS");
    const std::uint16_t totalLength = in.U16("IPv4 total length");
    if (headerLength < HEADER_SIZE || totalLength < headerLength) {
        throw CFrameError(FrameErrorReason::BadIpv4HeaderLength,
                          "IHL " + std::to_string(headerLength) + " total " + std::to_string(totalLength));
    }
    // Four bytes are already consumed, so a total length of 28 needs 24 more. The check above
    // guarantees at least 20 here, so the subtraction cannot wrap.
    if (totalLength - 4u > in.Remaining()) {
        throw CFrameError(FrameErrorReason::PayloadLengthMismatch,
                          "IPv4 total length " + std::to_string(totalLength) + " exceeds the frame");
    }
    // Steps back over those four bytes, so the checksum below covers the header from its first
    // byte.
    const std::size_t headerStart = in.Offset() - 4;
    packet.identification = in.U16("IPv4 identification");
    in.U16("IPv4 flags");
    packet.ttl = in.U8("IPv4 TTL");
    const std::uint8_t protocol = in.U8("IPv4 protocol");
    in.U16("IPv4 checksum");
    packet.source = in.Ipv4("IPv4 source");
    packet.destination = in.Ipv4("IPv4 destination");
    // Options are skipped; without any, this reads zero bytes.
    in.Bytes(headerLength - HEADER_SIZE, "IPv4 options");
    if (protocol != PROTOCOL_ICMP) {
        throw CFrameError(FrameErrorReason::UnsupportedProtocol, "IPv4 protocol " + std::to_string(protocol));
    }
    const auto message = in.Bytes(totalLength - headerLength, "ICMP message");
    packet.icmp = CIcmpEcho::Deserialize(message);
    // Each sum includes its stored checksum, so an intact range gives 0. This comes last, so a
    // wrong protocol or ICMP type is reported before a bad checksum.
    if (CInternetChecksum::Of(in.Window(headerStart, headerLength)) != 0 || CInternetChecksum::Of(message) != 0) {
        throw CFrameError(FrameErrorReason::BadChecksum, "IPv4 header or ICMP checksum");
    }
    return packet;
}

void CIpv4Packet::Print(std::ostream& os) const {
    os << "ip " << source << " > " << destination << " ttl " << unsigned(ttl) << " ";
    icmp.Print(os);
}

}  // namespace zel::chassis
