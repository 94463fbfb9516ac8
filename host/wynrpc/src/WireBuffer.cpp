#include <wynrpc/WireBuffer.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace wynrpc {

namespace {

// Room after the bytes worth a call to give back.
constexpr std::size_t SPARE_KEPT = std::size_t{64} << 10;
// The largest block kept for the next buffer: a large message grows its own, where the heap has room.
constexpr std::size_t LARGEST_KEPT = std::size_t{8} << 10;

struct KeptBlock {
    std::uint8_t* block = nullptr;
    std::size_t capacity = 0;
};

// Never destroyed: a buffer may go after the statics do.
KeptBlock& Kept() {
    static KeptBlock* const kept = new KeptBlock;
    return *kept;
}

}  // namespace

WireBuffer::~WireBuffer() { Release(); }

void WireBuffer::Release() noexcept {
    if (!m_block) return;
    KeptBlock& kept = Kept();
    if (kept.block == nullptr && m_capacity <= LARGEST_KEPT) {
        kept.block = m_block.release();
        kept.capacity = std::exchange(m_capacity, 0);
    }
    m_block.reset();
    m_capacity = 0;
}

WireBuffer::WireBuffer(WireBuffer&& other) noexcept
    : m_block(std::move(other.m_block)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_begin(std::exchange(other.m_begin, 0)),
      m_end(std::exchange(other.m_end, 0)) {}

WireBuffer& WireBuffer::operator=(WireBuffer&& other) noexcept {
    if (this == &other) return *this;
    Release();
    m_block = std::move(other.m_block);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_begin = std::exchange(other.m_begin, 0);
    m_end = std::exchange(other.m_end, 0);
    return *this;
}

void WireBuffer::reserve(std::size_t size) {
    if (size <= m_capacity) return;
    KeptBlock& kept = Kept();
    if (!m_block && kept.block != nullptr && size <= kept.capacity) {
        m_block.reset(std::exchange(kept.block, nullptr));
        m_capacity = std::exchange(kept.capacity, 0);
        return;
    }
    void* grown = std::realloc(m_block.get(), size);
    if (grown == nullptr) throw std::bad_alloc();
    static_cast<void>(m_block.release());
    m_block.reset(static_cast<std::uint8_t*>(grown));
    m_capacity = size;
}

void WireBuffer::set_bytes(std::size_t begin, std::size_t end) {
    m_begin = begin;
    m_end = end;
    if (m_capacity - end < SPARE_KEPT) return;
    // A block shrunk in place keeps its address; realloc may still move it, bytes and all.
    if (void* shrunk = std::realloc(m_block.get(), end)) {
        static_cast<void>(m_block.release());
        m_block.reset(static_cast<std::uint8_t*>(shrunk));
        m_capacity = end;
    }
}

}  // namespace wynrpc
