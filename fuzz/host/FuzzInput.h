// The fuzzer's bytes read as a script: one-byte choices and length-prefixed chunks. Reading past the end
// gives zeros and empty chunks, so every input is a whole script.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zel::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* bytes, std::size_t size) : m_rest(bytes, size) {}

    bool Empty() const { return m_rest.empty(); }

    std::uint8_t Byte()
    {
        if (m_rest.empty()) return 0;
        const std::uint8_t byte = m_rest.front();
        m_rest = m_rest.subspan(1);
        return byte;
    }

    // A chunk of up to 65,535 bytes: two length bytes (big-endian), then the bytes.
    std::span<const std::uint8_t> Chunk()
    {
        const std::size_t wanted = static_cast<std::size_t>(Byte()) << 8 | Byte();
        const std::span<const std::uint8_t> chunk = m_rest.first(std::min(wanted, m_rest.size()));
        m_rest = m_rest.subspan(chunk.size());
        return chunk;
    }

private:
    std::span<const std::uint8_t> m_rest;
};

}  // namespace zel::fuzz
