/*
 * A hash table of entries keyed by handle, in which a collision moves on to the next slot. Probe
 * walks from a handle's home slot to the handle or to the first empty slot, and lookup, insertion
 * and resizing build on it. An empty slot ends a walk, so Erase closes the gap it leaves instead
 * of just clearing the slot.
 */
#include <framework/HandleHash.h>

#include <algorithm>
#include <bit>
#include <utility>

namespace zel::framework {
namespace {

constexpr std::size_t kMinSlots = 16;
// A table fuller than one slot in this many keeps its slots when an entry leaves.
constexpr std::size_t kSparse = 64;
// 2^64 divided by the golden ratio: consecutive handles land far apart.
constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15ULL;

}  // namespace

std::size_t HandleHash::Home(StcHandle handle) const {
    // The top m_bits bits of the product are the slot: with 16 slots m_bits is 4 and the shift 60.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(handle) * kSpread) >> (64 - m_bits));
}

std::size_t HandleHash::Probe(StcHandle handle) const {
    // The walk ends because Insert keeps at least one slot in eight empty. The table must have
    // slots: SlotOf checks m_size first, and Insert resizes first.
    std::size_t slot = Home(handle);
    while (m_slots[slot].handle != NULL_STCHANDLE && m_slots[slot].handle != handle) slot = Next(slot);
    return slot;
}

std::optional<std::size_t> HandleHash::SlotOf(StcHandle handle) const {
    if (m_size == 0 || handle == NULL_STCHANDLE) return std::nullopt;
    const std::size_t slot = Probe(handle);
    if (m_slots[slot].handle != handle) return std::nullopt;
    return slot;
}

const HandleHash::Entry* HandleHash::Find(StcHandle handle) const {
    const auto slot = SlotOf(handle);
    return slot ? &m_slots[*slot] : nullptr;
}

bool HandleHash::Insert(const Entry& entry) {
    // 16 slots take 14 entries; the 15th doubles them to 32, as 15 * 8 = 120 is over 16 * 7 = 112.
    if ((m_size + 1) * 8 > m_slots.size() * 7) Resize(std::max(kMinSlots, m_slots.size() * 2));
    Entry& slot = m_slots[Probe(entry.handle)];
    // A handle already held keeps its old entry.
    if (slot.handle == entry.handle) return false;
    slot = entry;
    ++m_size;
    return true;
}

std::optional<HandleHash::Entry> HandleHash::Erase(StcHandle handle) {
    const auto found = SlotOf(handle);
    if (!found) return std::nullopt;
    std::size_t hole = *found;
    const Entry erased = m_slots[hole];
    for (std::size_t slot = Next(hole); m_slots[slot].handle != NULL_STCHANDLE; slot = Next(slot)) {
        // An entry whose probe starts between the hole and itself is still found where it is.
        const std::size_t home = Home(m_slots[slot].handle);
        // With the hole at 3 and the entry at 5, homes 4 and 5 stay and others move into the hole.
        // Past the end of the table, with the hole at 14 and the entry at 1, homes 15, 0 and 1
        // stay.
        const bool reachable = hole < slot ? hole < home && home <= slot : hole < home || home <= slot;
        if (reachable) continue;
        m_slots[hole] = m_slots[slot];
        hole = slot;
    }
    m_slots[hole] = Entry{};
    --m_size;
    // 1024 slots shrink to 64 once 15 entries are left, which leaves room to grow before the next
    // resize.
    if (m_slots.size() > kMinSlots && m_size * kSparse < m_slots.size())
        Resize(std::max(kMinSlots, std::bit_ceil(m_size * 4)));
    return erased;
}

// The count must be a power of two, and m_bits must be set before the first Probe, which hashes by
// it.
void HandleHash::Resize(std::size_t slots) {
    std::vector<Entry> old = std::exchange(m_slots, std::vector<Entry>(slots));
    m_bits = static_cast<unsigned>(std::countr_zero(slots));
    for (const Entry& entry : old)
        if (entry.handle != NULL_STCHANDLE) m_slots[Probe(entry.handle)] = entry;
}

}  // namespace zel::framework
