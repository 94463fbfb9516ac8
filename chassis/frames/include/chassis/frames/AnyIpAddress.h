// An IPv4 or an IPv6 address: what a neighbour owns or an interface resolves.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "common/CIpAddress.h"
#include "common/CIpv6Address.h"

namespace zel::chassis {

using AnyIpAddress = std::variant<common::CIpAddress, common::CIpv6Address>;

inline bool IsIpv6(const AnyIpAddress& address) noexcept { return address.index() == 1; }
std::string ToString(const AnyIpAddress& address);
// address + times * step, as big-endian integers of the address width (wrapping).
AnyIpAddress Stepped(const AnyIpAddress& address, const AnyIpAddress& step, std::uint32_t times);

}  // namespace zel::chassis
