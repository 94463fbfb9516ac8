// Lists of handles keyed by a handle (a device's interfaces), kept as one vector of (key, handle)
// pairs sorted by key, each key's list in the order it was given: an entry costs 8 B, with no vector
// of its own per key. The keys are in a sorted vector of their own, so that a key whose list was
// emptied stays known. Keys made in ascending order are appended; a list replaced by one of the same
// length is written in place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zel::arp {

class FlatHandleLists {
public:
    using HandleVec = std::vector<std::uint32_t>;
    using Entry = std::pair<std::uint32_t, std::uint32_t>;
    using Range = std::span<const Entry>;

    bool contains(std::uint32_t key) const { return std::binary_search(m_keys.begin(), m_keys.end(), key); }
    // Every key's list, key after key.
    Range All() const { return m_entries; }
    Range ListOf(std::uint32_t key) const {
        const auto [first, last] = std::equal_range(m_entries.begin(), m_entries.end(), Entry{key, 0}, KeyLess);
        return {first, last};
    }
    HandleVec CopyOf(std::uint32_t key) const {
        HandleVec list;
        CopyInto(key, list);
        return list;
    }
    // Replaces list by the key's list, in the room list has.
    void CopyInto(std::uint32_t key, HandleVec& list) const {
        list.clear();
        for (const auto& [owner, handle] : ListOf(key)) list.push_back(handle);
    }
    // Records the key with its list, or replaces the list of a known key; a known key given its own
    // list again, as a changed device mostly is, is left as it is.
    void Assign(std::uint32_t key, const HandleVec& list) {
        auto [first, last] = std::equal_range(m_entries.begin(), m_entries.end(), Entry{key, 0}, KeyLess);
        if (first != last && Holds(Range(first, last), list)) return;
        if (const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key); at == m_keys.end() || *at != key)
            m_keys.insert(at, key);
        const auto start = first - m_entries.begin();
        const auto held = static_cast<std::size_t>(last - first);
        if (list.size() < held)
            m_entries.erase(first + static_cast<std::ptrdiff_t>(list.size()), last);
        else
            m_entries.insert(last, list.size() - held, Entry{key, 0});
        for (std::size_t i = 0; i < list.size(); ++i) m_entries[static_cast<std::size_t>(start) + i].second = list[i];
    }
    // Forgets the keys given and their lists, in one pass; none given costs no pass.
    void EraseAll(HandleVec keys) {
        if (keys.empty()) return;
        std::sort(keys.begin(), keys.end());
        const auto listed = [&](std::uint32_t key) { return std::binary_search(keys.begin(), keys.end(), key); };
        std::erase_if(m_keys, listed);
        std::erase_if(m_entries, [&](const Entry& entry) { return listed(entry.first); });
    }
    void clear() {
        m_keys.clear();
        m_entries.clear();
    }

private:
    static bool KeyLess(const Entry& left, const Entry& right) { return left.first < right.first; }
    static bool Holds(Range entries, const HandleVec& list) {
        return std::equal(entries.begin(), entries.end(), list.begin(), list.end(),
                          [](const Entry& entry, std::uint32_t handle) { return entry.second == handle; });
    }

    HandleVec m_keys;
    std::vector<Entry> m_entries;
};

}  // namespace zel::arp
