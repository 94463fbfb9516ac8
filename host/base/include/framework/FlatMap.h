// A map of a few entries in one vector sorted by key: half the size of a std::map when empty, as most
// of an object's are, and no node per entry. The part of std::map's interface that the host uses;
// every insertion and erasure invalidates iterators and references.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace zel::framework {

template <typename Key, typename Value>
class FlatMap {
public:
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    // Room for entries in all, made at once where the caller knows how many are to come.
    void reserve(std::size_t entries) { m_entries.reserve(entries); }

    iterator find(const Key& key) { return Found(m_entries, key); }
    const_iterator find(const Key& key) const { return Found(m_entries, key); }
    Value& operator[](const Key& key) {
        const auto at = Position(m_entries, key);
        if (at != m_entries.end() && at->first == key) return at->second;
        // Room for one more only: a doubled vector would mostly stay empty.
        const auto index = at - m_entries.begin();
        m_entries.reserve(m_entries.size() + 1);
        return m_entries.insert(m_entries.begin() + index, value_type{key, Value{}})->second;
    }
    iterator erase(const_iterator at) { return m_entries.erase(at); }

private:
    template <typename Entries>
    static auto Position(Entries& entries, const Key& key) {
        return std::lower_bound(entries.begin(), entries.end(), key,
                                [](const value_type& entry, const Key& wanted) { return entry.first < wanted; });
    }
    template <typename Entries>
    static auto Found(Entries& entries, const Key& key) {
        const auto at = Position(entries, key);
        return at != entries.end() && at->first == key ? at : entries.end();
    }

    std::vector<value_type> m_entries;
};

}  // namespace zel::framework
