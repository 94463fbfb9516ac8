#include "chassis/frames/CIpv4Packet.h"

#include <ostream>
#include <string>

#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CInternetChecksum.h"
#include "common/ByteOrder.h"

namespace zel::chassis {

void CIpv4Packet::Serialize(std::vector<std::uint8_t>& out) const {
    std::vector<std::uint8_t> message;
    icmp.Serialize(message);
    common::write_be(message.data() + 2, CInternetChecksum::Of(message));

    const std::size_t at = out.size();
    out.push_back(0x45);
    out.push_back(tos);
    common::append_be(out, static_cast<std::uint16_t>(HEADER_SIZE + message.size()));
    common::append_be(out, identification);
    common::append_be(out, std::uint16_t{0x4000});  // don't fragment
    out.push_back(ttl);
    out.push_back(PROTOCOL_ICMP);
    common::append_be(out, std::uint16_t{0});
    out.insert(out.end(), source.Data(), source.Data() + common::CIpAddress::SIZE);
    out.insert(out.end(), destination.Data(), destination.Data() + common::CIpAddress::SIZE);
    common::write_be(out.data() + at + 10,
                     CInternetChecksum::Of(std::span<const std::uint8_t>(out.data() + at, HEADER_SIZE)));
    out.insert(out.end(), message.begin(), message.end());
}

CIpv4Packet CIpv4Packet::Deserialize(CByteReader& in) {
    const std::uint8_t versionIhl = in.U8("IPv4 version");
    if ((versionIhl >> 4) != 4) {
        throw CFrameError(FrameErrorReason::BadIpVersion, "version " + std::to_string(versionIhl >> 4));
    }
    const std::size_t headerLength = (versionIhl & 0x0Fu) * 4u;
    CIpv4Packet packet;
    packet.tos = in.U8("IPv4 TOS");
    const std::uint16_t totalLength = in.U16("IPv4 total length");
    if (headerLength < HEADER_SIZE || totalLength < headerLength) {
        throw CFrameError(FrameErrorReason::BadIpv4HeaderLength,
                          "IHL " + std::to_string(headerLength) + " total " + std::to_string(totalLength));
    }
    if (totalLength - 4u > in.Remaining()) {
        throw CFrameError(FrameErrorReason::PayloadLengthMismatch,
                          "IPv4 total length " + std::to_string(totalLength) + " exceeds the frame");
    }
    const std::size_t headerStart = in.Offset() - 4;
    packet.identification = in.U16("IPv4 identification");
    in.U16("IPv4 flags");
    packet.ttl = in.U8("IPv4 TTL");
    const std::uint8_t protocol = in.U8("IPv4 protocol");
    in.U16("IPv4 checksum");
    packet.source = in.Ipv4("IPv4 source");
    packet.destination = in.Ipv4("IPv4 destination");
    in.Bytes(headerLength - HEADER_SIZE, "IPv4 options");
    if (protocol != PROTOCOL_ICMP) {
        throw CFrameError(FrameErrorReason::UnsupportedProtocol, "IPv4 protocol " + std::to_string(protocol));
    }
    const auto message = in.Bytes(totalLength - headerLength, "ICMP message");
    packet.icmp = CIcmpEcho::Deserialize(message);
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
