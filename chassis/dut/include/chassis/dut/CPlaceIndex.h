// Finds elements of a sequence the caller keeps by key, through their places in it: open addressing
// with linear probing, 4 B a slot and at most three quarters of the slots taken (as many slots as that
// needs, not the next power of two), where a node-based hash map takes a block of the heap and a bucket
// per element. The caller hashes and compares; elements are never taken out, and a place, once added,
// stays the element's.
#pragma once

#include <algorithm>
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
        for (std::size_t at = Home(hash);; at = Next(at)) {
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
        if (!Fits(m_count + 1)) {
            Relay(std::max(MIN_SLOTS, 2 * m_slots.size()), hashOf);
        }
        Put(hashOf(place), place);
        ++m_count;
    }

    // Makes room for that many elements in all, so that adding them lays out no slots again.
    template <typename HashOf>
    void Reserve(std::size_t count, const HashOf& hashOf) {
        if (!Fits(count)) {
            Relay(std::max(MIN_SLOTS, (4 * count + 2) / 3), hashOf);
        }
    }

private:
    static constexpr std::uint32_t EMPTY = 0;  // a taken slot holds its place + 1
    static constexpr std::size_t MIN_SLOTS = 16;

    bool Fits(std::size_t count) const noexcept { return 4 * count <= 3 * m_slots.size(); }
    // The hash's first slot: its top bits, mixed, scaled to the slots (fewer than 2^32).
    std::size_t Home(std::size_t hash) const noexcept {
        constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;
        const std::uint64_t top = (static_cast<std::uint64_t>(hash) * GOLDEN) >> 32;
        return static_cast<std::size_t>((top * m_slots.size()) >> 32);
    }
    std::size_t Next(std::size_t at) const noexcept { return at + 1 == m_slots.size() ? 0 : at + 1; }

    void Put(std::size_t hash, std::uint32_t place) {
        std::size_t at = Home(hash);
        while (m_slots[at] != EMPTY) {
            at = Next(at);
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

    std::vector<std::uint32_t> m_slots;
    std::size_t m_count = 0;
};

}  // namespace zel::chassis
