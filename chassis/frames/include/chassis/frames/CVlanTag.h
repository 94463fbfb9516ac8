// One 802.1Q (or 802.1ad outer) tag: the TPID that announces it and the TCI it carries.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>

namespace zel::chassis {

struct CVlanTag {
    static constexpr std::uint16_t TPID_8021Q = 0x8100;
    static constexpr std::uint16_t TPID_8021AD = 0x88A8;
    static constexpr std::uint16_t TPID_QINQ_LEGACY = 0x9100;

    std::uint16_t tpid = TPID_8021Q;
    std::uint8_t priority = 0;  // 3 bits
    bool dropEligible = false;
    std::uint16_t vlanId = 0;   // 12 bits

    static bool IsTagTpid(std::uint16_t etherType) noexcept;
    std::uint16_t Tci() const noexcept;
    static CVlanTag FromTci(std::uint16_t tpid, std::uint16_t tci) noexcept;

    // "vlan 100 pri 0 tpid 0x8100".
    void Print(std::ostream& os) const;

    friend bool operator==(const CVlanTag&, const CVlanTag&) = default;
    friend auto operator<=>(const CVlanTag&, const CVlanTag&) = default;
};

}  // namespace zel::chassis
