#include "arpnd/CInterfaceOutcomes.h"

namespace zel::arpnd {

void CInterfaceOutcomes::push_back(const InterfaceOutcome& outcome) {
    const std::array<const std::string*, FIELDS> fields = {&outcome.device,  &outcome.family,     &outcome.address,
                                                           &outcome.gateway, &outcome.gatewayMac, &outcome.state,
                                                           &outcome.reason};
    std::size_t length = 0;
    for (const std::string* field : fields) length += field->size();
    if (m_blocks.empty() || (!m_blocks.back().empty() && m_blocks.back().size() + length > BLOCK_BYTES))
        m_blocks.emplace_back().reserve(BLOCK_BYTES);
    std::string& block = m_blocks.back();
    Entry entry{static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size()), {}};
    for (std::size_t i = 0; i < FIELDS; ++i) {
        block += *fields[i];
        entry.ends[i] = static_cast<std::uint32_t>(block.size());
    }
    m_entries.push_back(entry);
}

InterfaceView CInterfaceOutcomes::operator[](std::size_t index) const {
    const Entry& entry = m_entries.at(index);
    const std::string_view block = m_blocks[entry.block];
    std::array<std::string_view, FIELDS> fields;
    std::uint32_t start = entry.start;
    for (std::size_t i = 0; i < FIELDS; ++i) {
        fields[i] = block.substr(start, entry.ends[i] - start);
        start = entry.ends[i];
    }
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

}  // namespace zel::arpnd
