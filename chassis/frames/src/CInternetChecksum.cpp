/*
 * Computes the ones' complement checksum used by IPv4, ICMP and ICMPv6. Data may be added in
 * pieces of any length; Finish folds and inverts the sum.
 */
#include "chassis/frames/CInternetChecksum.h"

#include "common/ByteOrder.h"

namespace zel::chassis {

void CInternetChecksum::Add(std::span<const std::uint8_t> bytes) noexcept {
    for (std::uint8_t byte : bytes) {
        // An odd byte waits for its partner across calls, so splitting the data does not change
        // the sum: 01 then 02 03 adds 0x0102 and keeps 03 pending.
        if (m_oddPending) {
            AddWord(static_cast<std::uint16_t>((m_oddByte << 8) | byte));
        } else {
            m_oddByte = byte;
        }
        m_oddPending = !m_oddPending;
    }
}

void CInternetChecksum::AddIpv6PseudoHeader(const common::CIpv6Address& source,
                                            const common::CIpv6Address& destination,
                                            std::uint32_t upperLayerLength, std::uint8_t nextHeader) noexcept {
    // Length in four bytes, three zero bytes, then the next header: 72 and 58 give 00 00 00 48 00
    // 00 00 3A.
    std::uint8_t tail[8] = {};
    common::write_be(tail, upperLayerLength);
    tail[7] = nextHeader;
    Add(std::span<const std::uint8_t>(source.Data(), common::CIpv6Address::SIZE));
    Add(std::span<const std::uint8_t>(destination.Data(), common::CIpv6Address::SIZE));
    Add(tail);
}

std::uint16_t CInternetChecksum::Finish() const noexcept {
    // A leftover byte counts as the high half of a word padded with zero.
    std::uint64_t sum = m_sum + (m_oddPending ? static_cast<std::uint64_t>(m_oddByte) << 8 : 0);
    // Carries are added back until 16 bits remain: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF, whose
    // inverse is 0. Data that includes its own correct checksum gives that result.
    while (sum >> 16) {
        sum = (sum & 0xFFFFu) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum & 0xFFFFu);
}

std::uint16_t CInternetChecksum::Of(std::span<const std::uint8_t> bytes) noexcept {
    CInternetChecksum checksum;
    checksum.Add(bytes);
    return checksum.Finish();
}

}  // namespace zel::chassis
