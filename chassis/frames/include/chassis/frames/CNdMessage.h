// An ICMPv6 Neighbor Solicitation (135) or Neighbor Advertisement (136) with its options (RFC 4861
// section 4.3/4.4). The checksum field is written as held; CIpv6Packet::Icmpv6 fills it in.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <vector>

#include "common/CIpv6Address.h"
#include "common/CMacAddress.h"

namespace zel::chassis {

struct CNdMessage {
    static constexpr std::uint8_t TYPE_NS = 135;
    static constexpr std::uint8_t TYPE_NA = 136;
    static constexpr std::uint8_t OPTION_SOURCE_LINK_LAYER = 1;
    static constexpr std::uint8_t OPTION_TARGET_LINK_LAYER = 2;
    static constexpr std::size_t MIN_SIZE = 24;

    struct Option {
        std::uint8_t type = 0;
        std::uint8_t lengthUnits = 0;      // in units of 8 bytes, as on the wire
        std::vector<std::uint8_t> value;   // lengthUnits * 8 - 2 bytes
        friend bool operator==(const Option&, const Option&) = default;
    };

    std::uint8_t type = TYPE_NS;
    std::uint8_t code = 0;
    std::uint16_t checksum = 0;
    bool router = false;
    bool solicited = false;
    bool override = false;
    common::CIpv6Address target;
    std::vector<Option> options;

    static CNdMessage Solicitation(const common::CIpv6Address& target, const common::CMacAddress& sourceMac);
    static CNdMessage Advertisement(const common::CIpv6Address& target, const common::CMacAddress& targetMac,
                                    bool solicited);
    static Option LinkLayerOption(std::uint8_t type, const common::CMacAddress& mac);

    // The MAC of the first source or target link-layer address option of that type.
    std::optional<common::CMacAddress> LinkLayerAddress(std::uint8_t optionType) const;

    // ff02::1:ffXX:XXXX for the low 24 bits of address.
    static common::CIpv6Address SolicitedNodeAddress(const common::CIpv6Address& address);
    // 33:33 and the low 32 bits of a multicast address.
    static common::CMacAddress MulticastMac(const common::CIpv6Address& group);

    void Serialize(std::vector<std::uint8_t>& out) const;
    // The whole of bytes is the message: CFrameError(Truncated) under 24 bytes, (BadNdOption) for an
    // option of length 0 or one that runs past the end, (UnsupportedProtocol) for another ICMPv6 type.
    static CNdMessage Deserialize(std::span<const std::uint8_t> bytes);
    // "nd ns target 2001:db8::1 sll 00:..", "nd na target ... flags RSO tll 00:..".
    void Print(std::ostream& os) const;

    friend bool operator==(const CNdMessage&, const CNdMessage&) = default;
};

}  // namespace zel::chassis
