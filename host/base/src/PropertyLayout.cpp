/*
 * Builds an open-addressed hash table that maps each property id to its position in the given
 * list, with linear probing on collisions.
 */
#include <framework/PropertyLayout.h>

namespace zel::framework {

void PropertyLayout::Build(std::span<const PropId> ids) {
    // At least twice as many entries as ids keeps probes ending at a free entry: 5 ids give bits
    // 4, 16 entries and shift 28.
    unsigned bits = 1;
    while ((std::size_t{1} << bits) < 2 * ids.size()) ++bits;
    m_entries.assign(std::size_t{1} << bits, Entry{});
    m_shift = 32 - bits;
    m_count = ids.size();
    for (std::uint32_t slot = 0; slot < ids.size(); ++slot) {
        std::size_t at = Home(ids[slot]);
        while (m_entries[at].slot != NONE) at = (at + 1) & (m_entries.size() - 1);
        m_entries[at] = Entry{ids[slot], slot};
    }
}

}  // namespace zel::framework
