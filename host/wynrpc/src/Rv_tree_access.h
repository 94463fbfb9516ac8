// Unchecked appends for the wire decoder, which checks names and counts itself, the names it hands
// a decoded struct to keep and the arena a decoded message owns; a built message's checked addition of
// a value in its arena (private to the library).
#pragma once

#include <wynrpc/Message.h>
#include <wynrpc/Rv_arena.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_struct.h>

#include <cstddef>
#include <memory>

namespace wynrpc::detail {

struct Rv_tree_access {
    static void append(Rv_struct& s, std::string_view name, Rv_slot&& value) {
        s.append_member(name, std::move(value));
    }
    static void append(Rv_array& array, Rv_slot&& value) { array.append(std::move(value)); }
    // Checked as an addition by name is.
    static void insert(Rv_struct& s, std::string_view name, Rv_slot&& value) {
        s.insert_member(name, std::move(value));
    }
    static void reserve(Rv_struct& s, int count) { s.reserve_members(count); }
    // The arena of a message being decoded, with room for its count groups, which live in it with their
    // members.
    static Rv_arena& arena(Message& message, std::size_t groups) { return message.own_arena(groups); }
    // As arena, made in the room the block of the message's names has for it.
    static Rv_arena& arena(Message& message, std::size_t groups, std::shared_ptr<const Rv_owned_names> names) {
        return message.own_arena(groups, std::move(names));
    }
    static void keep_names(Rv_struct& s, std::shared_ptr<const Rv_owned_names> names) {
        s.keep_names(std::move(names));
    }
};

}  // namespace wynrpc::detail
