/*
 * Joins an Ethernet header with an ARP, IPv4 or IPv6 payload and converts the whole to and from
 * bytes or text. On decoding, the EtherType left after the VLAN tags picks the payload parser,
 * which goes on with the same CByteReader. On building, Of works the other way and derives the
 * EtherType from the payload held.
 */
#include "chassis/frames/CFrame.h"

#include <sstream>
#include <string>

#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CIcmpEcho.h"
#include "chassis/frames/CNdMessage.h"

namespace zel::chassis {
namespace {

// The case numbers are positions in the variant, so reordering its alternatives means changing
// them too.
std::uint16_t EtherTypeOf(const std::variant<CArpPacket, CIpv4Packet, CIpv6Packet>& payload) {
    switch (payload.index()) {
    case 0: return CEthernetHeader::ETHERTYPE_ARP;
    case 1: return CEthernetHeader::ETHERTYPE_IPV4;
    default: return CEthernetHeader::ETHERTYPE_IPV6;
    }
}

void PrintIpv6Payload(std::ostream& os, const CIpv6Packet& packet) {
    const int type = packet.Icmpv6Type();
    // Icmpv6Type gives -1 for an empty payload, which must be ruled out before the cast to a byte
    // below.
    if (!packet.IsIcmpv6() || type < 0) {
        return;
    }
    os << "\n";
    try {
        if (CIcmpEcho::IsEchoType(static_cast<std::uint8_t>(type))) {
            CIcmpEcho::Deserialize(packet.payload).Print(os);
        } else {
            CNdMessage::Deserialize(packet.payload).Print(os);
        }
    } catch (const CFrameError& error) {
        os << "icmp6 undecodable: " << error.what();
    }
}

}  // namespace

CFrame CFrame::Of(const common::CMacAddress& destination, const common::CMacAddress& source,
                  std::vector<CVlanTag> tags, std::variant<CArpPacket, CIpv4Packet, CIpv6Packet> payload) {
    CFrame frame;
    // The EtherType is taken from payload here, before the next statement moves it away.
    frame.ethernet = CEthernetHeader{destination, source, std::move(tags), EtherTypeOf(payload)};
    frame.payload = std::move(payload);
    return frame;
}

std::vector<std::uint8_t> CFrame::Serialize() const {
    std::vector<std::uint8_t> out;
    out.reserve(MIN_SIZE + 64);
    ethernet.Serialize(out);
    std::visit([&out](const auto& packet) { packet.Serialize(out); }, payload);
    // Short frames are padded with zeros up to MIN_SIZE; an untagged ARP frame, for instance, has
    // 14 + 28 = 42 bytes of its own. The IP parsers go by their length fields and so do not take
    // the padding for payload.
    if (out.size() < MIN_SIZE) {
        out.resize(MIN_SIZE, 0);
    }
    return out;
}

CFrame CFrame::Deserialize(std::span<const std::uint8_t> bytes) {
    CByteReader in(bytes);
    CFrame frame;
    frame.ethernet = CEthernetHeader::Deserialize(in);
    switch (frame.ethernet.etherType) {
    case CEthernetHeader::ETHERTYPE_ARP: frame.payload = CArpPacket::Deserialize(in); break;
    case CEthernetHeader::ETHERTYPE_IPV4: frame.payload = CIpv4Packet::Deserialize(in); break;
    case CEthernetHeader::ETHERTYPE_IPV6: frame.payload = CIpv6Packet::Deserialize(in); break;
    default:
        throw CFrameError(FrameErrorReason::UnknownEtherType, "EtherType " + std::to_string(frame.ethernet.etherType));
    }
    return frame;
}

void CFrame::Print(std::ostream& os) const {
    ethernet.Print(os);
    os << "\n";
    std::visit([&os](const auto& packet) { packet.Print(os); }, payload);
    if (const CIpv6Packet* ipv6 = Ipv6()) {
        PrintIpv6Payload(os, *ipv6);
    }
}

std::string CFrame::ToString() const {
    std::ostringstream text;
    Print(text);
    return text.str();
}

}  // namespace zel::chassis
