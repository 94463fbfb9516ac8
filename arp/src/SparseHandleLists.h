// The jobs following each item of one kind (their notifiers), which most items leave empty or hold one
// in: the item keeps its first handle in a slot of its own (0 when none), and only the second and later
// ones go into these lists, keyed by the item. Following an item by one job costs its 4 B slot, so the
// learning record's entries stay small enough for two to a cache line.
// An item's record is erased only after Forget, so an item made again under its handle starts empty.
#pragma once

#include "FlatHandleMap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zel::arp {

class SparseHandleLists {
public:
    using HandleVec = std::vector<std::uint32_t>;

    // The handle is added to the item's list unless it is there already; handle 0 is never held.
    void AddOnce(std::uint32_t item, std::uint32_t& slot, std::uint32_t handle) {
        if (handle == 0 || slot == handle) return;
        if (slot == 0) {
            slot = handle;
            return;
        }
        HandleVec& others = m_others[item];
        if (std::find(others.begin(), others.end(), handle) == others.end()) others.push_back(handle);
    }
    // The handle leaves the item's list; the next one moves into the slot.
    void RemoveFirst(std::uint32_t item, std::uint32_t& slot, std::uint32_t handle) {
        const auto found = slot == 0 || m_others.empty() ? m_others.end() : m_others.find(item);
        if (found == m_others.end()) {
            if (slot == handle) slot = 0;
            return;
        }
        HandleVec& others = found->second;
        if (slot == handle) {
            slot = others.front();
            others.erase(others.begin());
        } else if (const auto at = std::find(others.begin(), others.end(), handle); at != others.end()) {
            others.erase(at);
        }
        if (others.empty()) m_others.erase(found);
    }
    // The item's handles go, before its slot is erased with its record.
    void Forget(std::uint32_t item, std::uint32_t& slot) {
        if (slot != 0 && !m_others.empty())
            if (const auto found = m_others.find(item); found != m_others.end()) m_others.erase(found);
        slot = 0;
    }
    // Visits the item's handles in the order they were added.
    template <typename Visit>
    void ForEach(std::uint32_t item, std::uint32_t slot, Visit visit) const {
        if (slot == 0) return;
        visit(slot);
        if (m_others.empty()) return;
        if (const auto found = m_others.find(item); found != m_others.end())
            for (std::uint32_t handle : found->second) visit(handle);
    }
    void clear() { m_others.clear(); }

private:
    FlatHandleMap<HandleVec> m_others;
};

}  // namespace zel::arp
