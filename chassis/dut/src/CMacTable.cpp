#include "chassis/dut/CMacTable.h"

#include <algorithm>

namespace zel::chassis {

void CMacTable::Learn(std::uint16_t vlanId, const common::CMacAddress& mac, std::uint32_t port, std::uint64_t nowMs) {
    if (mac.IsMulticast() || mac == common::CMacAddress()) {
        return;
    }
    m_entries[Key{vlanId, mac}] = Learned{port, ForgetCount(port), nowMs};
}

std::optional<std::uint32_t> CMacTable::Lookup(std::uint16_t vlanId, const common::CMacAddress& mac,
                                               std::uint64_t nowMs) {
    const auto found = m_entries.find(Key{vlanId, mac});
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    if (Gone(found->second, nowMs)) {
        m_entries.erase(found);
        return std::nullopt;
    }
    return found->second.port;
}

void CMacTable::Forget(std::uint32_t port) { ++m_forgetCounts[port]; }

std::vector<CMacTable::Entry> CMacTable::Entries(std::uint64_t nowMs) {
    DropGone(nowMs);
    std::vector<Entry> entries;
    entries.reserve(m_entries.size());
    for (const auto& [key, learned] : m_entries) {
        entries.push_back(Entry{key.vlanId, key.mac, learned.port, learned.lastSeenMs});
    }
    return entries;
}

std::uint32_t CMacTable::ForgetCount(std::uint32_t port) const noexcept {
    const auto found = m_forgetCounts.find(port);
    return found == m_forgetCounts.end() ? 0 : found->second;
}

bool CMacTable::Gone(const Learned& learned, std::uint64_t nowMs) const noexcept {
    return nowMs >= learned.lastSeenMs + m_ageingMs || learned.forgotten != ForgetCount(learned.port);
}

void CMacTable::DropGone(std::uint64_t nowMs) {
    std::erase_if(m_entries, [this, nowMs](const auto& entry) { return Gone(entry.second, nowMs); });
}

}  // namespace zel::chassis
