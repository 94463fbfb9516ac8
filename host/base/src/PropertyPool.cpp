/*
 * Hands out small blocks from per-size free lists, carving new ones from large chunks when a list
 * is empty; larger requests go to the global heap. When many blocks lie free, Allocate first sorts
 * the lists by address and takes chunks with no block in use out of them, so that StartChunk can
 * carve those again for any size. Chunks are kept for reuse and not returned to the heap.
 */
#include <framework/PropertyPool.h>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <functional>
#include <numeric>

namespace zel::framework {
namespace {

// Shorter lists are not worth putting in order.
constexpr std::size_t kOrderFromListed = 16 * 1024;

}  // namespace

PropertyPool& PropertyPool::Instance() {
    // The pool is never destroyed, so blocks can still be freed while other statics are being torn
    // down.
    static PropertyPool& pool = *new PropertyPool;
    return pool;
}

void* PropertyPool::Allocate(std::size_t bytes) {
    if (bytes > MAX_BLOCK) return ::operator new(bytes);
    const std::size_t sizeClass = SizeClass(bytes);
    // Ordering may empty this very list by sparing its chunks, so the head is read only
    // afterwards.
    if (m_free[sizeClass] && ManyFreedUnordered()) OrderFreeLists();
    FreeBlock* block = m_free[sizeClass];
    if (!block) {
        void* carved = Carve((sizeClass + 1) * GRAIN);
        ++m_inUse;
        return carved;
    }
    // The link lies inside the poisoned block, so the block is opened before `next` is read.
    ASAN_UNPOISON_MEMORY_REGION(block, (sizeClass + 1) * GRAIN);
    m_free[sizeClass] = block->next;
    --m_listed;
    ++m_inUse;
    return block;
}

// `bytes` must be the size given to Allocate: it alone decides between heap and pool, and which
// list takes the block.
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
    --m_inUse;
    ++m_listed;
    ++m_freedUnordered;
    // The sanitizer's build then catches a use after the free, until the block is handed out again.
    ASAN_POISON_MEMORY_REGION(block, (sizeClass + 1) * GRAIN);
}

bool PropertyPool::ManyFreedUnordered() const {
    // The last test spreads the cost of sorting over many frees: with 20000 listed and 15000 in
    // use, ordering waits until 10000 blocks were freed since the last one.
    return m_listed >= kOrderFromListed && m_listed > m_inUse && m_freedUnordered * 2 >= m_listed;
}

std::vector<std::size_t> PropertyPool::ChunksByAddress() const {
    std::vector<std::size_t> order(m_chunks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        // std::less gives a total order even for pointers into separate arrays, where a plain `<`
        // does not promise one.
        return std::less<>()(m_chunks[a].bytes.get(), m_chunks[b].bytes.get());
    });
    return order;
}

// The block must come from one of the chunks. With chunks starting at 1000 and 5000, a block at
// 5200 has no chunk above it, so the search ends at 2 and the rank is 1.
std::size_t PropertyPool::RankOf(const std::vector<std::size_t>& byAddress, const void* block) const {
    const auto above =
        std::upper_bound(byAddress.begin(), byAddress.end(), block, [this](const void* b, std::size_t c) {
            return std::less<const void*>()(b, m_chunks[c].bytes.get());
        });
    return static_cast<std::size_t>(above - byAddress.begin()) - 1;
}

void PropertyPool::OrderFreeLists() {
    const std::vector<std::size_t> byAddress = ChunksByAddress();
    std::vector<std::vector<FreeBlock*>> lists(SIZE_CLASSES);
    std::vector<std::size_t> freeBytes(byAddress.size());
    for (std::size_t sizeClass = 0; sizeClass < SIZE_CLASSES; ++sizeClass) {
        for (FreeBlock* block = m_free[sizeClass]; block; block = block->next) {
            ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
            lists[sizeClass].push_back(block);
            // Summed across all size classes, since one chunk can hold blocks of several sizes.
            freeBytes[RankOf(byAddress, block)] += (sizeClass + 1) * GRAIN;
        }
        std::sort(lists[sizeClass].begin(), lists[sizeClass].end(), std::less<>());
    }
    const std::vector<bool> wholeFree = SpareWholeFreeChunks(byAddress, freeBytes);
    // The lists are rewritten only from here on, after the last allocation, so running out of
    // memory earlier leaves them linked as they were.
    m_listed = 0;
    for (std::size_t sizeClass = 0; sizeClass < SIZE_CLASSES; ++sizeClass) {
        FreeBlock** link = &m_free[sizeClass];
        for (FreeBlock* block : lists[sizeClass]) {
            // Blocks of a spared chunk must leave the lists, or the same memory would be handed
            // out twice once the chunk is carved again.
            if (wholeFree[RankOf(byAddress, block)]) continue;
            *link = block;
            link = &block->next;
            ++m_listed;
        }
        *link = nullptr;
        for (FreeBlock* block : lists[sizeClass]) ASAN_POISON_MEMORY_REGION(block, sizeof(FreeBlock));
    }
    m_freedUnordered = 0;
}

std::vector<bool> PropertyPool::SpareWholeFreeChunks(const std::vector<std::size_t>& byAddress,
                                                     const std::vector<std::size_t>& freeBytes) {
    std::vector<bool> wholeFree(byAddress.size());
    // Room first: once a chunk is spared, running out of memory would leave its blocks listed as well.
    m_spare.clear();
    m_spare.reserve(byAddress.size());
    // Going from the highest address down puts the lowest chunk at the back of `m_spare`, where
    // StartChunk takes it first.
    for (std::size_t rank = byAddress.size(); rank-- > 0;) {
        Chunk& chunk = m_chunks[byAddress[rank]];
        // Chunks already spare have 0 bytes carved and 0 free, so they match again and return to
        // the list cleared above.
        wholeFree[rank] = freeBytes[rank] == chunk.carved;
        if (!wholeFree[rank]) continue;
        chunk.carved = 0;
        m_spare.push_back(byAddress[rank]);
        // Forces the next Carve into StartChunk; otherwise the chunk would be current and spare at
        // once.
        if (byAddress[rank] == m_current) m_left = 0;
    }
    return wholeFree;
}

void PropertyPool::StartChunk() {
    if (m_spare.empty()) {
        m_chunks.push_back({std::make_unique_for_overwrite<std::byte[]>(CHUNK), 0});
        m_current = m_chunks.size() - 1;
    } else {
        m_current = m_spare.back();
        m_spare.pop_back();
    }
    m_next = m_chunks[m_current].bytes.get();
    m_left = CHUNK;
    ASAN_POISON_MEMORY_REGION(m_next, CHUNK);
}

void* PropertyPool::Carve(std::size_t size) {
    // The unused tail of the old chunk is left uncarved, so it does not count when that chunk is
    // checked for being wholly free.
    if (m_left < size) StartChunk();
    void* block = m_next;
    m_next += size;
    m_left -= size;
    m_chunks[m_current].carved += size;
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    return block;
}

}  // namespace zel::framework
