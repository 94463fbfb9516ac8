// Rv_flat_text_array: a decoded array of texts kept as one index per element into the array's distinct
// texts, all in the message's arena (Rv_flat_array.h): a list of a few names repeated (the states of a
// notification) costs an index per element. Elements of the same text hand out the same string.
#pragma once

#include "Rv_flat_array.h"

#include <wynrpc/Rv_arena.h>
#include <wynrpc/Rv_arena_allocator.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wynrpc::detail {

class Rv_flat_text_array final : public Rv_flat_array {
public:
    // Room for count elements and their texts taken from arena, which must outlive the array.
    Rv_flat_text_array(Rv_arena& arena, int count);

    // The distinct texts, in the order of their indexes, once every element is appended.
    void set_texts(std::span<const std::string_view> texts);
    // The next element: distinct text index.
    void append(std::uint32_t index) { m_elements.push_back(index); }

    int get_member_count() const override { return static_cast<int>(m_elements.size()); }
    const std::string& get_member_string(int index) const override;

private:
    bool accept_element(int index, Rv_visitor& visitor) const override;
    void copy_element(int index, Rv_array& copy) const override;

    const std::string& text(int index) const { return m_texts[m_elements[static_cast<std::size_t>(index)]]; }

    std::vector<std::string, Rv_arena_allocator<std::string>> m_texts;
    std::vector<std::uint32_t, Rv_arena_allocator<std::uint32_t>> m_elements;
};

}  // namespace wynrpc::detail
