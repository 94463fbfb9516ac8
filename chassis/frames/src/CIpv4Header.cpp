/*
 * Writes an IPv4 header without options and can refresh the length and checksum of a packet that
 * already exists. Both paths end in WriteChecksum, after the other header fields are in place.
 */
#include "chassis/frames/CIpv4Header.h"

#include "chassis/frames/CInternetChecksum.h"
#include "common/ByteOrder.h"

namespace zel::chassis {
namespace {
constexpr std::size_t TOTAL_LENGTH_AT = 2;
constexpr std::size_t CHECKSUM_AT = 10;
constexpr std::uint16_t DONT_FRAGMENT = 0x4000;

void WriteChecksum(std::uint8_t* header) {
    // The field lies inside the summed range, so an old value must be cleared first.
    common::write_be(header + CHECKSUM_AT, std::uint16_t{0});
    const std::uint16_t checksum = CInternetChecksum::Of(std::span<const std::uint8_t>(header, CIpv4Header::SIZE));
    common::write_be(header + CHECKSUM_AT, checksum);
}

}  // namespace

void CIpv4Header::Serialize(std::vector<std::uint8_t>& out, std::size_t payloadSize) const {
    // An index, not a pointer, because the appends below may reallocate out.
    const std::size_t at = out.size();
    // Version 4 and a header of 5 words, 5 * 4 = 20 bytes.
    out.push_back(0x45);
    out.push_back(tos);
    common::append_be(out, static_cast<std::uint16_t>(SIZE + payloadSize));
    common::append_be(out, identification);
    common::append_be(out, DONT_FRAGMENT);
    out.push_back(ttl);
    out.push_back(protocol);
    common::append_be(out, std::uint16_t{0});
    out.insert(out.end(), source.Data(), source.Data() + common::CIpAddress::SIZE);
    out.insert(out.end(), destination.Data(), destination.Data() + common::CIpAddress::SIZE);
    WriteChecksum(out.data() + at);
}

// The span must start at the IPv4 header and hold at least SIZE bytes. Its size becomes the total
// length, written first because the checksum covers it.
void CIpv4Header::Reseal(std::span<std::uint8_t> packet) {
    common::write_be(packet.data() + TOTAL_LENGTH_AT, static_cast<std::uint16_t>(packet.size()));
    WriteChecksum(packet.data());
}

}  // namespace zel::chassis
