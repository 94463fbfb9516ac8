// Finds elements of a sequence the caller keeps by key, through their places in it: open addressing
// with linear probing, 4 B a slot and at most half the slots taken, where a node-based hash map takes a
// block of the heap and a bucket per element. The caller hashes and compares; elements are never taken
// out, and a place, once added, stays the element's.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zel::chassis {

class CPlaceIndex {
public:
    // The place of the element of that hash that isAt(place) says is the one; none when there is none.
    template <typename IsAt>
    std::optional<std::uint32_t> Find(std::size_t hash, const IsAt& isAt) const {
        if (m_slots.empty()) {
            return std::nullopt;
        }
        for (std::size_t at = hash & Mask();; at = (at + 1) & Mask()) {
            const std::uint32_t slot = m_slots[at];
            if (slot == EMPTY) {
                return std::nullopt;
            }
            if (isAt(slot - 1)) {
                return slot - 1;
            }
        }
    }

    // Adds the place of an element not yet in the index; hashOf(place) gives any indexed element's
    // hash, for the slots to be laid out again when they grow.
    template <typename HashOf>
    void Add(std::uint32_t place, const HashOf& hashOf) {
        if (2 * (m_count + 1) > m_slots.size()) {
            Relay(std::max(MIN_SLOTS, 2 * m_slots.size()), hashOf);
        }
        Put(hashOf(place), place);
        ++m_count;
    }

    // Makes room for that many elements in all, so that adding them lays out no slots again.
    template <typename HashOf>
    void Reserve(std::size_t count, const HashOf& hashOf) {
        if (2 * count > m_slots.size()) {
            Relay(std::max(MIN_SLOTS, std::bit_ceil(2 * count)), hashOf);
        }
    }

private:
    static constexpr std::uint32_t EMPTY = 0;  // a taken slot holds its place + 1
    static constexpr std::size_t MIN_SLOTS = 16;

    std::size_t Mask() const noexcept { return m_slots.size() - 1; }

    void Put(std::size_t hash, std::uint32_t place) {
        std::size_t at = hash & Mask();
        while (m_slots[at] != EMPTY) {
            at = (at + 1) & Mask();
        }
        m_slots[at] = place + 1;
    }

    template <typename HashOf>
    void Relay(std::size_t slots, const HashOf& hashOf) {
        std::vector<std::uint32_t> before(slots, EMPTY);
        before.swap(m_slots);
        for (const std::uint32_t slot : before) {
            if (slot != EMPTY) {
                Put(hashOf(slot - 1), slot - 1);
            }
        }
    }

    std::vector<std::uint32_t> m_slots;  // a power of two of them, or none
    std::size_t m_count = 0;
};

}  // namespace zel::chassis
