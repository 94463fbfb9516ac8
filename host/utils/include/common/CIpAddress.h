// zel::common::CIpAddress: an IPv4 address, a plain value of four bytes in wire order.
//
// Text: dotted decimal, four fields 0 to 255 without leading zeros ("10.0.0.1"; "010.0.0.1" is refused, as
// inet_pton does, so that no text reads as octal). The 32-bit value form has the first byte in its most
// significant bits: CIpAddress(0x0A000001) is 10.0.0.1. Ordering is the byte (numeric) order.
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

class CIpAddress {
public:
    static constexpr std::size_t SIZE = 4;
    using Bytes_t = std::array<std::uint8_t, SIZE>;

    // 0.0.0.0.
    constexpr CIpAddress() noexcept = default;
    constexpr explicit CIpAddress(const Bytes_t& bytes) noexcept : m_bytes(bytes) {}
    constexpr CIpAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) noexcept
        : m_bytes{a, b, c, d} {}
    explicit CIpAddress(std::uint32_t value) noexcept;
    // Parses dotted text; CAddressFormatError when it is not an IPv4 address.
    explicit CIpAddress(std::string_view text);

    // The four bytes at bytes.
    static CIpAddress FromBytes(const std::uint8_t* bytes) noexcept;
    static std::optional<CIpAddress> TryParse(std::string_view text) noexcept;
    static bool IsValid(std::string_view text) noexcept { return TryParse(text).has_value(); }

    // The framework's text entry: as the text constructor, except that the empty text gives 0.0.0.0.
    // CAddressFormatError on bad text, the value then unchanged.
    void CopyFromString(std::string_view text);
    std::string ToString() const;

    std::uint32_t ToU32() const noexcept;
    const std::uint8_t* Data() const noexcept { return m_bytes.data(); }
    static constexpr std::size_t Size() noexcept { return SIZE; }
    const Bytes_t& GetBytes() const noexcept { return m_bytes; }
    // Writes the four bytes, in wire order, to out.
    void CopyTo(std::uint8_t* out) const noexcept;

    bool IsZero() const noexcept { return ToU32() == 0; }

    friend constexpr bool operator==(const CIpAddress&, const CIpAddress&) noexcept = default;
    friend constexpr auto operator<=>(const CIpAddress&, const CIpAddress&) noexcept = default;

private:
    Bytes_t m_bytes{};
};

std::ostream& operator<<(std::ostream& os, const CIpAddress& ip);
// Reads one whitespace-delimited word; sets failbit and leaves ip unchanged when it is not an address.
std::istream& operator>>(std::istream& is, CIpAddress& ip);

}  // namespace zel::common

template <>
struct std::hash<zel::common::CIpAddress> {
    std::size_t operator()(const zel::common::CIpAddress& ip) const noexcept;
};
