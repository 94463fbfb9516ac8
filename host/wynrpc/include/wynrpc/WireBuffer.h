// One encoded message's bytes in a heap block of their own. The wire writer grows the block in place
// where the heap can (realloc) and may leave room it did not need before the bytes, so that a large
// message is never held twice while it is written, and a transport is handed the block as it is. A
// block given up that is not large is kept for the next buffer to take (one at a time, on the one thread
// the messages are written on): a program writes one message after the other, mostly each in one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace wynrpc {

class WireBuffer {
public:
    WireBuffer() = default;
    ~WireBuffer();
    WireBuffer(WireBuffer&& other) noexcept;
    WireBuffer& operator=(WireBuffer&& other) noexcept;

    std::span<const std::uint8_t> bytes() const noexcept { return {m_block.get() + m_begin, m_end - m_begin}; }

    // The whole block, for the writer.
    std::uint8_t* block() const noexcept { return m_block.get(); }
    std::size_t capacity() const noexcept { return m_capacity; }
    // A block of at least size bytes, what the block held kept (std::bad_alloc when the heap has none);
    // the kept block when there was none and it is large enough.
    void reserve(std::size_t size);
    // The block's bytes from begin to end are the message; much room after them goes back to the heap.
    void set_bytes(std::size_t begin, std::size_t end);

private:
    // The block to the kept one's place when it is not large and there is none, else back to the heap.
    void Release() noexcept;

    struct Free {
        void operator()(std::uint8_t* block) const noexcept { std::free(block); }
    };
    std::unique_ptr<std::uint8_t, Free> m_block;
    std::size_t m_capacity = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

}  // namespace wynrpc
