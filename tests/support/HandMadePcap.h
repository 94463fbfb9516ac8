// Capture files written out field by field for the capture reader's tests, in either byte order.
#pragma once

#include <cstdint>
#include <vector>

namespace zel::testsupport::handmade {

constexpr std::uint32_t kMicrosecondMagic = 0xa1b2c3d4;
constexpr std::uint32_t kNanosecondMagic = 0xa1b23c4d;

class CPcapBytes {
public:
    // m_little must be set before the body runs, since each header field is written through it.
    // The header comes to 24 bytes: magic, version 2.4, two zero words, a snap length of 65535 and
    // the link type, 1 being Ethernet.
    explicit CPcapBytes(std::uint32_t magic = kMicrosecondMagic, bool littleEndian = true, std::uint32_t linkType = 1)
        : m_little(littleEndian) {
        U32(magic);
        U16(2);
        U16(4);
        U32(0);
        U32(0);
        U32(65535);
        U32(linkType);
    }

    // originalLength 0 stands for the frame's own length.
    CPcapBytes& Record(std::uint32_t seconds, std::uint32_t fraction, const std::vector<std::uint8_t>& frame,
                       std::uint32_t originalLength = 0) {
        U32(seconds);
        U32(fraction);
        U32(static_cast<std::uint32_t>(frame.size()));
        // An original length above the frame's size marks a packet that the capture cut short; the
        // stored bytes are still the whole of frame.
        U32(originalLength != 0 ? originalLength : static_cast<std::uint32_t>(frame.size()));
        m_bytes.insert(m_bytes.end(), frame.begin(), frame.end());
        return *this;
    }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    void U16(std::uint16_t value) { Put(value, 2); }
    void U32(std::uint32_t value) { Put(value, 4); }
    // The byte order picks the shift: 0xa1b2c3d4 goes out as d4 c3 b2 a1 in little-endian and as
    // a1 b2 c3 d4 in big-endian.
    void Put(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * (m_little ? i : size - 1 - i))));
    }

    bool m_little;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace zel::testsupport::handmade
