#include <wynrpc/Rv_arena.h>

#include <algorithm>
#include <cstdint>

namespace wynrpc {

void* Rv_arena::allocate(std::size_t size, std::size_t alignment) {
    std::size_t padding = (alignment - reinterpret_cast<std::uintptr_t>(m_next) % alignment) % alignment;
    if (m_next == nullptr || padding + size > m_left) {
        if (size > m_blockSize / 2) return take_block(size);
        m_next = take_block(m_blockSize);
        m_left = m_blockSize;
        m_blockSize = std::min(m_blockSize * 2, LARGEST_BLOCK_SIZE);
        padding = 0;
    }
    std::byte* room = m_next + padding;
    m_next = room + size;
    m_left -= padding + size;
    return room;
}

// operator new's blocks are aligned for any of the values.
std::byte* Rv_arena::take_block(std::size_t size) {
    m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(std::max<std::size_t>(size, 1)));
    return m_blocks.back().get();
}

}  // namespace wynrpc
