#include <wynrpc/Rv_arena.h>

#include <algorithm>
#include <utility>

namespace wynrpc {

Rv_arena::~Rv_arena() {
    while (m_taken != nullptr) {
        ::operator delete(std::exchange(m_taken, m_taken->previous));
    }
}

// A block's room is aligned for any of the values.
void* Rv_arena::allocate_in_block(std::size_t size) {
    if (size > m_blockSize / 2) return take_block(size);
    std::byte* room = take_block(m_blockSize);
    m_next = room + size;
    m_left = m_blockSize - size;
    m_blockSize = std::min(m_blockSize * 2, LARGEST_BLOCK_SIZE);
    return room;
}

// operator new's blocks are aligned for any of the values, and so is the room after a block's link.
std::byte* Rv_arena::take_block(std::size_t size) {
    m_taken = ::new (::operator new(sizeof(Block) + size)) Block{m_taken};
    return reinterpret_cast<std::byte*>(m_taken + 1);
}

}  // namespace wynrpc
