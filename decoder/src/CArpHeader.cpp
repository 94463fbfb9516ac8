/*
 * Turns raw ARP header bytes into display texts, using the fixed offsets of the field table. Reads
 * are not bounds-checked by the formatting code, so callers ask Covers first or, for the summary,
 * supply the whole header. Multi-byte numbers are read high byte first.
 */
#include "CArpHeader.h"

#include <array>
#include <cstdio>

#include "ArpOperation.h"

namespace {

// The longest text, a MAC label and six byte pairs, takes well under this.
using TextBuffer = std::array<char, 256>;

}  // namespace

// Clamping to 0 keeps a negative length from becoming a huge unsigned one, which Covers would
// accept.
CArpHeader::CArpHeader(const unsigned char* data, int length)
    : m_data(data), m_length(length > 0 ? static_cast<std::size_t>(length) : 0)
{
}

bool CArpHeader::Covers(const ArpField& field) const
{
    // The field's end may equal the length: the MAC at offset 18 with size 6 needs 24 bytes, so 24
    // covers it and 23 does not.
    return m_data != nullptr && std::size_t{field.offset} + field.size <= m_length;
}

std::string CArpHeader::FieldText(const ArpField& field) const
{
    TextBuffer text{};
    const unsigned char* bytes = m_data + field.offset;
    switch (field.format) {
    case ArpFieldFormat::Hex16:
        // Bytes 08 00 show as "0800H".
        std::snprintf(text.data(), text.size(), "%s%04XH", field.label, unsigned{Read16(field.offset)});
        break;
    case ArpFieldFormat::Decimal8:
        std::snprintf(text.data(), text.size(), "%s%d", field.label, int{bytes[0]});
        break;
    case ArpFieldFormat::Operation: {
        const ArpOperation operation = ArpOperationOf(Read16(field.offset));
        // Shows the capped index, not the raw code: code 9 appears as (5).
        std::snprintf(text.data(), text.size(), "%s%s(%d)", field.label, operation.name, operation.index);
        break;
    }
    case ArpFieldFormat::Mac:
        std::snprintf(text.data(), text.size(), "%s%02X-%02X-%02X-%02X-%02X-%02X", field.label,
                      unsigned{bytes[0]}, unsigned{bytes[1]}, unsigned{bytes[2]}, unsigned{bytes[3]},
                      unsigned{bytes[4]}, unsigned{bytes[5]});
        break;
    case ArpFieldFormat::Ipv4:
        return field.label + Ipv4Text(field.offset);
    }
    return text.data();
}

std::string CArpHeader::Summary() const
{
    const ArpOperation operation = ArpOperationOf(Read16(kArpOperationField.offset));
    const std::optional<std::string> note = LengthNote();
    return std::string(operation.name) + " " + Ipv4Text(kArpSenderIpField.offset) + "-->"
           + Ipv4Text(kArpTargetIpField.offset) + (note ? " " + *note : "");
}

// A header of 5 bytes gives no note, since the second length byte at offset 5 is out of reach.
// Lengths 6/4 give none either; 8/4 does.
std::optional<std::string> CArpHeader::LengthNote() const
{
    if (!Covers(kArpHardwareSizeField) || !Covers(kArpProtocolSizeField)) {
        return std::nullopt;
    }
    const unsigned int hardware = m_data[kArpHardwareSizeField.offset];
    const unsigned int protocol = m_data[kArpProtocolSizeField.offset];
    if (hardware == kEthernetAddressLength && protocol == kIpv4AddressLength) {
        return std::nullopt;
    }
    TextBuffer text{};
    std::snprintf(text.data(), text.size(), "[Malformed: address lengths %u/%u, not Ethernet/IPv4 %u/%u]", hardware,
                  protocol, kEthernetAddressLength, kIpv4AddressLength);
    return text.data();
}

std::uint16_t CArpHeader::Read16(std::size_t offset) const
{
    // Bytes 08 06 give 0x0806. The shift happens in int, so no bits are lost before the cast.
    return static_cast<std::uint16_t>((m_data[offset] << 8) | m_data[offset + 1]);
}

std::string CArpHeader::Ipv4Text(std::size_t offset) const
{
    TextBuffer text{};
    const unsigned char* bytes = m_data + offset;
    std::snprintf(text.data(), text.size(), "%d.%d.%d.%d", int{bytes[0]}, int{bytes[1]}, int{bytes[2]},
                  int{bytes[3]});
    return text.data();
}
