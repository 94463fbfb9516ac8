// An Ethernet/IPv4 ARP packet (28 bytes): request, reply, and the gratuitous request that announces
// the sender's own address (sender and target IP equal).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "chassis/frames/CByteReader.h"
#include "common/CIpAddress.h"
#include "common/CMacAddress.h"

namespace zel::chassis {

struct CArpPacket {
    static constexpr std::uint16_t OP_REQUEST = 1;
    static constexpr std::uint16_t OP_REPLY = 2;
    static constexpr std::size_t SIZE = 28;

    std::uint16_t operation = OP_REQUEST;
    common::CMacAddress senderMac;
    common::CIpAddress senderIp;
    common::CMacAddress targetMac;
    common::CIpAddress targetIp;

    static CArpPacket Request(const common::CMacAddress& mac, const common::CIpAddress& ip,
                              const common::CIpAddress& target);
    static CArpPacket Reply(const common::CMacAddress& mac, const common::CIpAddress& ip,
                            const common::CMacAddress& toMac, const common::CIpAddress& toIp);
    static CArpPacket Gratuitous(const common::CMacAddress& mac, const common::CIpAddress& ip);

    bool IsRequest() const noexcept { return operation == OP_REQUEST; }
    bool IsReply() const noexcept { return operation == OP_REPLY; }
    bool IsGratuitous() const noexcept { return senderIp == targetIp; }

    void Serialize(std::vector<std::uint8_t>& out) const;
    // CFrameError(BadArpFormat) unless the packet is Ethernet/IPv4 with 6- and 4-byte addresses.
    static CArpPacket Deserialize(CByteReader& in);
    // "arp request 10.0.0.1 (00:..) > 10.0.0.254 (00:..)".
    void Print(std::ostream& os) const;

    friend bool operator==(const CArpPacket&, const CArpPacket&) = default;
};

}  // namespace zel::chassis
