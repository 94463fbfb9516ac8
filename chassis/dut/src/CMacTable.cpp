/*
 * Remembers behind which port each (VLAN, MAC) pair was last seen. An entry carries its last-seen
 * time and the forget count its port had when learned, and both are judged against the present on
 * reading. Stale entries therefore stay in the map until a look-up meets them or a listing sweeps
 * them out.
 */
#include "chassis/dut/CMacTable.h"

#include <algorithm>
#include <utility>

namespace zel::chassis {
namespace {

// The VLAN above the MAC's 48 bits: numbers ordered as the (VLAN, MAC) pairs are.
std::uint64_t PackedKey(std::uint16_t vlanId, const common::CMacAddress& mac) {
    // VLAN 100 with 00:00:00:00:00:02 gives 0x0064000000000002.
    std::uint64_t key = vlanId;
    for (std::uint8_t byte : mac.GetBytes()) key = (key << 8) | byte;
    return key;
}

CMacTable::Entry Unpacked(std::uint64_t key, std::uint32_t port, std::uint64_t lastSeenMs) {
    common::CMacAddress::Bytes_t bytes{};
    // Bytes come off the low end, last one first; only after this loop is key down to the VLAN.
    for (std::size_t i = bytes.size(); i-- > 0; key >>= 8) bytes[i] = static_cast<std::uint8_t>(key & 0xFFu);
    return CMacTable::Entry{static_cast<std::uint16_t>(key), common::CMacAddress(bytes), port, lastSeenMs};
}

}  // namespace

void CMacTable::Learn(std::uint16_t vlanId, const common::CMacAddress& mac, std::uint32_t port, std::uint64_t nowMs) {
    if (mac.IsMulticast() || mac == common::CMacAddress()) {
        return;
    }
    // Overwriting moves a station to its new port and renews both its age and its forget count.
    m_entries[PackedKey(vlanId, mac)] = Learned{port, ForgetCount(port), nowMs};
}

std::optional<std::uint32_t> CMacTable::Lookup(std::uint16_t vlanId, const common::CMacAddress& mac,
                                               std::uint64_t nowMs) {
    const auto found = m_entries.find(PackedKey(vlanId, mac));
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    if (Gone(found->second, nowMs)) {
        m_entries.erase(found);
        return std::nullopt;
    }
    return found->second.port;
}

// Forgets without walking the entries: one learned at count 0 no longer matches once the count is
// 1.
void CMacTable::Forget(std::uint32_t port) { ++m_forgetCounts[port]; }

std::vector<CMacTable::Entry> CMacTable::Entries(std::uint64_t nowMs) {
    DropGone(nowMs);
    std::vector<std::pair<std::uint64_t, Learned>> sorted(m_entries.begin(), m_entries.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entry> entries;
    entries.reserve(sorted.size());
    for (const auto& [key, learned] : sorted) entries.push_back(Unpacked(key, learned.port, learned.lastSeenMs));
    return entries;
}

std::uint32_t CMacTable::ForgetCount(std::uint32_t port) const noexcept {
    const auto found = m_forgetCounts.find(port);
    return found == m_forgetCounts.end() ? 0 : found->second;
}

bool CMacTable::Gone(const Learned& learned, std::uint64_t nowMs) const noexcept {
    // The age limit is inclusive: seen at 1000 with an ageing time of 300, an entry is gone at
    // 1300.
    return nowMs >= learned.lastSeenMs + m_ageingMs || learned.forgotten != ForgetCount(learned.port);
}

void CMacTable::DropGone(std::uint64_t nowMs) {
    std::erase_if(m_entries, [this, nowMs](const auto& entry) { return Gone(entry.second, nowMs); });
}

}  // namespace zel::chassis
