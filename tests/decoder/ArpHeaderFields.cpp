/*
 * Serialises the ARP fields in a fixed order into 28 bytes, with 16-bit values high byte first.
 * The two size fields are written as plain bytes and do not affect how many address bytes follow:
 * sizes 8 and 16 still give 6-byte MACs and 4-byte IPs.
 */
#include "ArpHeaderFields.h"

namespace {

void Append16(std::vector<unsigned char>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<unsigned char>(value >> 8));
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
}

template <std::size_t N>
void AppendAll(std::vector<unsigned char>& bytes, const std::array<std::uint8_t, N>& field)
{
    bytes.insert(bytes.end(), field.begin(), field.end());
}

}  // namespace

std::vector<unsigned char> ArpHeaderFields::Bytes() const
{
    std::vector<unsigned char> bytes;
    Append16(bytes, hardwareType);
    Append16(bytes, protocolType);
    bytes.push_back(hardwareSize);
    bytes.push_back(protocolSize);
    Append16(bytes, operation);
    AppendAll(bytes, senderMac);
    AppendAll(bytes, senderIp);
    AppendAll(bytes, targetMac);
    AppendAll(bytes, targetIp);
    return bytes;
}
