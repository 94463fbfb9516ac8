// Where property copies, their stores' lists and objects' removal records live: small blocks kept in
// free lists by size.
//
// An object's first write of a property copies it into a node of its own and lengthens the object's
// list of copies; from the general heap each is an allocation with its header and rounding, so the
// copies are carved from large chunks here instead, a freed block going back to the list of its size.
// Blocks larger than MAX_BLOCK come from the general heap. Single-threaded, as the whole host is.
//
// A configuration deleted whole leaves its blocks in the lists in the order of deletion; handed out so,
// the next one built would be scattered over all the chunks, each object far from the one made before
// it. So after a teardown (more blocks listed than in use, half of them or more freed since the lists
// were last put in order), a chunk whose blocks are all free is carved again from its start, lowest
// chunk first, and the other chunks' blocks are handed out in address order: what is built next lies as
// on fresh chunks.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace zel::framework {

class PropertyPool {
public:
    static constexpr std::size_t GRAIN = 8;
    static constexpr std::size_t MAX_BLOCK = 256;

    // Never freed: properties of static archetypes outlive every other static.
    static PropertyPool& Instance();

    void* Allocate(std::size_t bytes);
    // bytes as given to Allocate.
    void Free(void* block, std::size_t bytes);

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chunk {
        std::unique_ptr<std::byte[]> bytes;
        // How far blocks were carved from it.
        std::size_t carved = 0;
    };
    static constexpr std::size_t CHUNK = 64 * 1024;
    static constexpr std::size_t SIZE_CLASSES = MAX_BLOCK / GRAIN;
    static std::size_t SizeClass(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / GRAIN; }
    void* Carve(std::size_t size);
    void StartChunk();
    bool ManyFreedUnordered() const;
    // The lists in address order, without the blocks of chunks found wholly free: those are carved again.
    void OrderFreeLists();
    // Indices into m_chunks in address order.
    std::vector<std::size_t> ChunksByAddress() const;
    // The rank in byAddress of the chunk holding block.
    std::size_t RankOf(const std::vector<std::size_t>& byAddress, const void* block) const;
    // Each chunk by rank whose carved bytes are all free, made spare (the lowest to be carved first).
    std::vector<bool> SpareWholeFreeChunks(const std::vector<std::size_t>& byAddress,
                                           const std::vector<std::size_t>& freeBytes);

    FreeBlock* m_free[SIZE_CLASSES] = {};
    std::vector<Chunk> m_chunks;
    // Chunks to carve again, the lowest last.
    std::vector<std::size_t> m_spare;
    std::size_t m_current = 0;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_inUse = 0;
    std::size_t m_listed = 0;
    std::size_t m_freedUnordered = 0;
};

// A standard allocator over the pool, for the stores' lists of properties.
template <typename T>
struct PropertyPoolAllocator {
    using value_type = T;
    static_assert(alignof(T) <= PropertyPool::GRAIN);

    PropertyPoolAllocator() = default;
    template <typename U>
    PropertyPoolAllocator(const PropertyPoolAllocator<U>&) {}

    T* allocate(std::size_t count) { return static_cast<T*>(PropertyPool::Instance().Allocate(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) { PropertyPool::Instance().Free(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const PropertyPoolAllocator<U>&) const {
        return true;
    }
};

}  // namespace zel::framework
