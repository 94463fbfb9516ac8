// An IPv4 or IPv6 address behind a VLAN stack (ids outermost first, none untagged): what a neighbour of
// the device under test owns and what a port resolves, keyed for hashed and ordered look-ups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chassis/frames/AnyIpAddress.h"

namespace zel::chassis {

struct VlanAddress {
    std::vector<std::uint16_t> vlans;
    AnyIpAddress address;
    friend bool operator==(const VlanAddress&, const VlanAddress&) = default;
    friend auto operator<=>(const VlanAddress&, const VlanAddress&) = default;
};

struct VlanAddressHash {
    std::size_t operator()(const VlanAddress& key) const noexcept;
};

}  // namespace zel::chassis
