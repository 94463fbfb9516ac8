/*
 * Lays out both MACs, a 0x8100 tag for each VLAN id, the type and the payload, so the type sits at
 * 12 plus 4 per tag. Short frames are zero-padded to minimumLength; longer ones are never cut.
 */
#include "EthernetFrame.h"

namespace {

void Append16(std::vector<unsigned char>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<unsigned char>(value >> 8));
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
}

}  // namespace

std::vector<unsigned char> EthernetFrame::Bytes() const
{
    std::vector<unsigned char> bytes(destination.begin(), destination.end());
    bytes.insert(bytes.end(), source.begin(), source.end());
    for (std::uint16_t vlanId : vlanIds) {
        Append16(bytes, 0x8100);
        Append16(bytes, vlanId);
    }
    Append16(bytes, type);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    if (bytes.size() < minimumLength) {
        bytes.resize(minimumLength, 0);
    }
    return bytes;
}
