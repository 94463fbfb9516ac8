// Ethernet II header with any number of VLAN tags (outermost first) before the EtherType. No FCS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "chassis/frames/CByteReader.h"
#include "chassis/frames/CVlanTag.h"
#include "common/CMacAddress.h"

namespace zel::chassis {

struct CEthernetHeader {
    static constexpr std::uint16_t ETHERTYPE_IPV4 = 0x0800;
    static constexpr std::uint16_t ETHERTYPE_ARP = 0x0806;
    static constexpr std::uint16_t ETHERTYPE_IPV6 = 0x86DD;

    common::CMacAddress destination;
    common::CMacAddress source;
    std::vector<CVlanTag> tags;  // outermost first
    std::uint16_t etherType = ETHERTYPE_IPV4;

    std::size_t GetSerializedSize() const noexcept { return 14 + 4 * tags.size(); }
    void Serialize(std::vector<std::uint8_t>& out) const;
    static CEthernetHeader Deserialize(CByteReader& in);
    // The VLAN ids of the tags, outermost first.
    std::vector<std::uint16_t> VlanIds() const;
    // "eth 00:..:02 > ff:..:ff [vlan ...] type 0x0806".
    void Print(std::ostream& os) const;

    friend bool operator==(const CEthernetHeader&, const CEthernetHeader&) = default;
};

}  // namespace zel::chassis
