// A read-only view of the ARP header bytes that the viewer handed over, of which only the first
// `length` are readable. Turns fields into the decoder's GBK texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ArpField.h"

class CArpHeader {
public:
    // A negative length counts as none.
    CArpHeader(const unsigned char* data, int length);

    bool Covers(const ArpField& field) const;
    // Expects Covers(field).
    std::string FieldText(const ArpField& field) const;
    // The packet-list line: operation, sender and target IPv4 address, and the length note when there is
    // one. Expects the whole header.
    std::string Summary() const;
    // Set when the header holds both address lengths and they are not Ethernet/IPv4's: the fields are
    // still read in the fixed layout, so what they show is not what the sender meant.
    std::optional<std::string> LengthNote() const;

private:
    std::uint16_t Read16(std::size_t offset) const;
    std::string Ipv4Text(std::size_t offset) const;

    const unsigned char* m_data;
    std::size_t m_length;
};
