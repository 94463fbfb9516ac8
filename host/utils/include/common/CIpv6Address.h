// zel::common::CIpv6Address: an IPv6 address, a plain value of sixteen bytes in wire order.
//
// Text in: the full RFC 4291 section 2.2 forms: eight groups of one to four hex digits, one "::" standing
// for one or more zero groups, and a dotted IPv4 tail in place of the last two groups ("::ffff:10.0.0.1").
// No zone index ("%eth0"), no brackets, no prefix length.
// Text out: the RFC 5952 canonical form: lower case, no leading zeros, the longest run of two or more zero
// groups (the first of equal runs) written as "::", and IPv4-mapped addresses (::ffff:0:0/96) with their
// dotted IPv4 tail. Ordering is the byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace zel::common {

class CIpv6Address {
public:
    static constexpr std::size_t SIZE = 16;
    using Bytes_t = std::array<std::uint8_t, SIZE>;

    // ::.
    constexpr CIpv6Address() noexcept = default;
    constexpr explicit CIpv6Address(const Bytes_t& bytes) noexcept : m_bytes(bytes) {}
    // Parses text; CAddressFormatError when it is not an IPv6 address.
    explicit CIpv6Address(std::string_view text);

    // The sixteen bytes at bytes.
    static CIpv6Address FromBytes(const std::uint8_t* bytes) noexcept;
    static std::optional<CIpv6Address> TryParse(std::string_view text) noexcept;
    static bool IsValid(std::string_view text) noexcept { return TryParse(text).has_value(); }

    // The framework's text entry: as the text constructor, except that the empty text gives "::" (the
    // ARP cache's IPv6 default is built from the empty text). CAddressFormatError on bad text, the value
    // then unchanged.
    void CopyFromString(std::string_view text);
    // RFC 5952 canonical text.
    std::string ToString() const;

    const std::uint8_t* Data() const noexcept { return m_bytes.data(); }
    static constexpr std::size_t Size() noexcept { return SIZE; }
    const Bytes_t& GetBytes() const noexcept { return m_bytes; }
    // Writes the sixteen bytes, in wire order, to out.
    void CopyTo(std::uint8_t* out) const noexcept;

    bool IsZero() const noexcept;
    // fe80::/10.
    bool IsLinkLocalAddr() const noexcept { return m_bytes[0] == 0xFE && (m_bytes[1] & 0xC0u) == 0x80; }
    // ff00::/8.
    bool IsMulticast() const noexcept { return m_bytes[0] == 0xFF; }

    friend constexpr bool operator==(const CIpv6Address&, const CIpv6Address&) noexcept = default;
    friend constexpr auto operator<=>(const CIpv6Address&, const CIpv6Address&) noexcept = default;

private:
    Bytes_t m_bytes{};
};

std::ostream& operator<<(std::ostream& os, const CIpv6Address& ip);
// Reads one whitespace-delimited word; sets failbit and leaves ip unchanged when it is not an address.
std::istream& operator>>(std::istream& is, CIpv6Address& ip);

}  // namespace zel::common

template <>
struct std::hash<zel::common::CIpv6Address> {
    std::size_t operator()(const zel::common::CIpv6Address& ip) const noexcept;
};
