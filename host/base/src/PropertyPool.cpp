#include <framework/PropertyPool.h>

#include <sanitizer/asan_interface.h>

namespace zel::framework {

PropertyPool& PropertyPool::Instance() {
    static PropertyPool& pool = *new PropertyPool;
    return pool;
}

void* PropertyPool::Allocate(std::size_t bytes) {
    if (bytes > MAX_BLOCK) return ::operator new(bytes);
    const std::size_t sizeClass = SizeClass(bytes);
    FreeBlock* block = m_free[sizeClass];
    if (!block) return Carve((sizeClass + 1) * GRAIN);
    ASAN_UNPOISON_MEMORY_REGION(block, (sizeClass + 1) * GRAIN);
    m_free[sizeClass] = block->next;
    return block;
}

void PropertyPool::Free(void* block, std::size_t bytes) {
    if (!block) return;
    if (bytes > MAX_BLOCK) {
        ::operator delete(block);
        return;
    }
    const std::size_t sizeClass = SizeClass(bytes);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = m_free[sizeClass];
    m_free[sizeClass] = freed;
    // The sanitizer's build then catches a use after the free, until the block is handed out again.
    ASAN_POISON_MEMORY_REGION(block, (sizeClass + 1) * GRAIN);
}

void* PropertyPool::Carve(std::size_t size) {
    if (m_left < size) {
        m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(CHUNK));
        m_next = m_chunks.back().get();
        m_left = CHUNK;
        ASAN_POISON_MEMORY_REGION(m_next, CHUNK);
    }
    void* block = m_next;
    m_next += size;
    m_left -= size;
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    return block;
}

}  // namespace zel::framework
