// Address arithmetic of blocks: the address of a block's n-th member, first + n * step, as a
// big-endian integer of the address's width, wrapping.
#pragma once

#include <chassis/frames/AnyIpAddress.h>
#include <common/CMacAddress.h>

#include <cstdint>
#include <variant>

namespace zel::arpnd {

class CAddressStep {
public:
    static common::CMacAddress Mac(const common::CMacAddress& first, const common::CMacAddress& step, std::uint32_t n);

    // Address is common::CIpAddress or common::CIpv6Address.
    template <typename Address>
    static Address Ip(const Address& first, const Address& step, std::uint32_t n) {
        return std::get<Address>(chassis::Stepped(first, step, n));
    }
};

}  // namespace zel::arpnd
