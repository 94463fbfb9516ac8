// The header classes a stream block's frame is made of, by the names frame text gives their types.
// Fields and their defaults are in PduClasses.cpp.
#pragma once

#include <framework/BaseTypes.h>

namespace zel::l2l3::pduclass {

constexpr framework::ClassId PLUGIN_ID = 0x17000000;
constexpr framework::ClassId ETHERNET_II = 0x17001000;  // "ethernet:EthernetII": dstMac, srcMac, etherType
constexpr framework::ClassId VLANS = 0x17002000;        // "vlans": the container of an Ethernet II header's tags
constexpr framework::ClassId VLAN = 0x17003000;         // "Vlan": id, type, pri, cfi
constexpr framework::ClassId IPV4 = 0x17004000;         // "ipv4:IPv4": destAddr, sourceAddr, gateway
constexpr framework::ClassId IPV6 = 0x17005000;         // "ipv6:IPv6": destAddr, sourceAddr, gateway
constexpr framework::ClassId WIMAX = 0x17006000;        // "wimax:wimax": no field
constexpr framework::ClassId CUSTOM = 0x17007000;       // "custom:Custom": pattern, the user's own bytes (hex)

}  // namespace zel::l2l3::pduclass
