// Rv_arena: the memory of one decoded message's values. It hands out room in blocks taken from the heap
// and gives it all back at once when it goes, so that a decoded tree of many small values costs a few
// heap blocks, not one per value. Room is never given back piece by piece: what lives in an arena must
// be destroyed in place (Rv_slot does so for a node it holds through in_arena) and must not outlive it.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace wynrpc {

class Rv_arena {
public:
    Rv_arena() = default;
    Rv_arena(const Rv_arena&) = delete;
    Rv_arena& operator=(const Rv_arena&) = delete;

    // Room for size bytes at alignment (at most that of std::max_align_t).
    void* allocate(std::size_t size, std::size_t alignment);

    template <typename T, typename... Args>
    T* make(Args&&... args) {
        return ::new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

private:
    // Blocks grow from the first size to the largest, so that a small reply takes one small block and a
    // large notification few; room for more than half the next block gets a block of its own.
    static constexpr std::size_t FIRST_BLOCK_SIZE = 1024;
    static constexpr std::size_t LARGEST_BLOCK_SIZE = 64 * 1024;

    std::byte* take_block(std::size_t size);

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_blockSize = FIRST_BLOCK_SIZE;
};

}  // namespace wynrpc
