#include "arpnd/CInterfaceOutcomes.h"

#include <array>
#include <bit>

namespace zel::arpnd {
namespace {

// A length in 7 bits a byte, the low bits first; each byte but the last has its top bit set.
void AppendLength(std::string& block, std::size_t length) {
    for (; length >= 0x80; length >>= 7) block += static_cast<char>((length & 0x7F) | 0x80);
    block += static_cast<char>(length);
}

std::size_t LengthBytes(std::size_t length) { return static_cast<std::size_t>(std::bit_width(length | 1) + 6) / 7; }

std::size_t LengthAt(std::string_view block, std::size_t& at) {
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(block[at++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return length;
    }
}

}  // namespace

void CInterfaceOutcomes::push_back(const InterfaceOutcome& outcome) {
    const std::array<const std::string*, FIELDS> fields = {&outcome.device,  &outcome.family,     &outcome.address,
                                                           &outcome.gateway, &outcome.gatewayMac, &outcome.state,
                                                           &outcome.reason};
    std::size_t length = 0;
    for (const std::string* field : fields) length += LengthBytes(field->size()) + field->size();
    if (m_blocks.empty() || (!m_blocks.back().empty() && m_blocks.back().size() + length > BLOCK_BYTES))
        m_blocks.emplace_back().reserve(BLOCK_BYTES);
    std::string& block = m_blocks.back();
    const Entry entry{static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size())};
    for (const std::string* field : fields) {
        AppendLength(block, field->size());
        block += *field;
    }
    m_entries.push_back(entry);
}

InterfaceView CInterfaceOutcomes::operator[](std::size_t index) const {
    const Entry& entry = m_entries.at(index);
    const std::string_view block = m_blocks[entry.block];
    std::array<std::string_view, FIELDS> fields;
    std::size_t at = entry.start;
    for (std::string_view& field : fields) {
        const std::size_t length = LengthAt(block, at);
        field = block.substr(at, length);
        at += length;
    }
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

}  // namespace zel::arpnd
