// The items a job still waits for: (IL key, data-model handle) pairs in one vector sorted by key, set
// once as the job starts waiting. An item that leaves is marked, not erased, so that the items leaving
// one by one cost no more in all than setting them did; a look-up is a binary search that sees only the
// items still pending. The vector goes when the last item leaves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zel::arp {

class PendingItems {
public:
    using HandleVec = std::vector<std::uint32_t>;
    struct Item {
        std::uint32_t key;
        std::uint32_t handle;
        bool pending;
    };
    using iterator = std::vector<Item>::iterator;

    // The index-parallel lists become the pending items; of a key given twice the first stays.
    void Assign(const HandleVec& keys, const HandleVec& handles) {
        m_items.clear();
        const std::size_t count = std::min(keys.size(), handles.size());
        m_items.reserve(count);
        for (std::size_t i = 0; i < count; ++i) m_items.push_back({keys[i], handles[i], true});
        // The IL gives its handles in ascending order: most lists come sorted.
        if (!std::is_sorted(m_items.begin(), m_items.end(), KeyLess))
            std::stable_sort(m_items.begin(), m_items.end(), KeyLess);
        m_items.erase(std::unique(m_items.begin(), m_items.end(),
                                  [](const Item& a, const Item& b) { return a.key == b.key; }),
                      m_items.end());
        m_pending = m_items.size();
        m_next = 0;
    }

    iterator end() { return m_items.end(); }
    bool empty() const { return m_pending == 0; }
    std::size_t size() const { return m_pending; }

    // The pending item of the key; end() when there is none.
    iterator find(std::uint32_t key) {
        auto found = m_items.begin() + static_cast<std::ptrdiff_t>(m_next);
        if (m_next >= m_items.size() || found->key != key)
            found = std::lower_bound(m_items.begin(), m_items.end(), Item{key, 0, false}, KeyLess);
        if (found == m_items.end() || found->key != key || !found->pending) return m_items.end();
        m_next = static_cast<std::size_t>(found - m_items.begin()) + 1;
        return found;
    }
    // entry is a pending item found by find; the iterators found before stay valid until the last leaves.
    void erase(iterator entry) {
        entry->pending = false;
        if (--m_pending == 0) m_items.clear();
    }

    // The keys of the pending items, in ascending order.
    HandleVec Keys() const {
        HandleVec keys;
        keys.reserve(m_pending);
        for (const Item& item : m_items)
            if (item.pending) keys.push_back(item.key);
        return keys;
    }
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const Item& item : m_items)
            if (item.pending) visit(item.key, item.handle);
    }

private:
    static bool KeyLess(const Item& a, const Item& b) { return a.key < b.key; }

    std::vector<Item> m_items;
    std::size_t m_pending = 0;
    // The item after the one found last: only a hint, checked against the key at every use.
    std::size_t m_next = 0;
};

}  // namespace zel::arp
