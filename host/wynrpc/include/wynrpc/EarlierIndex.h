// The keys of a sequence by their hashes, to find a key equal to an earlier one as each is added
// (the library's own: the decoder's repeat checks and text arrays, the writer's names).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace wynrpc::detail {

// A hash of bytes eight at a time, cheaper than the library's for the short texts of a message's names;
// keys of equal hashes are told apart by their comparison.
inline std::size_t TextHash(std::string_view text) noexcept {
    constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = text.size() * MIX;
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * MIX;
        hash ^= hash >> 29;
    };
    const auto word = [&](std::size_t at) {
        std::uint64_t bytes;
        std::memcpy(&bytes, text.data() + at, sizeof bytes);
        return bytes;
    };
    if (text.size() >= 8) {
        for (std::size_t at = 0; at + 8 < text.size(); at += 8) mix(word(at));
        mix(word(text.size() - 8));
    } else {
        std::uint64_t bytes = 0;
        for (const char c : text) bytes = bytes << 8 | static_cast<std::uint8_t>(c);
        mix(bytes);
    }
    return static_cast<std::size_t>(hash ^ hash >> 32);
}

// A kept list's room given back once past bound entries: one large message does not pin it.
template <typename Vector>
void DropRoomPast(Vector& list, std::size_t bound) noexcept {
    if (list.capacity() > bound) Vector(list.get_allocator()).swap(list);
}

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

    // The first of the keys before next that sameAs(position) finds equal to the key at next; else NONE.
    template <typename SameAs>
    static std::uint32_t FindAmongEarlier(std::uint32_t next, SameAs sameAs) {
        for (std::uint32_t earlier = 0; earlier < next; ++earlier) {
            if (sameAs(earlier)) return earlier;
        }
        return NONE;
    }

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

    // As FindOrAdd, with the index made twice as big first (room for at least first keys) when it is
    // full, the next keys before next added again by their hashes, hashOf(position).
    template <typename SameAs, typename HashOf>
    std::uint32_t FindOrAddGrowing(std::size_t hash, std::uint32_t next, SameAs sameAs, HashOf hashOf,
                                   std::size_t first) {
        if (next + std::size_t{1} > Room()) {
            Reserve(std::max(first, 2 * static_cast<std::size_t>(next)));
            for (std::uint32_t earlier = 0; earlier < next; ++earlier)
                FindOrAdd(hashOf(earlier), earlier, [](std::uint32_t) { return false; });
        }
        return FindOrAdd(hash, next, sameAs);
    }

    // As FindOrAddGrowing, the first few keys found among the earlier ones one by one and not added: the
    // index, which must be empty until then, is made from them when the key after them comes. The key at
    // next's hash is asked for, hashOfNext(), only then.
    template <typename HashOfNext, typename SameAs, typename HashOf>
    std::uint32_t FindOrAddAfterFew(std::uint32_t few, std::uint32_t next, HashOfNext hashOfNext, SameAs sameAs,
                                    HashOf hashOf, std::size_t first) {
        if (next < few) return FindAmongEarlier(next, sameAs);
        return FindOrAddGrowing(hashOfNext(), next, sameAs, hashOf, first);
    }

    void DropRoomPast(std::size_t bound) noexcept { detail::DropRoomPast(m_slots, bound); }

private:
    static constexpr std::size_t MIN_SLOTS = 16;
    std::pmr::vector<std::uint32_t> m_slots;
};

}  // namespace wynrpc::detail
