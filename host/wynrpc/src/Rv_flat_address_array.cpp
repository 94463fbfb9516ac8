/*
 * Stores the elements' bytes back to back, with one end offset each, and builds structs from them
 * on demand. append fills both vectors, bytes_of turns the offsets back into an element's span,
 * and made wraps that span in a prenamed struct. Walks and copies go through get_member_struct, so
 * they fill the same cache as direct reads.
 */
#include "Rv_flat_address_array.h"

#include <wynrpc/Rv_exception.h>

#include <algorithm>
#include <string>

namespace wynrpc::detail {

Rv_flat_address_array::Rv_flat_address_array(Rv_arena& arena, int count, std::shared_ptr<const Rv_owned_names> owner,
                                             const char* const* table, int tableSize)
    : Rv_flat_array(RVV_PRENAMED_STRUCT),
      m_owner(std::move(owner)),
      m_table(table),
      m_tableSize(tableSize),
      m_bytes(Rv_arena_allocator<std::uint8_t>(&arena)),
      m_ends(Rv_arena_allocator<std::uint32_t>(&arena)) {
    m_ends.reserve(static_cast<std::size_t>(count));
}

void Rv_flat_address_array::append(std::span<const std::uint8_t> bytes) {
    // The addresses of a list are mostly of one length.
    if (m_bytes.empty()) m_bytes.reserve(m_ends.capacity() * bytes.size());
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    // Pushed after the bytes are in, so the size is this element's end and the next one's
    // beginning.
    m_ends.push_back(static_cast<std::uint32_t>(m_bytes.size()));
}

const Rv_struct* Rv_flat_address_array::get_member_struct(int index) const {
    check_index(index);
    // Sized once, at the first request, so the appends must all be done by then.
    if (m_handedOut.empty()) m_handedOut.resize(m_ends.size());
    std::unique_ptr<Rv_prenamed_struct>& kept = m_handedOut[static_cast<std::size_t>(index)];
    if (!kept) kept = made(index);
    return kept.get();
}

std::size_t Rv_flat_address_array::get_member_struct_bytes(int index, std::string_view name,
                                                           std::span<std::uint8_t> bytes) const {
    check_index(index);
    if (name != m_table[0]) throw Rv_member_not_found_exception(name);
    const std::span<const std::uint8_t> own = bytes_of(index);
    // A short buffer gets a prefix: 4 bytes of room for a 6-byte element copies 4 and returns 4.
    const std::size_t count = std::min(bytes.size(), own.size());
    std::copy_n(own.begin(), count, bytes.begin());
    return count;
}

bool Rv_flat_address_array::accept_element(int index, Rv_visitor& visitor) const {
    return get_member_struct(index)->accept(visitor);
}

void Rv_flat_address_array::copy_element(int index, Rv_array& copy) const { copy.add_member(get_member_struct(index)); }

std::span<const std::uint8_t> Rv_flat_address_array::bytes_of(int index) const {
    const auto i = static_cast<std::size_t>(index);
    // With ends {6, 10}, element 0 is bytes 0 to 5 and element 1 begins at 6 with length 4.
    const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::span<const std::uint8_t>(m_bytes).subspan(begin, m_ends[i] - begin);
}

std::unique_ptr<Rv_prenamed_struct> Rv_flat_address_array::made(int index) const {
    auto address = std::make_unique<Rv_prenamed_struct>();
    address->clear(m_owner, m_table, m_tableSize);
    auto bytes = std::make_unique<Rv_array>();
    for (std::uint8_t byte : bytes_of(index)) bytes->add_member(byte);
    // The struct takes over the array, which becomes its first member under m_table[0].
    address->add_member_and_own(0, bytes.release());
    return address;
}

}  // namespace wynrpc::detail
