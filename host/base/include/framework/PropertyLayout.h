// Where each property of a class's defaults sits, found by id in a few steps.
//
// An open-addressed table of (id, slot) pairs, a power of two at least twice the ids in size, so that a
// look-up mostly reads one entry; built once from the ids, in the order of their slots.
#pragma once

#include <framework/BaseTypes.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zel::framework {

class PropertyLayout {
public:
    static constexpr std::uint32_t NONE = static_cast<std::uint32_t>(-1);

    // Slot i is ids[i]'s; the ids are distinct.
    void Build(std::span<const PropId> ids);
    std::size_t Count() const { return m_count; }
    // NONE when id has no slot.
    std::uint32_t SlotOf(PropId id) const {
        if (m_entries.empty()) return NONE;
        for (std::size_t at = Home(id);; at = (at + 1) & (m_entries.size() - 1)) {
            const Entry& entry = m_entries[at];
            if (entry.slot == NONE || entry.id == id) return entry.slot;
        }
    }

private:
    struct Entry {
        PropId id = 0;
        std::uint32_t slot = NONE;
    };
    std::size_t Home(PropId id) const { return static_cast<std::uint32_t>(id * 0x9E3779B1u) >> m_shift; }

    std::vector<Entry> m_entries;
    std::size_t m_count = 0;
    unsigned m_shift = 31;
};

}  // namespace zel::framework
