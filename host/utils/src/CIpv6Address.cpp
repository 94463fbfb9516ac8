/*
 * Parses, prints and hashes IPv6 addresses. TryParse splits the text at "::", has ParseGroups turn
 * each side into 16-bit groups, and packs the two sides against the ends of a zeroed byte array.
 * ToString goes the other way, choosing between the IPv4-mapped form and hex groups with one zero
 * run shortened. The text constructor, CopyFromString and stream input all parse through TryParse.
 */
#include <common/CIpv6Address.h>

#include <common/ByteOrder.h>
#include <common/CAddressFormatError.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

#include "TextParsing.h"

namespace zel::common {

namespace {

constexpr std::string_view KIND = "IPv6 address";
constexpr std::size_t GROUPS = 8;

// Parses one side of a "::" (or the whole text when there is none) into 16-bit groups appended to
// groups[count..]. A dotted IPv4 tail is allowed as the side's last field when v4Tail is true.
bool ParseGroups(std::string_view text, bool v4Tail, std::array<std::uint16_t, GROUPS>& groups, std::size_t& count) {
    // An empty side is valid and adds nothing, which lets "::", "::1" and "fe80::" parse.
    if (text.empty()) return true;
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view field = text.substr(0, colon);
        const bool last = colon == std::string_view::npos;
        if (field.find('.') != std::string_view::npos) {
            std::array<std::uint8_t, 4> v4{};
            if (!last || !v4Tail || count + 2 > GROUPS || !detail::ParseDottedQuad(field, v4)) return false;
            groups[count++] = static_cast<std::uint16_t>(v4[0] << 8 | v4[1]);
            groups[count++] = static_cast<std::uint16_t>(v4[2] << 8 | v4[3]);
            return true;
        }
        // An empty field comes from a leading, trailing or doubled colon. The four-digit limit
        // keeps value within 16 bits, and the count test stops a ninth group before it is written
        // past the array.
        if (field.empty() || field.size() > 4 || count == GROUPS) return false;
        std::uint16_t value = 0;
        for (char c : field) {
            const int digit = detail::HexValue(c);
            if (digit < 0) return false;
            value = static_cast<std::uint16_t>(value << 4 | digit);
        }
        groups[count++] = value;
        if (last) return true;
        text.remove_prefix(colon + 1);
    }
}

}  // namespace

CIpv6Address::CIpv6Address(std::string_view text) {
    std::optional<CIpv6Address> parsed = TryParse(text);
    if (!parsed) throw CAddressFormatError(KIND, text);
    *this = *parsed;
}

CIpv6Address CIpv6Address::FromBytes(const std::uint8_t* bytes) noexcept {
    Bytes_t b;
    std::memcpy(b.data(), bytes, SIZE);
    return CIpv6Address(b);
}

std::optional<CIpv6Address> CIpv6Address::TryParse(std::string_view text) noexcept {
    // The longest spelling that can parse is six full hex groups and a dotted quad: 6 * 5 + 15 =
    // 45 characters.
    if (text.empty() || text.size() > 45) return std::nullopt;
    std::array<std::uint16_t, GROUPS> head{};
    std::array<std::uint16_t, GROUPS> tail{};
    std::size_t headCount = 0;
    std::size_t tailCount = 0;
    const std::size_t gap = text.find("::");
    if (gap == std::string_view::npos) {
        if (!ParseGroups(text, true, head, headCount) || headCount != GROUPS) return std::nullopt;
    } else {
        const std::string_view after = text.substr(gap + 2);
        if (after.find("::") != std::string_view::npos) return std::nullopt;
        // ":::" and a leading or trailing single ':' beside the gap leave an empty field: refused below.
        if (!after.empty() && after.front() == ':') return std::nullopt;
        // A dotted quad is refused on this side, since it may only end the whole address.
        if (!ParseGroups(text.substr(0, gap), false, head, headCount)) return std::nullopt;
        if (!ParseGroups(after, true, tail, tailCount)) return std::nullopt;
        // "::" stands for at least one zero group.
        if (headCount + tailCount > GROUPS - 1) return std::nullopt;
    }
    Bytes_t bytes{};
    for (std::size_t i = 0; i < headCount; ++i) write_be(bytes.data() + 2 * i, head[i]);
    // Tail groups are placed from the back, and the bytes left between the sides are the zeros of
    // the gap. For "1::2:3" tailCount is 2, so the tail goes to byte offsets 12 and 14.
    for (std::size_t i = 0; i < tailCount; ++i) write_be(bytes.data() + 2 * (GROUPS - tailCount + i), tail[i]);
    return CIpv6Address(bytes);
}

void CIpv6Address::CopyFromString(std::string_view text) { *this = text.empty() ? CIpv6Address() : CIpv6Address(text); }

std::string CIpv6Address::ToString() const {
    static constexpr char DIGITS[] = "0123456789abcdef";
    // IPv4-mapped, ::ffff:a.b.c.d (RFC 5952 section 5).
    if (std::all_of(m_bytes.begin(), m_bytes.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
        m_bytes[10] == 0xFF && m_bytes[11] == 0xFF) {
        // TryParse reads this text back to the same bytes: the tail yields three groups, ffff and
        // two from the quad, which land in bytes 10 to 15.
        return "::ffff:" + detail::FormatDottedQuad(m_bytes.data() + 12);
    }
    std::array<std::uint16_t, GROUPS> groups{};
    for (std::size_t i = 0; i < GROUPS; ++i) groups[i] = read_be<std::uint16_t>(m_bytes.data() + 2 * i);

    // The longest run of two or more zero groups, the first of equal runs (RFC 5952 section 4.2).
    std::size_t bestStart = GROUPS;
    // Starting at 1 makes a lone zero group lose the comparison below, so it prints as "0". When
    // no run wins, bestStart stays at GROUPS, which the printing loop never reaches.
    std::size_t bestLength = 1;
    for (std::size_t i = 0; i < GROUPS;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < GROUPS && groups[j] == 0) ++j;
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }

    std::string text;
    text.reserve(39);
    for (std::size_t i = 0; i < GROUPS; ++i) {
        if (i == bestStart) {
            text += "::";
            // The loop's own increment takes the last step: a run at 2 of length 3 leaves i at 4,
            // and group 5 is next.
            i += bestLength - 1;
            continue;
        }
        // No colon at the very start, nor right after "::", which already ends in one.
        if (!text.empty() && text.back() != ':') text += ':';
        const std::uint16_t g = groups[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (g >> shift) & 0x0Fu;
            // Leading zeros are skipped, but the lowest digit is always printed: 0x00a0 gives "a0"
            // and 0 gives "0".
            if (digit != 0 || started || shift == 0) {
                text += DIGITS[digit];
                started = true;
            }
        }
    }
    return text;
}

void CIpv6Address::CopyTo(std::uint8_t* out) const noexcept { std::memcpy(out, m_bytes.data(), SIZE); }

bool CIpv6Address::IsZero() const noexcept {
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::ostream& operator<<(std::ostream& os, const CIpv6Address& ip) { return os << ip.ToString(); }

std::istream& operator>>(std::istream& is, CIpv6Address& ip) { return detail::ReadWord(is, ip); }

}  // namespace zel::common

std::size_t std::hash<zel::common::CIpv6Address>::operator()(const zel::common::CIpv6Address& ip) const noexcept {
    using zel::common::detail::Mix;
    const std::uint64_t high = zel::common::read_be<std::uint64_t>(ip.Data());
    const std::uint64_t low = zel::common::read_be<std::uint64_t>(ip.Data() + 8);
    // Low is mixed before the XOR because a plain high ^ low would give every address with equal
    // halves the same hash.
    return static_cast<std::size_t>(Mix(high ^ Mix(low)));
}
