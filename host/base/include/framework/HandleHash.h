// The handle table's entries outside its dense run: one 16-byte slot per entry in one vector, at most
// seven eighths full, and no node per object. Once less than a sixty-fourth is full it shrinks at once
// to a quarter full: a table emptying one entry at a time is rehashed a few times, not at every halving.
//
// Open addressing with linear probing from a multiplicative hash of the handle, which spreads whatever
// handles come evenly over the slots; a removal moves the entries probed past it back, so no marker of
// it is left behind.
#pragma once

#include <framework/BaseTypes.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zel::framework {

class CScriptable;

// The place of an object's class among the registry's classes: two bytes a handle in the table's dense
// run where its class id would take four.
using ClassPlace = std::uint16_t;

class HandleHash {
public:
    struct Entry {
        // NULL_STCHANDLE in an empty slot.
        StcHandle handle = NULL_STCHANDLE;
        ClassPlace classPlace = 0;
        CScriptable* object = nullptr;
    };

    // Null when handle is not in the table.
    const Entry* Find(StcHandle handle) const;
    // entry.handle is not NULL_STCHANDLE. False, with the entry not added, when its handle is in the
    // table already: one probe either way.
    bool Insert(const Entry& entry);
    // The entry of handle, taken out of the table; nothing when handle is not in it.
    std::optional<Entry> Erase(StcHandle handle);

    std::size_t Size() const { return m_size; }
    // Every slot, the empty ones with NULL_STCHANDLE, in no particular order.
    const std::vector<Entry>& Slots() const { return m_slots; }

private:
    std::size_t Home(StcHandle handle) const;
    std::size_t Next(std::size_t slot) const { return (slot + 1) & (m_slots.size() - 1); }
    // The slot of handle, or the empty slot where it would go.
    std::size_t Probe(StcHandle handle) const;
    // The slot of handle; nothing when it is not in the table.
    std::optional<std::size_t> SlotOf(StcHandle handle) const;
    void Resize(std::size_t slots);

    std::vector<Entry> m_slots;
    std::size_t m_size = 0;
    // log2 of the slot count.
    unsigned m_bits = 0;
};

}  // namespace zel::framework
