// Rv_arena: the memory of one decoded message's values, or of a built message's groups. It hands out room
// in blocks taken from the heap and gives it all back at once when it goes, so that a decoded tree of many
// small values costs a few heap blocks, not one per value. Room is never given back piece by piece: what
// lives in an arena must be destroyed in place (Rv_slot does so for a node it holds through in_arena) and
// must not outlive it.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace wynrpc {

class Rv_arena {
public:
    Rv_arena() = default;
    Rv_arena(const Rv_arena&) = delete;
    Rv_arena& operator=(const Rv_arena&) = delete;
    ~Rv_arena();

    // Room for size bytes at alignment, a power of two (at most that of std::max_align_t).
    void* allocate(std::size_t size, std::size_t alignment);

    template <typename T, typename... Args>
    T* make(Args&&... args) {
        return ::new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

private:
    // The first block is the arena's own, so that a small reply takes nothing more from the heap than the
    // arena itself, which this size keeps among the heap's small blocks that are handed back cheaply.
    // Blocks taken then grow to the largest, so that a large notification takes few; room for more than
    // half the next block gets a block of its own.
    static constexpr std::size_t FIRST_BLOCK_SIZE = 960;
    static constexpr std::size_t LARGEST_BLOCK_SIZE = 64 * 1024;

    // A block taken from the heap, its room following it, linked to the one taken before it.
    struct alignas(std::max_align_t) Block {
        Block* previous;
    };

    std::byte* take_block(std::size_t size);

    Block* m_taken = nullptr;
    std::byte* m_next = m_first;
    std::size_t m_left = FIRST_BLOCK_SIZE;
    std::size_t m_blockSize = 2 * FIRST_BLOCK_SIZE;
    alignas(std::max_align_t) std::byte m_first[FIRST_BLOCK_SIZE];
};

}  // namespace wynrpc
