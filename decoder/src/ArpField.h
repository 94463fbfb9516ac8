// The fixed layout of an ARP header over Ethernet for IPv4, as the decoder shows it.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kArpHeaderLength = 28;
// The address lengths of the fixed layout: Ethernet MACs and IPv4 addresses.
inline constexpr unsigned int kEthernetAddressLength = 6;
inline constexpr unsigned int kIpv4AddressLength = 4;

enum class ArpFieldFormat { Hex16, Decimal8, Operation, Mac, Ipv4 };

struct ArpField {
    const char* label;  // GBK
    std::uint16_t offset;
    std::uint16_t size;
    ArpFieldFormat format;
};

inline constexpr char kArpRootText[] = "ARP";

// Labels in GBK; the ASCII parts are split off so that no hex escape swallows them.
inline constexpr std::array<ArpField, 9> kArpFields{{
    {"\xD3\xB2\xBC\xFE\xC0\xE0\xD0\xCD:", 0, 2, ArpFieldFormat::Hex16},
    {"\xD0\xAD\xD2\xE9\xC0\xE0\xD0\xCD:", 2, 2, ArpFieldFormat::Hex16},
    {"\xD3\xB2\xBC\xFE\xB5\xD8\xD6\xB7\xB3\xA4\xB6\xC8:", 4, 1, ArpFieldFormat::Decimal8},
    {"\xD0\xAD\xD2\xE9\xB5\xD8\xD6\xB7\xB3\xA4\xB6\xC8:", 5, 1, ArpFieldFormat::Decimal8},
    {"OPCode:", 6, 2, ArpFieldFormat::Operation},
    {"\xB7\xA2\xCB\xCD\xB6\xCB" "MAC" "\xB5\xD8\xD6\xB7:", 8, 6, ArpFieldFormat::Mac},
    {"\xB7\xA2\xCB\xCD\xB6\xCB" "IP" "\xB5\xD8\xD6\xB7:", 14, 4, ArpFieldFormat::Ipv4},
    {"\xC4\xBF\xB5\xC4" "MAC" "\xB5\xD8\xD6\xB7:", 18, 6, ArpFieldFormat::Mac},
    {"\xC4\xBF\xB5\xC4" "IP" "\xB5\xD8\xD6\xB7:", 24, 4, ArpFieldFormat::Ipv4},
}};

inline constexpr const ArpField& kArpHardwareSizeField = kArpFields[2];
inline constexpr const ArpField& kArpProtocolSizeField = kArpFields[3];
inline constexpr const ArpField& kArpOperationField = kArpFields[4];
inline constexpr const ArpField& kArpSenderIpField = kArpFields[6];
inline constexpr const ArpField& kArpTargetIpField = kArpFields[8];
