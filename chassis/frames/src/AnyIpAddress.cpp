/*
 * Prints and steps addresses of either family, with one byte-array addition serving both the
 * 4-byte and the 16-byte width.
 */
#include "chassis/frames/AnyIpAddress.h"

#include <array>

namespace zel::chassis {
namespace {

template <std::size_t N>
std::array<std::uint8_t, N> AddTimes(std::array<std::uint8_t, N> value, const std::array<std::uint8_t, N>& step,
                                     std::uint32_t times) {
    // value += step * times, byte-wise from the least significant end.
    std::array<std::uint64_t, N> product{};
    for (std::size_t i = 0; i < N; ++i) {
        // 64 bits are needed because 255 times a large count overflows 32.
        product[i] = static_cast<std::uint64_t>(step[i]) * times;
    }
    std::uint64_t carry = 0;
    for (std::size_t i = N; i-- > 0;) {
        const std::uint64_t sum = value[i] + (product[i] & 0xFFu) + carry;
        value[i] = static_cast<std::uint8_t>(sum & 0xFFu);
        carry = (sum >> 8) + (product[i] >> 8);
    }
    return value;
}

}  // namespace

std::string ToString(const AnyIpAddress& address) {
    return std::visit([](const auto& ip) { return ip.ToString(); }, address);
}

AnyIpAddress Stepped(const AnyIpAddress& address, const AnyIpAddress& step, std::uint32_t times) {
    // A step of the other family leaves the address unchanged; past this check, std::get on step
    // cannot throw.
    if (address.index() != step.index()) {
        return address;
    }
    if (const auto* v4 = std::get_if<common::CIpAddress>(&address)) {
        return common::CIpAddress(AddTimes(v4->GetBytes(), std::get<common::CIpAddress>(step).GetBytes(), times));
    }
    return common::CIpv6Address(
        AddTimes(std::get<common::CIpv6Address>(address).GetBytes(), std::get<common::CIpv6Address>(step).GetBytes(), times));
}

}  // namespace zel::chassis
