/*
 * Computes first + n * step, taking a MAC, IPv4 or IPv6 address as one big-endian number. Each
 * overload ends in the same byte-wise addition, and a sum too large for the address's width gives
 * none instead of wrapping.
 */
#include "arpnd/CAddressStep.h"

#include <array>
#include <type_traits>
#include <variant>

namespace zel::arpnd {

namespace {

// value + n * step from the least significant byte; none when a carry is left over at the top.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> AddTimes(const std::array<std::uint8_t, N>& value,
                                                    const std::array<std::uint8_t, N>& step, std::uint32_t n) {
    std::array<std::uint8_t, N> sum{};
    std::uint64_t carry = 0;
    for (std::size_t i = N; i-- > 0;) {
        const std::uint64_t digit = value[i] + static_cast<std::uint64_t>(step[i]) * n + carry;
        sum[i] = static_cast<std::uint8_t>(digit & 0xFFu);
        carry = digit >> 8;
    }
    if (carry != 0) return std::nullopt;
    return sum;
}

}  // namespace

template <typename Address>
std::optional<Address> CAddressStep::Nth(const Address& first, const Address& step, std::uint32_t n) {
    const auto bytes = AddTimes(first.GetBytes(), step.GetBytes(), n);
    if (!bytes) return std::nullopt;
    return Address(*bytes);
}

// The template's body is in this source file, so each address type other files use needs an
// instantiation here to link.
template std::optional<common::CMacAddress> CAddressStep::Nth(const common::CMacAddress&, const common::CMacAddress&,
                                                              std::uint32_t);
template std::optional<common::CIpAddress> CAddressStep::Nth(const common::CIpAddress&, const common::CIpAddress&,
                                                             std::uint32_t);
template std::optional<common::CIpv6Address> CAddressStep::Nth(const common::CIpv6Address&,
                                                               const common::CIpv6Address&, std::uint32_t);

std::optional<chassis::AnyIpAddress> CAddressStep::Nth(const chassis::AnyIpAddress& first,
                                                       const chassis::AnyIpAddress& step, std::uint32_t n) {
    return std::visit(
        [&step, n](const auto& address) -> std::optional<chassis::AnyIpAddress> {
            using Address = std::decay_t<decltype(address)>;
            // The concrete address type selects the template, so this overload does not call
            // itself. A step of the other family makes std::get throw std::bad_variant_access.
            const auto nth = Nth(address, std::get<Address>(step), n);
            if (!nth) return std::nullopt;
            return *nth;
        },
        first);
}

}  // namespace zel::arpnd
