// The device under test's MAC address table: per VLAN, which port a source MAC was last seen on, aged
// out on the caller's clock (milliseconds passed in) like a real switch's. Multicast sources and the zero
// MAC, which no station has, are never learned. Not thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "chassis/dut/CNodePool.h"
#include "common/CMacAddress.h"

namespace zel::chassis {

class CMacTable {
public:
    static constexpr std::uint32_t DEFAULT_AGEING_MS = 300'000;

    struct Entry {
        std::uint16_t vlanId = 0;  // 0: untagged
        common::CMacAddress mac;
        std::uint32_t port = 0;
        std::uint64_t lastSeenMs = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit CMacTable(std::uint32_t ageingMs = DEFAULT_AGEING_MS) : m_ageingMs(ageingMs) {}

    // Records that mac was seen on port at nowMs (a station that moved takes its new port).
    void Learn(std::uint16_t vlanId, const common::CMacAddress& mac, std::uint32_t port, std::uint64_t nowMs);
    // The port that learned mac on that VLAN, unless the entry aged out by nowMs.
    std::optional<std::uint32_t> Lookup(std::uint16_t vlanId, const common::CMacAddress& mac, std::uint64_t nowMs);
    // Drops every entry of port (the port left the switch). The entries go when next seen, as aged ones
    // do, so that ports leaving one by one do not each walk the whole table.
    void Forget(std::uint32_t port);
    // The entries still alive at nowMs, by VLAN then MAC.
    std::vector<Entry> Entries(std::uint64_t nowMs);

    void SetAgeingMs(std::uint32_t ageingMs) noexcept { m_ageingMs = ageingMs; }
    std::uint32_t AgeingMs() const noexcept { return m_ageingMs; }

private:
    struct Learned {
        std::uint32_t port;
        std::uint32_t forgotten;  // the port's Forget count when it was learned
        std::uint64_t lastSeenMs;
    };

    std::uint32_t ForgetCount(std::uint32_t port) const noexcept;
    // Aged out by nowMs, or its port forgot it.
    bool Gone(const Learned& learned, std::uint64_t nowMs) const noexcept;
    void DropGone(std::uint64_t nowMs);

    std::uint32_t m_ageingMs;
    // By the VLAN and the MAC in one number (PackedKey), hashed: every frame's source is learned, and
    // only a listing needs them in order.
    std::unordered_map<std::uint64_t, Learned, std::hash<std::uint64_t>, std::equal_to<std::uint64_t>,
                       CPooledAllocator<std::pair<const std::uint64_t, Learned>>>
        m_entries;
    std::map<std::uint32_t, std::uint32_t> m_forgetCounts;
};

}  // namespace zel::chassis
