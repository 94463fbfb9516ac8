#include <wynrpc/Rv_arena.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

namespace wynrpc {

Rv_arena::~Rv_arena() {
    while (m_taken != nullptr) {
        ::operator delete(std::exchange(m_taken, m_taken->previous));
    }
}

// Alignments are powers of two: the padding is the low bits of the room's address' complement.
void* Rv_arena::allocate(std::size_t size, std::size_t alignment) {
    assert(alignment != 0 && (alignment & (alignment - 1)) == 0);
    std::size_t padding = (0 - reinterpret_cast<std::uintptr_t>(m_next)) & (alignment - 1);
    if (padding + size > m_left) {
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

// operator new's blocks are aligned for any of the values, and so is the room after a block's link.
std::byte* Rv_arena::take_block(std::size_t size) {
    m_taken = ::new (::operator new(sizeof(Block) + size)) Block{m_taken};
    return reinterpret_cast<std::byte*>(m_taken + 1);
}

}  // namespace wynrpc
