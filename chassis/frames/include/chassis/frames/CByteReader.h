// A bounds-checked big-endian cursor over received bytes: every read first checks that the bytes are
// there and raises CFrameError(Truncated) naming the field when they are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/CIpAddress.h"
#include "common/CIpv6Address.h"
#include "common/CMacAddress.h"

namespace zel::chassis {

class CByteReader {
public:
    explicit CByteReader(std::span<const std::uint8_t> bytes) noexcept : m_bytes(bytes) {}

    std::uint8_t U8(std::string_view field);
    std::uint16_t U16(std::string_view field);
    std::uint32_t U32(std::string_view field);
    std::span<const std::uint8_t> Bytes(std::size_t count, std::string_view field);
    common::CMacAddress Mac(std::string_view field);
    common::CIpAddress Ipv4(std::string_view field);
    common::CIpv6Address Ipv6(std::string_view field);

    // count bytes from offset at, already read (at + count <= Offset()).
    std::span<const std::uint8_t> Window(std::size_t at, std::size_t count) const noexcept {
        return m_bytes.subspan(at, count);
    }
    std::size_t Remaining() const noexcept { return m_bytes.size() - m_offset; }
    std::size_t Offset() const noexcept { return m_offset; }

private:
    const std::uint8_t* Take(std::size_t count, std::string_view field);
    void Need(std::size_t count, std::string_view field) const;

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset = 0;
};

}  // namespace zel::chassis
