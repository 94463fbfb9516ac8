/*
 * Decodes an Ethernet frame into the names of its layers and a map of fields as text. Decode
 * starts a CLayerReader, which goes inward from Ethernet through VLAN tags to ARP, IPv4 or IPv6,
 * and from there to ICMP, each step handing on only the bytes after its own header. Enter records
 * a layer before its size is checked. When bytes are missing, "malformed" names that layer and
 * reading stops, with the fields read so far kept.
 */
#include "support/CDecodedFrame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <tuple>
#include <utility>

namespace zel::testsupport {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kEthernetSize = 14;
constexpr std::size_t kTagSize = 4;
constexpr std::size_t kArpFixedSize = 8;
constexpr std::size_t kIpv4MinimumSize = 20;
constexpr std::size_t kIpv6Size = 40;
constexpr std::size_t kEchoSize = 8;
constexpr std::size_t kNdFixedSize = 24;
constexpr std::uint8_t kIcmp = 1;
constexpr std::uint8_t kIcmpv6 = 58;

// Doesn't check bounds; the layer methods check the size with Enter or Require first. The bytes 08
// 06 give 0x0806.
std::uint16_t Be16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]); }

std::string Hex4(unsigned value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%04x", value);
    return text.data();
}

std::string Mac(Bytes b) {
    // 17 characters and the terminating zero.
    std::array<char, 18> text{};
    std::snprintf(text.data(), text.size(), "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text.data();
}

std::string Ipv4(Bytes b) {
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

// The longest run of two or more zero groups is written "::", the first of equal runs.
std::string Ipv6(Bytes b) {
    std::array<unsigned, 8> groups{};
    for (std::size_t i = 0; i < groups.size(); ++i) groups[i] = Be16(b, 2 * i);
    // A start of 8 means no run was found. The length starts at 1, so a single zero group is never
    // shortened.
    std::size_t runStart = groups.size();
    std::size_t runLength = 1;
    for (std::size_t i = 0; i < groups.size();) {
        std::size_t end = i;
        while (end < groups.size() && groups[end] == 0) ++end;
        // Strictly longer, so the first of equal runs stays.
        if (end - i > runLength) std::tie(runStart, runLength) = std::pair{i, end - i};
        // Goes past the run of zeros, or one group on when the group isn't zero, so the loop
        // always advances.
        i = std::max(end, i + 1);
    }
    std::string text;
    std::array<char, 8> group{};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i == runStart) {
            text += "::";
            // The loop's own increment adds the last step. For 2001:db8::2 the run starts at 2
            // with length 5: i becomes 6, then 7, and group 7 gets no colon because "::" already
            // ends in one.
            i += runLength - 1;
            continue;
        }
        if (i > 0 && i != runStart + runLength) text += ':';
        std::snprintf(group.data(), group.size(), "%x", groups[i]);
        text += group.data();
    }
    return text;
}

// An odd last byte counts as the high half of a word padded with zero: 01 02 03 gives 0x0102 +
// 0x0300 = 0x0402. The second argument lets a sum begin with the pseudo-header's.
std::uint64_t Sum(Bytes b, std::uint64_t sum = 0) {
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) sum += Be16(b, i);
    if (b.size() % 2 != 0) sum += std::uint64_t{b.back()} << 8;
    return sum;
}

// "1" when the ones'-complement sum over the covered bytes, checksum included, is all ones.
std::string ChecksumGood(std::uint64_t sum) {
    while (sum >> 16 != 0) sum = (sum & 0xffff) + (sum >> 16);
    // The carries are folded back in by now: 0x1fffe becomes 0xfffe + 1 = 0xffff, which is good.
    return sum == 0xffff ? "1" : "0";
}

std::string Bit(std::uint8_t byte, std::uint8_t mask) { return (byte & mask) != 0 ? "1" : "0"; }

class CLayerReader {
public:
    explicit CLayerReader(CDecodedFrame& frame) : m_frame(frame) {}

    void Ethernet(Bytes b) {
        if (!Enter("eth", b.size() >= kEthernetSize)) return;
        Set("eth.dst", Mac(b.subspan(0, 6)));
        Set("eth.src", Mac(b.subspan(6, 6)));
        std::size_t typeAt = 12;
        std::string vlanIds;
        for (std::uint16_t type = Be16(b, typeAt); type == 0x8100 || type == 0x88a8; type = Be16(b, typeAt)) {
            // Asks for the tag and the type after it, which the loop reads next: 18 bytes for the
            // first tag, 22 for the second.
            if (!Enter("vlan", b.size() >= typeAt + 2 + kTagSize)) return;
            // The low 12 bits are the VLAN ID; the priority bits above them are dropped. Tags 100
            // and 4095 give "100/4095", outermost first.
            vlanIds += (vlanIds.empty() ? "" : "/") + std::to_string(Be16(b, typeAt + 2) & 0x0fff);
            Set("vlan.id", vlanIds);
            typeAt += kTagSize;
        }
        EtherType(Be16(b, typeAt), b.subspan(typeAt + 2));
    }

private:
    // Another type adds no layer and isn't malformed; the frame just ends with the layers so far.
    // 0x8035 is reverse ARP, which has the same layout.
    void EtherType(std::uint16_t type, Bytes b) {
        if (type == 0x0806 || type == 0x8035) Arp(b);
        if (type == 0x0800) Ipv4Packet(b);
        if (type == 0x86dd) Ipv6Packet(b);
    }

    // Addresses are read only in the Ethernet/IPv4 layout; other lengths are given as read.
    void Arp(Bytes b) {
        if (!Enter("arp", b.size() >= kArpFixedSize)) return;
        Set("arp.hw_type", Hex4(Be16(b, 0)));
        Set("arp.proto_type", Hex4(Be16(b, 2)));
        Set("arp.hw_size", std::to_string(b[4]));
        Set("arp.proto_size", std::to_string(b[5]));
        Set("arp.opcode", std::to_string(Be16(b, 6)));
        // Ethernet and IPv4 need 8 + 2 * 6 + 2 * 4 = 28 bytes. Missing bytes are malformed, while
        // other address lengths only end the reading.
        if (!Require(b.size() >= kArpFixedSize + 2u * b[4] + 2u * b[5]) || b[4] != 6 || b[5] != 4) return;
        Set("arp.sender_mac", Mac(b.subspan(8, 6)));
        Set("arp.sender_ip", Ipv4(b.subspan(14, 4)));
        Set("arp.target_mac", Mac(b.subspan(18, 6)));
        Set("arp.target_ip", Ipv4(b.subspan(24, 4)));
    }

    void Ipv4Packet(Bytes b) {
        if (!Enter("ip", b.size() >= kIpv4MinimumSize)) return;
        // The low four bits count words of 4 bytes: 0x45 gives 20.
        const std::size_t headerSize = (b[0] & 0x0fu) * 4u;
        const std::size_t totalLength = Be16(b, 2);
        if (!Require(headerSize >= kIpv4MinimumSize && b.size() >= headerSize)) return;
        Set("ip.len", std::to_string(totalLength));
        Set("ip.proto", std::to_string(b[9]));
        Set("ip.checksum_good", ChecksumGood(Sum(b.first(headerSize))));
        Set("ip.src", Ipv4(b.subspan(12, 4)));
        Set("ip.dst", Ipv4(b.subspan(16, 4)));
        // Ethernet padding follows the packet; a fragment's payload is not read.
        const bool fragment = (Be16(b, 6) & 0x3fff) != 0;
        // Require comes first, so a total length beyond the data is malformed for fragments and
        // other protocols too. The mask above leaves out the don't-fragment bit 0x4000, so a
        // packet with only that bit set is read on.
        if (!Require(totalLength >= headerSize && b.size() >= totalLength) || fragment || b[9] != kIcmp) return;
        // Cut to the total length, because padding would spoil the checksum and icmp.data_len. A
        // length of 28 with a 20-byte header leaves 8 bytes and a data length of 0.
        Icmp(b.subspan(headerSize, totalLength - headerSize));
    }

    void Icmp(Bytes b) {
        if (!Enter("icmp", b.size() >= kEchoSize)) return;
        Set("icmp.type", std::to_string(b[0]));
        Set("icmp.checksum_good", ChecksumGood(Sum(b)));
        // Only echo replies (0) and requests (8) have an identifier and a sequence number here.
        if (b[0] != 0 && b[0] != 8) return;
        Set("icmp.id", std::to_string(Be16(b, 4)));
        Set("icmp.seq", std::to_string(Be16(b, 6)));
        Set("icmp.data_len", std::to_string(b.size() - kEchoSize));
    }

    void Ipv6Packet(Bytes b) {
        if (!Enter("ipv6", b.size() >= kIpv6Size)) return;
        const std::size_t payloadLength = Be16(b, 4);
        Set("ipv6.plen", std::to_string(payloadLength));
        Set("ipv6.next", std::to_string(b[6]));
        Set("ipv6.hlim", std::to_string(b[7]));
        Set("ipv6.src", Ipv6(b.subspan(8, 16)));
        Set("ipv6.dst", Ipv6(b.subspan(24, 16)));
        // Only ICMPv6 directly after the fixed header is read; an extension header ends the
        // reading without an error.
        if (!Require(b.size() >= kIpv6Size + payloadLength) || b[6] != kIcmpv6) return;
        // The pseudo-header: both addresses, the upper-layer length and the next header.
        const std::uint64_t pseudo = Sum(b.subspan(8, 32), (payloadLength >> 16) + (payloadLength & 0xffff) + kIcmpv6);
        Icmpv6(b.subspan(kIpv6Size, payloadLength), pseudo);
    }

    void Icmpv6(Bytes b, std::uint64_t pseudoHeaderSum) {
        // Type, code and checksum are enough here; Echo6 and Neighbour ask for the larger sizes
        // they need.
        if (!Enter("icmpv6", b.size() >= 4)) return;
        Set("icmpv6.type", std::to_string(b[0]));
        Set("icmpv6.checksum_good", ChecksumGood(Sum(b, pseudoHeaderSum)));
        if (b[0] == 128 || b[0] == 129) Echo6(b);
        if (b[0] == 135 || b[0] == 136) Neighbour(b);
    }

    void Echo6(Bytes b) {
        if (!Require(b.size() >= kEchoSize)) return;
        Set("icmpv6.id", Hex4(Be16(b, 4)));
        Set("icmpv6.seq", std::to_string(Be16(b, 6)));
    }

    void Neighbour(Bytes b) {
        if (!Require(b.size() >= kNdFixedSize)) return;
        Set("nd.target", Ipv6(b.subspan(8, 16)));
        // The flags belong to the advertisement (136), so a solicitation has no such fields at
        // all.
        if (b[0] == 136) {
            Set("nd.router", Bit(b[4], 0x80));
            Set("nd.solicited", Bit(b[4], 0x40));
            Set("nd.override", Bit(b[4], 0x20));
        }
        NdOptions(b.subspan(kNdFixedSize));
    }

    // Each option is a type, a length in units of 8 bytes (never 0), then its value.
    void NdOptions(Bytes b) {
        while (!b.empty()) {
            // The order guards the reads: b[1] is looked at only when two bytes exist. A length of
            // 0 must stop here, or the loop would never advance.
            if (!Require(b.size() >= 2 && b[1] != 0 && b.size() >= 8u * b[1])) return;
            // Types 1 and 2 are the source and target link-layer address. A length of 1 means 8
            // bytes, which leaves 6 for the MAC. Other options are skipped by their length.
            const bool linkLayerAddress = (b[0] == 1 || b[0] == 2) && b[1] == 1;
            if (linkLayerAddress) Set("nd.link_addr", Mac(b.subspan(2, 6)));
            b = b.subspan(8u * b[1]);
        }
    }

    bool Enter(const std::string& layer, bool complete) {
        // Added before the check, so that Require, which names the last layer, finds this one.
        m_frame.layers.push_back(layer);
        return Require(complete);
    }
    // An incomplete header marks the innermost layer entered.
    bool Require(bool complete) {
        if (!complete) Set("malformed", m_frame.layers.back());
        return complete;
    }
    // Replaces an earlier value, so vlan.id ends up with the full list of tags, and of several
    // link-layer options the last one counts.
    void Set(const std::string& name, std::string value) { m_frame.fields[name] = std::move(value); }

    CDecodedFrame& m_frame;
};

}  // namespace

CDecodedFrame CDecodedFrame::Decode(std::span<const std::uint8_t> bytes) {
    CDecodedFrame frame;
    CLayerReader(frame).Ethernet(bytes);
    return frame;
}

bool CDecodedFrame::Has(const std::string& layer) const {
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// A missing field and an empty one look the same here; a caller that must tell them apart looks in
// fields itself.
std::string CDecodedFrame::Field(const std::string& name) const {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

}  // namespace zel::testsupport
