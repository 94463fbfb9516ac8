// The keys of a sequence by their hashes, to find a key equal to an earlier one as each is added
// (the library's own: the decoder's repeat checks and the writer's names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

namespace wynrpc::detail {

// Each key's position, 0, 1, 2 and on, by the hash of the key (open addressing, at most half full): a
// message's names and tables are checked against the earlier ones without a sort or a node each.
class EarlierIndex {
public:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    explicit EarlierIndex(std::pmr::memory_resource* memory) : m_slots(memory) {}

    // Room for count keys, none added yet.
    void Reserve(std::size_t count) {
        std::size_t size = MIN_SLOTS;
        while (size < 2 * count) size *= 2;
        m_slots.assign(size, NONE);
    }

    // How many keys fit before Reserve must be called again.
    std::size_t Room() const noexcept { return m_slots.size() / 2; }

    // The position of an earlier key that sameAs(position) finds equal to the one at next (of the given
    // hash); else NONE, and next is added. Positions are added in order, up to the count reserved.
    template <typename SameAs>
    std::uint32_t FindOrAdd(std::size_t hash, std::uint32_t next, SameAs sameAs) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == NONE) {
                m_slots[slot] = next;
                return NONE;
            }
            if (sameAs(m_slots[slot])) return m_slots[slot];
        }
    }

private:
    static constexpr std::size_t MIN_SLOTS = 16;
    std::pmr::vector<std::uint32_t> m_slots;
};

}  // namespace wynrpc::detail
