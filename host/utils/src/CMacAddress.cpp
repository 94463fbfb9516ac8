/*
 * Parses, prints and hashes MAC addresses. Text input goes through TryParse, which demands a
 * fixed-width layout, while ToString and AppendTo both end in WriteText, which copies ready-made
 * digit pairs. Output uses colons and lower case, so an address read with hyphens or capitals
 * prints back differently.
 */
#include <common/CMacAddress.h>

#include <common/CAddressFormatError.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <ostream>

#include "TextParsing.h"

namespace zel::common {

namespace {
constexpr std::string_view KIND = "MAC address";

// The two lower-case hex digits of every byte value: a byte's text is one load.
constexpr auto HEX_PAIRS = [] {
    constexpr char DIGITS[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    // The high half of the byte comes first: 0xAF picks DIGITS[10] and DIGITS[15], giving "af".
    for (std::size_t b = 0; b < pairs.size(); ++b) pairs[b] = {DIGITS[b >> 4], DIGITS[b & 0x0F]};
    return pairs;
}();
}  // namespace

CMacAddress::CMacAddress(std::string_view text) {
    std::optional<CMacAddress> parsed = TryParse(text);
    if (!parsed) throw CAddressFormatError(KIND, text);
    *this = *parsed;
}

CMacAddress CMacAddress::FromBytes(const std::uint8_t* bytes) noexcept {
    Bytes_t b;
    std::memcpy(b.data(), bytes, SIZE);
    return CMacAddress(b);
}

std::optional<CMacAddress> CMacAddress::TryParse(std::string_view text) noexcept {
    // "xx:xx:xx:xx:xx:xx" or "xx-xx-xx-xx-xx-xx": 17 characters, one separator throughout.
    if (text.size() != TEXT_SIZE) return std::nullopt;
    const char separator = text[2];
    if (separator != ':' && separator != '-') return std::nullopt;
    Bytes_t bytes{};
    for (std::size_t i = 0; i < SIZE; ++i) {
        // A byte takes three characters with its separator: byte 1 has its digits at 3 and 4 and
        // the separator before them at 2. The last read is at index 16, which the length check
        // above keeps in bounds.
        const std::size_t at = 3 * i;
        if (i != 0 && text[at - 1] != separator) return std::nullopt;
        const int high = detail::HexValue(text[at]);
        const int low = detail::HexValue(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return CMacAddress(bytes);
}

// Empty text resets to a default-constructed address; other bad text throws and leaves the old
// value.
void CMacAddress::CopyFromString(std::string_view text) { *this = text.empty() ? CMacAddress() : CMacAddress(text); }

std::string CMacAddress::ToString() const {
    std::string text;
    AppendTo(text);
    return text;
}

void CMacAddress::AppendTo(std::string& text) const {
    // The old length must be taken before the resize, as it marks where the new text starts; what
    // the string already held stays in front.
    const std::size_t at = text.size();
    text.resize(at + TEXT_SIZE);
    WriteText(text.data() + at);
}

// Writes TEXT_SIZE characters and no terminating null, so out needs room for that many. The result
// points just past them, where a caller can go on writing.
char* CMacAddress::WriteText(char* out) const noexcept {
    std::memcpy(out, HEX_PAIRS[m_bytes[0]].data(), 2);
    for (std::size_t i = 1; i < SIZE; ++i) {
        out[3 * i - 1] = ':';
        std::memcpy(out + 3 * i, HEX_PAIRS[m_bytes[i]].data(), 2);
    }
    return out + TEXT_SIZE;
}

void CMacAddress::CopyTo(std::uint8_t* out) const noexcept { std::memcpy(out, m_bytes.data(), SIZE); }

bool CMacAddress::IsZero() const noexcept {
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t b) { return b == 0; });
}

bool CMacAddress::IsBroadcast() const noexcept {
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
}

std::ostream& operator<<(std::ostream& os, const CMacAddress& mac) { return os << mac.ToString(); }

std::istream& operator>>(std::istream& is, CMacAddress& mac) { return detail::ReadWord(is, mac); }

}  // namespace zel::common

std::size_t std::hash<zel::common::CMacAddress>::operator()(const zel::common::CMacAddress& mac) const noexcept {
    std::uint64_t packed = 0;
    // The first byte ends up highest, and the six bytes fit in 48 bits, so different addresses
    // pack to different numbers: 00:00:00:00:01:02 becomes 0x0102.
    for (std::uint8_t b : mac.GetBytes()) packed = (packed << 8) | b;
    return static_cast<std::size_t>(zel::common::detail::Mix(packed));
}
