#include "arpnd/CAddressStep.h"

#include <array>

namespace zel::arpnd {

common::CMacAddress CAddressStep::Mac(const common::CMacAddress& first, const common::CMacAddress& step,
                                      std::uint32_t n) {
    const auto& a = first.GetBytes();
    const auto& b = step.GetBytes();
    std::array<std::uint8_t, common::CMacAddress::SIZE> sum{};
    std::uint64_t carry = 0;
    for (std::size_t i = sum.size(); i-- > 0;) {
        const std::uint64_t digit = a[i] + static_cast<std::uint64_t>(b[i]) * n + carry;
        sum[i] = static_cast<std::uint8_t>(digit & 0xFF);
        carry = digit >> 8;
    }
    return common::CMacAddress(sum);
}

}  // namespace zel::arpnd
