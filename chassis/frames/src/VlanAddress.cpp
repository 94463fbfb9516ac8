/*
 * Hashes a VLAN stack with an IP address, for use as a key in hash containers. It runs FNV-1a over
 * the ids, the address kind and the address bytes.
 */
#include "chassis/frames/VlanAddress.h"

namespace zel::chassis {
namespace {

constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;

void Mix(std::uint64_t& hash, std::uint8_t byte) noexcept { hash = (hash ^ byte) * FNV_PRIME; }

}  // namespace

std::size_t VlanAddressHash::operator()(const VlanAddress& key) const noexcept {
    std::uint64_t hash = FNV_OFFSET;
    for (const std::uint16_t id : key.vlans) {
        Mix(hash, static_cast<std::uint8_t>(id >> 8));
        Mix(hash, static_cast<std::uint8_t>(id & 0xFFu));
    }
    // The variant index is mixed in so that the address family counts as well as its bytes.
    Mix(hash, static_cast<std::uint8_t>(key.address.index()));
    std::visit(
        [&hash](const auto& ip) {
            for (std::size_t i = 0; i < ip.Size(); ++i) Mix(hash, ip.Data()[i]);
        },
        key.address);
    return static_cast<std::size_t>(hash);
}

}  // namespace zel::chassis
