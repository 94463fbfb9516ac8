// The Internet checksum (RFC 1071): ones' complement sum of 16-bit words, with the IPv6 pseudo-header
// of RFC 8200 section 8.1 for upper-layer messages.
#pragma once

#include <cstdint>
#include <span>

#include "common/CIpv6Address.h"

namespace zel::chassis {

class CInternetChecksum {
public:
    void Add(std::span<const std::uint8_t> bytes) noexcept;
    void AddIpv6PseudoHeader(const common::CIpv6Address& source, const common::CIpv6Address& destination,
                             std::uint32_t upperLayerLength, std::uint8_t nextHeader) noexcept;
    // The value to write into the checksum field (the sum covered the field as zero); a message whose
    // checksum field was included sums to 0 when it is correct.
    std::uint16_t Finish() const noexcept;

    static std::uint16_t Of(std::span<const std::uint8_t> bytes) noexcept;

private:
    void AddWord(std::uint16_t word) noexcept { m_sum += word; }

    std::uint64_t m_sum = 0;
    bool m_oddPending = false;
    std::uint8_t m_oddByte = 0;
};

}  // namespace zel::chassis
