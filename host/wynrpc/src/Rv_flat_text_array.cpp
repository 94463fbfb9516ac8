/*
 * Reads each element through two steps, its index in m_elements and then the string in m_texts.
 * The elements are appended first and set_texts fills the strings afterwards, so nothing may be
 * read before set_texts has run.
 */
#include "Rv_flat_text_array.h"

#include <wynrpc/Rv_visitor.h>

#include <cstddef>

namespace wynrpc::detail {

Rv_flat_text_array::Rv_flat_text_array(Rv_arena& arena, int count)
    : Rv_flat_array(RVV_STRING),
      m_texts(Rv_arena_allocator<std::string>(&arena)),
      m_elements(Rv_arena_allocator<std::uint32_t>(&arena)) {
    m_elements.reserve(static_cast<std::size_t>(count));
}

void Rv_flat_text_array::set_texts(std::span<const std::string_view> texts) {
    // Reserving first keeps the strings from being moved as the vector fills.
    m_texts.reserve(texts.size());
    for (const std::string_view text : texts) m_texts.emplace_back(text);
}

const std::string& Rv_flat_text_array::get_member_string(int index) const {
    check_index(index);
    return text(index);
}

bool Rv_flat_text_array::accept_element(int index, Rv_visitor& visitor) const { return visitor.visit_string(text(index)); }

void Rv_flat_text_array::copy_element(int index, Rv_array& copy) const { copy.add_member(std::string_view(text(index))); }

}  // namespace wynrpc::detail
