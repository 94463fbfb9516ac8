// A map from object handles to values, kept as one vector sorted by handle: a look-up is a binary
// search and an entry costs its handle and its value, with no node of its own. The host hands out
// handles in ascending order, so entries made in that order are appended; erasing many at once is one
// pass (EraseAll), erasing one moves the entries after it. Look-ups mostly come in the entries' order
// (a walk of a port's interfaces, the IL's ascending handles) or repeat the last one: the entry found
// last and the one after it are tried before the binary search.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zel::arp {

template <typename Value>
class FlatHandleMap {
public:
    using Entry = std::pair<std::uint32_t, Value>;
    using value_type = Entry;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }

    iterator find(std::uint32_t handle) { return m_entries.begin() + static_cast<std::ptrdiff_t>(IndexOf(handle)); }
    const_iterator find(std::uint32_t handle) const {
        return m_entries.begin() + static_cast<std::ptrdiff_t>(IndexOf(handle));
    }
    std::size_t count(std::uint32_t handle) const { return find(handle) == end() ? 0 : 1; }

    // As std::map's: an entry already there is kept.
    std::pair<iterator, bool> emplace(std::uint32_t handle, Value value) {
        const auto at = LowerBound(m_entries, handle);
        if (at != m_entries.end() && at->first == handle) return {at, false};
        return {m_entries.emplace(at, handle, std::move(value)), true};
    }
    // The handle's value, made a default one when there is none.
    Value& operator[](std::uint32_t handle) {
        const auto found = find(handle);
        return found != end() ? found->second : emplace(handle, Value{}).first->second;
    }
    iterator erase(iterator at) { return m_entries.erase(at); }
    // Erases the entries of the handles given, in one pass; none given costs no pass.
    void EraseAll(std::vector<std::uint32_t> handles) {
        if (handles.empty()) return;
        std::sort(handles.begin(), handles.end());
        std::erase_if(m_entries, [&](const Entry& entry) {
            return std::binary_search(handles.begin(), handles.end(), entry.first);
        });
    }
    void clear() { m_entries.clear(); }
    void reserve(std::size_t entries) { m_entries.reserve(entries); }

private:
    // The entry's index, or size() when there is none.
    std::size_t IndexOf(std::uint32_t handle) const {
        for (const std::size_t near : {m_last, m_last + 1})
            if (near < m_entries.size() && m_entries[near].first == handle) return m_last = near;
        const auto found = LowerBound(m_entries, handle);
        if (found == m_entries.end() || found->first != handle) return m_entries.size();
        return m_last = static_cast<std::size_t>(found - m_entries.begin());
    }

    template <typename Entries>
    static auto LowerBound(Entries& entries, std::uint32_t handle) {
        return std::lower_bound(entries.begin(), entries.end(), handle,
                                [](const Entry& entry, std::uint32_t key) { return entry.first < key; });
    }

    std::vector<Entry> m_entries;
    // Where the last look-up found its entry: only a hint, checked against the handle at every use.
    mutable std::size_t m_last = 0;
};

}  // namespace zel::arp
