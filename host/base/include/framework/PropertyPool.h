// Where property copies, their stores' lists and objects' removal records live: small blocks kept in
// free lists by size.
//
// An object's first write of a property copies it into a node of its own and lengthens the object's
// list of copies; from the general heap each is an allocation with its header and rounding, so the
// copies are carved from large chunks here instead, a freed block going back to the list of its size.
// Blocks larger than MAX_BLOCK come from the general heap. Single-threaded, as the whole host is.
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
    static constexpr std::size_t CHUNK = 64 * 1024;
    static std::size_t SizeClass(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / GRAIN; }
    void* Carve(std::size_t size);

    FreeBlock* m_free[MAX_BLOCK / GRAIN] = {};
    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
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
