/*
 * Walks the EtherType fields of a frame from the first one, stepping over VLAN tags until it meets
 * ARP, RARP, another type or the end of the captured bytes.
 */
#include "ArpLayerLocator.h"

#include <cstdint>

namespace {

constexpr std::size_t kFirstTypeOffset = 12;
constexpr std::size_t kTypeSize = 2;
constexpr std::size_t kVlanTagSize = 4;

constexpr std::uint16_t kArpType = 0x0806;
constexpr std::uint16_t kRarpType = 0x8035;

bool IsVlanTag(std::uint16_t type) { return type == 0x8100 || type == 0x88A8 || type == 0x9100; }

std::uint16_t ReadType(const unsigned char* frame, std::size_t offset)
{
    return static_cast<std::uint16_t>((frame[offset] << 8) | frame[offset + 1]);
}

}  // namespace

std::optional<std::size_t> FindArpTypeField(const unsigned char* frame, std::size_t length)
{
    // Both type bytes must lie within length. With one tag, offset 12 holds 0x8100 and offset 16
    // holds 0x0806, so 16 is returned.
    for (std::size_t offset = kFirstTypeOffset; offset + kTypeSize <= length; offset += kVlanTagSize) {
        const std::uint16_t type = ReadType(frame, offset);
        if (type == kArpType || type == kRarpType) {
            return offset;
        }
        if (!IsVlanTag(type)) {
            break;
        }
    }
    return std::nullopt;
}
