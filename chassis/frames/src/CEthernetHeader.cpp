/*
 * Encodes, decodes and prints the Ethernet header with any stack of VLAN tags. Tags are kept
 * outermost first, the order they have on the wire, and VlanIds returns the ids in that order.
 */
#include "chassis/frames/CEthernetHeader.h"

#include <iomanip>
#include <ostream>

#include "common/ByteOrder.h"

namespace zel::chassis {

void CEthernetHeader::Serialize(std::vector<std::uint8_t>& out) const {
    out.insert(out.end(), destination.Data(), destination.Data() + common::CMacAddress::SIZE);
    out.insert(out.end(), source.Data(), source.Data() + common::CMacAddress::SIZE);
    for (const CVlanTag& tag : tags) {
        common::append_be(out, tag.tpid);
        common::append_be(out, tag.Tci());
    }
    common::append_be(out, etherType);
}

CEthernetHeader CEthernetHeader::Deserialize(CByteReader& in) {
    CEthernetHeader header;
    header.destination = in.Mac("Ethernet destination");
    header.source = in.Mac("Ethernet source");
    header.etherType = in.U16("EtherType");
    // A 16-bit value after the addresses is either a tag's TPID or the real EtherType, so
    // etherType holds each candidate in turn until one is not a TPID. Example: 8100 000A 0806
    // gives one tag with VLAN 10 and leaves etherType 0x0806.
    while (CVlanTag::IsTagTpid(header.etherType)) {
        const std::uint16_t tci = in.U16("VLAN TCI");
        header.tags.push_back(CVlanTag::FromTci(header.etherType, tci));
        header.etherType = in.U16("EtherType");
    }
    return header;
}

std::vector<std::uint16_t> CEthernetHeader::VlanIds() const {
    std::vector<std::uint16_t> ids;
    ids.reserve(tags.size());
    for (const CVlanTag& tag : tags) {
        ids.push_back(tag.vlanId);
    }
    return ids;
}

void CEthernetHeader::Print(std::ostream& os) const {
    os << "eth " << source << " > " << destination;
    for (const CVlanTag& tag : tags) {
        os << " [";
        tag.Print(os);
        os << "]";
    }
    // Hex base and fill character persist on a stream, so both are put back for whatever is
    // printed next.
    os << " type 0x" << std::hex << std::setw(4) << std::setfill('0') << etherType << std::dec
       << std::setfill(' ');
}

}  // namespace zel::chassis
