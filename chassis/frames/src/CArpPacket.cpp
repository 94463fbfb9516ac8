/*
 * Builds, encodes, decodes and prints ARP packets for IPv4 over Ethernet. The factories fill in
 * the operation and the four addresses. Serialize and Deserialize share one fixed field order,
 * 2+2+1+1+2+6+4+6+4 = 28 bytes, so a change to one must be matched in the other. The type and
 * length fields are written from constants and checked on the way in, not kept in the packet.
 */
#include "chassis/frames/CArpPacket.h"

#include <ostream>
#include <string>

#include "chassis/frames/CFrameError.h"
#include "common/ByteOrder.h"

namespace zel::chassis {
namespace {
constexpr std::uint16_t HTYPE_ETHERNET = 1;
constexpr std::uint16_t PTYPE_IPV4 = 0x0800;
}  // namespace

// The target MAC is left default-constructed because it is the very thing the request asks for.
CArpPacket CArpPacket::Request(const common::CMacAddress& mac, const common::CIpAddress& ip,
                               const common::CIpAddress& target) {
    return CArpPacket{OP_REQUEST, mac, ip, common::CMacAddress(), target};
}

CArpPacket CArpPacket::Reply(const common::CMacAddress& mac, const common::CIpAddress& ip,
                             const common::CMacAddress& toMac, const common::CIpAddress& toIp) {
    return CArpPacket{OP_REPLY, mac, ip, toMac, toIp};
}

// Announces the sender's own binding: ip goes in as both sender and target address, and the
// operation is that of a request.
CArpPacket CArpPacket::Gratuitous(const common::CMacAddress& mac, const common::CIpAddress& ip) {
    return CArpPacket{OP_REQUEST, mac, ip, common::CMacAddress(), ip};
}

void CArpPacket::Serialize(std::vector<std::uint8_t>& out) const {
    common::append_be(out, HTYPE_ETHERNET);
    common::append_be(out, PTYPE_IPV4);
    out.push_back(common::CMacAddress::SIZE);
    out.push_back(common::CIpAddress::SIZE);
    common::append_be(out, operation);
    out.insert(out.end(), senderMac.Data(), senderMac.Data() + common::CMacAddress::SIZE);
    out.insert(out.end(), senderIp.Data(), senderIp.Data() + common::CIpAddress::SIZE);
    out.insert(out.end(), targetMac.Data(), targetMac.Data() + common::CMacAddress::SIZE);
    out.insert(out.end(), targetIp.Data(), targetIp.Data() + common::CIpAddress::SIZE);
}

CArpPacket CArpPacket::Deserialize(CByteReader& in) {
    const std::uint16_t htype = in.U16("ARP hardware type");
    const std::uint16_t ptype = in.U16("ARP protocol type");
    const std::uint8_t hlen = in.U8("ARP hardware length");
    const std::uint8_t plen = in.U8("ARP protocol length");
    // Checked before any address is read: the reads below take fixed sizes, so other lengths would
    // shift every later field. The operation itself is not restricted, and Print shows an unknown
    // one as its number.
    if (htype != HTYPE_ETHERNET || ptype != PTYPE_IPV4 || hlen != common::CMacAddress::SIZE ||
        plen != common::CIpAddress::SIZE) {
        throw CFrameError(FrameErrorReason::BadArpFormat,
                          "htype " + std::to_string(htype) + " ptype " + std::to_string(ptype) + " hlen " +
                              std::to_string(hlen) + " plen " + std::to_string(plen));
    }
    CArpPacket arp;
    arp.operation = in.U16("ARP operation");
    arp.senderMac = in.Mac("ARP sender MAC");
    arp.senderIp = in.Ipv4("ARP sender IP");
    arp.targetMac = in.Mac("ARP target MAC");
    arp.targetIp = in.Ipv4("ARP target IP");
    return arp;
}

void CArpPacket::Print(std::ostream& os) const {
    os << "arp ";
    if (IsRequest()) {
        os << (IsGratuitous() ? "gratuitous request " : "request ");
    } else if (IsReply()) {
        os << "reply ";
    } else {
        os << "op " << operation << " ";
    }
    os << senderIp << " (" << senderMac << ") > " << targetIp << " (" << targetMac << ")";
}

}  // namespace zel::chassis
