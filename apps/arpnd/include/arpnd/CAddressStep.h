// Address arithmetic of blocks: the address of a block's n-th member, first + n * step, as a
// big-endian integer of the address's width; none when it runs past the top of the range, so that a
// block never wraps round to 0.0.0.x, :: or the broadcast MAC.
#pragma once

#include <chassis/frames/AnyIpAddress.h>
#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>

#include <cstdint>
#include <optional>

namespace zel::arpnd {

class CAddressStep {
public:
    // Address is common::CMacAddress, common::CIpAddress or common::CIpv6Address.
    template <typename Address>
    static std::optional<Address> Nth(const Address& first, const Address& step, std::uint32_t n);
    // first and step of one family.
    static std::optional<chassis::AnyIpAddress> Nth(const chassis::AnyIpAddress& first,
                                                    const chassis::AnyIpAddress& step, std::uint32_t n);
};

}  // namespace zel::arpnd
