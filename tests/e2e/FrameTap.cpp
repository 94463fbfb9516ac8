/*
 * Turns each frame that reaches the tap into one line of text: the Ethernet header, the IP
 * addresses if its type announces IPv4 or IPv6, and the length.
 */
#include "e2e/FrameTap.h"

#include <chassis/frames/CByteReader.h>
#include <chassis/frames/CEthernetHeader.h>
#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>

#include <sstream>

namespace zel::e2e {

void FrameTap::Deliver(std::uint64_t nowMs, std::span<const std::uint8_t> frame) {
    chassis::CByteReader in(frame);
    const chassis::CEthernetHeader ethernet = chassis::CEthernetHeader::Deserialize(in);
    std::ostringstream text;
    ethernet.Print(text);
    const std::size_t ip = ethernet.GetSerializedSize();
    // IPv4 holds its source at header byte 12 and its destination at 16, so behind an untagged
    // 14-byte Ethernet header they sit at frame bytes 26 and 30.
    if (ethernet.etherType == chassis::CEthernetHeader::ETHERTYPE_IPV4)
        text << " ip " << common::CIpAddress::FromBytes(&frame[ip + 12]) << " > "
             << common::CIpAddress::FromBytes(&frame[ip + 16]);
    if (ethernet.etherType == chassis::CEthernetHeader::ETHERTYPE_IPV6)
        text << " ip6 " << common::CIpv6Address::FromBytes(&frame[ip + 8]) << " > "
             << common::CIpv6Address::FromBytes(&frame[ip + 24]);
    text << " len " << frame.size();
    // Text and time are appended together, so the same index in both vectors belongs to one frame.
    frames.push_back(text.str());
    arrivedMs.push_back(nowMs);
}

}  // namespace zel::e2e
