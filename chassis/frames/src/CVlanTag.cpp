/*
 * Packs a VLAN tag's priority, drop-eligible bit and id into the 16-bit TCI and unpacks them
 * again.
 */
#include "chassis/frames/CVlanTag.h"

#include <iomanip>
#include <ostream>

namespace zel::chassis {

bool CVlanTag::IsTagTpid(std::uint16_t etherType) noexcept {
    return etherType == TPID_8021Q || etherType == TPID_8021AD || etherType == TPID_QINQ_LEGACY;
}

std::uint16_t CVlanTag::Tci() const noexcept {
    // Three bits, one bit and twelve bits: priority 5, drop eligible and VLAN 100 give 0xA000 |
    // 0x1000 | 0x064 = 0xB064. The masks keep oversized values out of neighbouring fields.
    return static_cast<std::uint16_t>(((priority & 0x7u) << 13) | (dropEligible ? 0x1000u : 0u) | (vlanId & 0x0FFFu));
}

CVlanTag CVlanTag::FromTci(std::uint16_t tpid, std::uint16_t tci) noexcept {
    return CVlanTag{tpid, static_cast<std::uint8_t>(tci >> 13), (tci & 0x1000u) != 0,
                    static_cast<std::uint16_t>(tci & 0x0FFFu)};
}

void CVlanTag::Print(std::ostream& os) const {
    os << "vlan " << vlanId << " pri " << unsigned(priority) << (dropEligible ? " dei" : "") << " tpid 0x"
       << std::hex << std::setw(4) << std::setfill('0') << tpid << std::dec << std::setfill(' ');
}

}  // namespace zel::chassis
