// An allocator for node-based containers of one node per element: single nodes are carved from
// chunks of the pool and reused through a free list, so that one costs its size, where a block of the
// heap of its own adds a header and rounds up (a node of 56 B takes 64, one of 32 B takes 48). Anything
// else (a hash table's buckets, nodes of another size) comes from the heap. The pool is shared by every
// copy of the allocator and lives as long as the last of them; its chunks go back only then.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zel::chassis {

class CNodePool {
public:
    // A slot of size bytes; the pool serves one size, fixed by the first request, of an alignment of
    // at most a pointer's.
    void* Take(std::size_t size) {
        if (m_free) {
            return std::exchange(m_free, m_free->next);
        }
        if (m_chunks.empty() || m_used == m_chunkSlots) {
            Grow(size);
        }
        return m_chunks.back().get() + m_slotSize * m_used++;
    }
    void Give(void* slot) noexcept { m_free = new (slot) FreeSlot{m_free}; }
    // Whether a slot of size bytes comes from here.
    bool Serves(std::size_t size, std::size_t alignment) const noexcept {
        return alignment <= alignof(FreeSlot) && (m_size == 0 || size == m_size);
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static constexpr std::size_t FIRST_CHUNK_SLOTS = 16;
    static constexpr std::size_t MAX_CHUNK_SLOTS = 256;

    // Chunks double up to a limit, so that a small container stays small and the last chunk, in part
    // unused, wastes little of a large one.
    void Grow(std::size_t size) {
        // The counts change only once the chunk is held: running out of memory leaves the pool as it was.
        const std::size_t slotSize =
            (std::max(size, sizeof(FreeSlot)) + alignof(FreeSlot) - 1) & ~(alignof(FreeSlot) - 1);
        const std::size_t chunkSlots =
            m_chunks.empty() ? FIRST_CHUNK_SLOTS : std::min(2 * m_chunkSlots, MAX_CHUNK_SLOTS);
        m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(slotSize * chunkSlots));
        m_size = size;
        m_slotSize = slotSize;
        m_chunkSlots = chunkSlots;
        m_used = 0;
    }

    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
    FreeSlot* m_free = nullptr;
    std::size_t m_size = 0;  // of what it serves
    std::size_t m_slotSize = 0;
    std::size_t m_chunkSlots = 0;
    std::size_t m_used = 0;  // slots of the last chunk handed out
};

template <typename T>
class CPooledAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    CPooledAllocator() : m_pool(std::make_shared<CNodePool>()) {}
    // Declared, so that a move copies: an allocator moved from still serves the container it was in.
    CPooledAllocator(const CPooledAllocator&) noexcept = default;
    CPooledAllocator& operator=(const CPooledAllocator&) noexcept = default;
    template <typename U>
    CPooledAllocator(const CPooledAllocator<U>& other) noexcept : m_pool(other.m_pool) {}

    T* allocate(std::size_t n) {
        if (n == 1 && m_pool->Serves(sizeof(T), alignof(T))) {
            return static_cast<T*>(m_pool->Take(sizeof(T)));
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1 && m_pool->Serves(sizeof(T), alignof(T))) {
            m_pool->Give(p);
        } else {
            std::allocator<T>().deallocate(p, n);
        }
    }

    template <typename U>
    friend bool operator==(const CPooledAllocator& a, const CPooledAllocator<U>& b) noexcept {
        return a.m_pool == b.m_pool;
    }

private:
    template <typename U>
    friend class CPooledAllocator;
    std::shared_ptr<CNodePool> m_pool;
};

}  // namespace zel::chassis
