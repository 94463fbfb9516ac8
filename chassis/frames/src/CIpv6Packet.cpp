/*
 * Holds an IPv6 packet as its fixed header fields plus raw payload bytes, with helpers for ICMPv6.
 * Icmpv6 builds a packet and seals its checksum; Icmpv6ChecksumValid tests one. Deserialize does
 * not judge the checksum or restrict the next header, so that is left to callers such as
 * CNdValidator.
 */
#include "chassis/frames/CIpv6Packet.h"

#include <ostream>
#include <string>

#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CInternetChecksum.h"
#include "common/ByteOrder.h"

namespace zel::chassis {
namespace {
constexpr std::size_t CHECKSUM_OFFSET = 2;
}  // namespace

CIpv6Packet CIpv6Packet::Icmpv6(const common::CIpv6Address& source, const common::CIpv6Address& destination,
                                std::uint8_t hopLimit, std::vector<std::uint8_t> message) {
    CIpv6Packet packet;
    packet.hopLimit = hopLimit;
    packet.source = source;
    packet.destination = destination;
    // Taken before the move on the next line empties message.
    packet.payloadLength = static_cast<std::uint16_t>(message.size());
    packet.payload = std::move(message);
    // A message shorter than 4 bytes has no room for the checksum field and is carried as it is.
    if (packet.payload.size() >= CHECKSUM_OFFSET + 2) {
        // Zeroed first so that a value already in the message does not enter the sum.
        common::write_be(packet.payload.data() + CHECKSUM_OFFSET, std::uint16_t{0});
        CInternetChecksum checksum;
        checksum.AddIpv6PseudoHeader(source, destination, static_cast<std::uint32_t>(packet.payload.size()),
                                     NEXT_HEADER_ICMPV6);
        checksum.Add(packet.payload);
        common::write_be(packet.payload.data() + CHECKSUM_OFFSET, checksum.Finish());
    }
    return packet;
}

// Sums the payload with its stored checksum, which gives 0 when they agree. Source and destination
// are part of the sum, so changing either after Icmpv6 invalidates the packet; the hop limit is
// not.
bool CIpv6Packet::Icmpv6ChecksumValid() const noexcept {
    CInternetChecksum checksum;
    checksum.AddIpv6PseudoHeader(source, destination, static_cast<std::uint32_t>(payload.size()), nextHeader);
    checksum.Add(payload);
    return checksum.Finish() == 0;
}

// Returns int so that -1, for an empty payload, stays apart from the byte values 0 to 255.
int CIpv6Packet::Icmpv6Type() const noexcept { return payload.empty() ? -1 : payload.front(); }

void CIpv6Packet::Serialize(std::vector<std::uint8_t>& out) const {
    // Version in the top 4 bits, then 8 bits of traffic class and 20 of flow label: class 0xB8 and
    // label 0x12345 give 0x6B812345. The mask keeps an oversized label out of the class bits.
    const std::uint32_t versionClassFlow =
        (6u << 28) | (static_cast<std::uint32_t>(trafficClass) << 20) | (flowLabel & 0xFFFFFu);
    common::append_be(out, versionClassFlow);
    // The stored length is written, not payload.size(), so code that resizes payload must update
    // payloadLength as well.
    common::append_be(out, payloadLength);
    out.push_back(nextHeader);
    out.push_back(hopLimit);
    out.insert(out.end(), source.Data(), source.Data() + common::CIpv6Address::SIZE);
    out.insert(out.end(), destination.Data(), destination.Data() + common::CIpv6Address::SIZE);
    out.insert(out.end(), payload.begin(), payload.end());
}

CIpv6Packet CIpv6Packet::Deserialize(CByteReader& in) {
    const std::uint32_t versionClassFlow = in.U32("IPv6 version");
    if ((versionClassFlow >> 28) != 6) {
        throw CFrameError(FrameErrorReason::BadIpVersion, "version " + std::to_string(versionClassFlow >> 28));
    }
    CIpv6Packet packet;
    // The cast drops the version bits: 0x6B812345 >> 20 is 0x6B8, which leaves 0xB8.
    packet.trafficClass = static_cast<std::uint8_t>(versionClassFlow >> 20);
    packet.flowLabel = versionClassFlow & 0xFFFFFu;
    packet.payloadLength = in.U16("IPv6 payload length");
    packet.nextHeader = in.U8("IPv6 next header");
    packet.hopLimit = in.U8("IPv6 hop limit");
    packet.source = in.Ipv6("IPv6 source");
    packet.destination = in.Ipv6("IPv6 destination");
    // Tested ahead of the read so that a false length is reported as a mismatch, not as
    // truncation. Extra bytes, such as Ethernet padding, are allowed and stay unread.
    if (packet.payloadLength > in.Remaining()) {
        throw CFrameError(FrameErrorReason::PayloadLengthMismatch,
                          "IPv6 payload length " + std::to_string(packet.payloadLength) + " but " +
                              std::to_string(in.Remaining()) + " bytes follow");
    }
    const auto body = in.Bytes(packet.payloadLength, "IPv6 payload");
    packet.payload.assign(body.begin(), body.end());
    return packet;
}

void CIpv6Packet::Print(std::ostream& os) const {
    os << "ip6 " << source << " > " << destination << " hlim " << unsigned(hopLimit) << " len " << payloadLength
       << " nh " << unsigned(nextHeader);
}

}  // namespace zel::chassis
