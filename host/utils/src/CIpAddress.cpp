/*
 * Converts IPv4 addresses between four bytes, text and a 32-bit number. The text constructor,
 * CopyFromString and stream input all parse through TryParse, so they agree on valid spellings and
 * differ in how they report bad text: an exception from the first two, failbit from the stream.
 * The hash mixes the number that ToU32 gives.
 */
#include <common/CIpAddress.h>

#include <common/ByteOrder.h>
#include <common/CAddressFormatError.h>

#include <cstring>
#include <istream>
#include <ostream>

#include "TextParsing.h"

namespace zel::common {

namespace {
constexpr std::string_view KIND = "IPv4 address";
}

CIpAddress::CIpAddress(std::uint32_t value) noexcept { write_be(m_bytes.data(), value); }

CIpAddress::CIpAddress(std::string_view text) {
    std::optional<CIpAddress> parsed = TryParse(text);
    if (!parsed) throw CAddressFormatError(KIND, text);
    *this = *parsed;
}

CIpAddress CIpAddress::FromBytes(const std::uint8_t* bytes) noexcept {
    Bytes_t b;
    std::memcpy(b.data(), bytes, SIZE);
    return CIpAddress(b);
}

std::optional<CIpAddress> CIpAddress::TryParse(std::string_view text) noexcept {
    Bytes_t bytes{};
    if (!detail::ParseDottedQuad(text, bytes)) return std::nullopt;
    return CIpAddress(bytes);
}

// Empty text gives a default-constructed address, not an error. Other text that doesn't parse
// throws before the assignment, so the old value stays.
void CIpAddress::CopyFromString(std::string_view text) { *this = text.empty() ? CIpAddress() : CIpAddress(text); }

std::string CIpAddress::ToString() const { return detail::FormatDottedQuad(m_bytes.data()); }

std::uint32_t CIpAddress::ToU32() const noexcept { return read_be<std::uint32_t>(m_bytes.data()); }

void CIpAddress::CopyTo(std::uint8_t* out) const noexcept { std::memcpy(out, m_bytes.data(), SIZE); }

std::ostream& operator<<(std::ostream& os, const CIpAddress& ip) { return os << ip.ToString(); }

std::istream& operator>>(std::istream& is, CIpAddress& ip) { return detail::ReadWord(is, ip); }

}  // namespace zel::common

std::size_t std::hash<zel::common::CIpAddress>::operator()(const zel::common::CIpAddress& ip) const noexcept {
    return static_cast<std::size_t>(zel::common::detail::Mix(ip.ToU32()));
}
