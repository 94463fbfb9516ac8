#include "chassis/dut/CMacTable.h"

#include <algorithm>

namespace zel::chassis {

void CMacTable::Learn(std::uint16_t vlanId, const common::CMacAddress& mac, std::uint32_t port, std::uint64_t nowMs) {
    if (mac.IsMulticast() || mac == common::CMacAddress()) {
        return;
    }
    m_entries[Key{vlanId, mac}] = Learned{port, nowMs};
}

std::optional<std::uint32_t> CMacTable::Lookup(std::uint16_t vlanId, const common::CMacAddress& mac,
                                               std::uint64_t nowMs) {
    const auto found = m_entries.find(Key{vlanId, mac});
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    if (Aged(found->second, nowMs)) {
        m_entries.erase(found);
        return std::nullopt;
    }
    return found->second.port;
}

void CMacTable::Forget(std::uint32_t port) {
    std::erase_if(m_entries, [port](const auto& entry) { return entry.second.port == port; });
}

std::vector<CMacTable::Entry> CMacTable::Entries(std::uint64_t nowMs) {
    AgeOut(nowMs);
    std::vector<Entry> entries;
    entries.reserve(m_entries.size());
    for (const auto& [key, learned] : m_entries) {
        entries.push_back(Entry{key.vlanId, key.mac, learned.port, learned.lastSeenMs});
    }
    return entries;
}

bool CMacTable::Aged(const Learned& learned, std::uint64_t nowMs) const noexcept {
    return nowMs >= learned.lastSeenMs + m_ageingMs;
}

void CMacTable::AgeOut(std::uint64_t nowMs) {
    std::erase_if(m_entries, [this, nowMs](const auto& entry) { return Aged(entry.second, nowMs); });
}

}  // namespace zel::chassis
