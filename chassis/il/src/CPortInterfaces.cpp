/*
 * Converts between the interfaces of a table of numbered stacks and names such as eth7.100:2, made
 * of the handle, the VLAN ids and the index within the stack. Names goes from handles and indexes
 * to names, while Find goes back from a name to the stack and address. Both rely on Name as the
 * single definition of the format.
 */
#include "chassis/il/CPortInterfaces.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "chassis/il/CIlRequestError.h"

namespace zel::chassis {
namespace {

// The decimal number at from in text, up to one of the stops or the end; none when there is none.
std::optional<std::uint32_t> Number(const std::string& text, std::size_t from, std::string_view stops) {
    // With no stops the number runs to the end of the text. Trailing characters, or a value past
    // 32 bits, give none.
    const std::size_t end = std::min(text.find_first_of(stops, from), text.size());
    if (from >= end) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [at, error] = std::from_chars(text.data() + from, text.data() + end, value);
    return error == std::errc() && at == text.data() + end ? std::optional<std::uint32_t>(value) : std::nullopt;
}

}  // namespace

std::string CPortInterfaces::Name(std::uint32_t handle, const NumberedStack& stack, std::uint32_t blockIndex) const {
    std::string name = "eth" + std::to_string(handle);
    for (const CVlanTag& tag : m_table.Vlans(stack)) name += "." + std::to_string(tag.vlanId);
    // Index 0 has no suffix, so "eth7:0" is not a name that Find accepts.
    if (blockIndex > 0) name += ":" + std::to_string(blockIndex);
    return name;
}

std::vector<std::string> CPortInterfaces::Names(const std::vector<std::uint32_t>& handles,
                                                const std::vector<std::uint32_t>& blockIndexes) const {
    if (handles.size() != blockIndexes.size()) {
        throw CIlRequestError(std::to_string(handles.size()) + " handles but " + std::to_string(blockIndexes.size()) +
                              " block indexes");
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const NumberedStack& stack = m_table.At(handles[i]);
        // Indexes count from 0: a stack of 3 interfaces takes 0 to 2. One bad pair fails the whole
        // request.
        if (blockIndexes[i] >= stack.count) {
            throw CIlRequestError("block index " + std::to_string(blockIndexes[i]) + " past the " +
                                  std::to_string(stack.count) + " interfaces of handle " + std::to_string(handles[i]));
        }
        names.push_back(Name(handles[i], stack, blockIndexes[i]));
    }
    return names;
}

std::optional<NamedInterface> CPortInterfaces::Find(const std::string& name) const {
    // The handle and the block index are read from the name, which must then be exactly their name.
    const std::optional<std::uint32_t> handle = Number(name, std::string_view("eth").size(), ".:");
    const std::size_t colon = name.find(':');
    const std::optional<std::uint32_t> index =
        colon == std::string::npos ? std::optional<std::uint32_t>(0) : Number(name, colon + 1, "");
    const std::optional<NumberedStack> found = handle ? m_table.Find(*handle) : std::nullopt;
    // The first checks guard the dereferences that follow. Rebuilding the name also verifies what
    // was not parsed, the "eth" prefix and the VLAN ids, and rejects spellings such as "eth07".
    if (!index || !found || *index >= found->count || Name(*handle, *found, *index) != name) {
        return std::nullopt;
    }
    // The index enters only through the address; the expanded stack is worked out from the table
    // entry alone.
    return NamedInterface{m_table.Expanded(*found), Stepped(found->address, m_table.Steps(*found).address, *index)};
}

}  // namespace zel::chassis
