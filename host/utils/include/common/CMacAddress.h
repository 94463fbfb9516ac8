// zel::common::CMacAddress: a 48-bit Ethernet MAC address, a plain value of six bytes in wire order.
//
// Text: parsed from six groups of two hex digits separated by ':' or '-' (one separator throughout, either
// case); written as lower-case ':'-separated text, "00:11:22:aa:bb:cc". Ordering is the byte order.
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

class CMacAddress {
public:
    static constexpr std::size_t SIZE = 6;
    // Characters of the text, "00:11:22:aa:bb:cc".
    static constexpr std::size_t TEXT_SIZE = 3 * SIZE - 1;
    using Bytes_t = std::array<std::uint8_t, SIZE>;

    // 00:00:00:00:00:00.
    constexpr CMacAddress() noexcept = default;
    constexpr explicit CMacAddress(const Bytes_t& bytes) noexcept : m_bytes(bytes) {}
    // Parses text; CAddressFormatError when it is not a MAC address.
    explicit CMacAddress(std::string_view text);

    // The six bytes at bytes.
    static CMacAddress FromBytes(const std::uint8_t* bytes) noexcept;
    static std::optional<CMacAddress> TryParse(std::string_view text) noexcept;
    static bool IsValid(std::string_view text) noexcept { return TryParse(text).has_value(); }

    // The framework's text entry (property defaults, scripted values): as the text constructor, except that
    // the empty text gives the zero address. CAddressFormatError on bad text, the value then unchanged.
    void CopyFromString(std::string_view text);
    std::string ToString() const;
    // Appends the text of ToString to text.
    void AppendTo(std::string& text) const;
    // Writes the text of ToString, TEXT_SIZE characters, at out; returns their end.
    char* WriteText(char* out) const noexcept;

    const std::uint8_t* Data() const noexcept { return m_bytes.data(); }
    static constexpr std::size_t Size() noexcept { return SIZE; }
    const Bytes_t& GetBytes() const noexcept { return m_bytes; }
    // Writes the six bytes to out.
    void CopyTo(std::uint8_t* out) const noexcept;

    bool IsZero() const noexcept;
    bool IsBroadcast() const noexcept;
    bool IsMulticast() const noexcept { return (m_bytes[0] & 0x01u) != 0; }

    friend constexpr bool operator==(const CMacAddress&, const CMacAddress&) noexcept = default;
    friend constexpr auto operator<=>(const CMacAddress&, const CMacAddress&) noexcept = default;

private:
    Bytes_t m_bytes{};
};

std::ostream& operator<<(std::ostream& os, const CMacAddress& mac);
// Reads one whitespace-delimited word; sets failbit and leaves mac unchanged when it is not a MAC address.
std::istream& operator>>(std::istream& is, CMacAddress& mac);

}  // namespace zel::common

template <>
struct std::hash<zel::common::CMacAddress> {
    std::size_t operator()(const zel::common::CMacAddress& mac) const noexcept;
};
