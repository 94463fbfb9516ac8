// Rv_arena: the memory of one decoded message's values, or of a built message's groups. It hands out room
// in blocks taken from the heap and gives it all back at once when it goes, so that a decoded tree of many
// small values costs a few heap blocks, not one per value. Room is never given back piece by piece: what
// lives in an arena must be destroyed in place (Rv_slot does so for a node it holds through in_arena) and
// must not outlive it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>

namespace wynrpc {

class Rv_arena {
public:
    // The size of a heap block that holds an arena and its first room: among the heap's small blocks,
    // which are handed back cheaply, so that a small reply takes nothing more from the heap than it.
    static constexpr std::size_t SMALL_BLOCK_SIZE = 1008;

    // Without room: the first value takes a block.
    Rv_arena() = default;
    // With room, which must outlive it, as its first.
    explicit Rv_arena(std::span<std::byte> room) noexcept : m_next(room.data()), m_left(room.size()) {}
    // An arena at the start of block, of size bytes (at least the arena's, aligned for it), with the rest
    // of the block as its first room.
    static Rv_arena* place(std::byte* block, std::size_t size) {
        return ::new (block) Rv_arena(std::span<std::byte>(block + sizeof(Rv_arena), size - sizeof(Rv_arena)));
    }
    Rv_arena(const Rv_arena&) = delete;
    Rv_arena& operator=(const Rv_arena&) = delete;
    ~Rv_arena();

    // Room for size bytes at alignment, a power of two (at most that of std::max_align_t). In line, as
    // most values fit in the room left: the padding is the low bits of the room's address' complement.
    void* allocate(std::size_t size, std::size_t alignment) {
        assert(alignment != 0 && (alignment & (alignment - 1)) == 0);
        const std::size_t padding = (0 - reinterpret_cast<std::uintptr_t>(m_next)) & (alignment - 1);
        if (padding + size > m_left) return allocate_in_block(size);
        std::byte* room = m_next + padding;
        m_next = room + size;
        m_left -= padding + size;
        return room;
    }

    template <typename T, typename... Args>
    T* make(Args&&... args) {
        return ::new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

    // Blocks taken grow from twice a small block to the largest, so that a large notification takes few;
    // room for more than half the next block gets a block of its own.
    static constexpr std::size_t LARGEST_BLOCK_SIZE = 64 * 1024;

private:
    // A block taken from the heap, its room following it, linked to the one taken before it.
    struct alignas(std::max_align_t) Block {
        Block* previous;
    };

    // Room for size bytes in a block taken for it, or at the start of the next block, whose room is
    // the arena's from then on.
    void* allocate_in_block(std::size_t size);
    std::byte* take_block(std::size_t size);

    Block* m_taken = nullptr;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_blockSize = 2 * SMALL_BLOCK_SIZE;
};

}  // namespace wynrpc
