// Rv_flat_address_array: a decoded array of structs of the shape of an address (a MAC, an IPv4 or an
// IPv6 address): prenamed structs of one table, each of one member, a non-empty array of u8. Their bytes
// lie flat in the message's arena (Rv_flat_array.h); get_member_struct_bytes reads an element's bytes
// straight from them. A struct is made only when one is asked for (by get_member_struct, a walk or a copy)
// and kept as long as the array, since a reader may hold several at once.
#pragma once

#include "Rv_flat_array.h"

#include <wynrpc/Rv_arena.h>
#include <wynrpc/Rv_arena_allocator.h>
#include <wynrpc/Rv_owned_names.h>
#include <wynrpc/Rv_prenamed_struct.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace wynrpc::detail {

class Rv_flat_address_array final : public Rv_flat_array {
public:
    // Room for count elements taken from arena, which must outlive the array; every element's struct has
    // the tableSize names of table, which owner keeps.
    Rv_flat_address_array(Rv_arena& arena, int count, std::shared_ptr<const Rv_owned_names> owner,
                          const char* const* table, int tableSize);

    // The next element: its bytes.
    void append(std::span<const std::uint8_t> bytes);

    int get_member_count() const override { return static_cast<int>(m_ends.size()); }
    const Rv_struct* get_member_struct(int index) const override;
    std::size_t get_member_struct_bytes(int index, std::string_view name, std::span<std::uint8_t> bytes) const override;

private:
    bool accept_element(int index, Rv_visitor& visitor) const override;
    void copy_element(int index, Rv_array& copy) const override;

    std::span<const std::uint8_t> bytes_of(int index) const;
    std::unique_ptr<Rv_prenamed_struct> made(int index) const;

    std::shared_ptr<const Rv_owned_names> m_owner;
    const char* const* m_table;
    int m_tableSize;
    std::vector<std::uint8_t, Rv_arena_allocator<std::uint8_t>> m_bytes;
    // Where each element's bytes end in m_bytes.
    std::vector<std::uint32_t, Rv_arena_allocator<std::uint32_t>> m_ends;
    // The structs handed out, by index.
    mutable std::vector<std::unique_ptr<Rv_prenamed_struct>> m_handedOut;
};

}  // namespace wynrpc::detail
