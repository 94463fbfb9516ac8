// Unchecked appends for the wire decoder, which checks names and counts itself, the names it hands
// a decoded struct to keep and the arena a decoded message owns (private to the library).
#pragma once

#include <wynrpc/Message.h>
#include <wynrpc/Rv_arena.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_struct.h>

#include <memory>

namespace wynrpc::detail {

struct Rv_tree_access {
    static void append(Rv_struct& s, std::string_view name, Rv_slot&& value) {
        s.append_member(name, std::move(value));
    }
    static void append(Rv_array& array, Rv_slot&& value) { array.append(std::move(value)); }
    static void reserve(Rv_struct& s, int count) { s.reserve_members(count); }
    // The message's arena, made on first use; its groups made from then on keep their members in it.
    static Rv_arena& arena(Message& message) {
        if (message.m_arena == nullptr) message.m_arena = std::make_unique<Rv_arena>();
        return *message.m_arena;
    }
    static void keep_names(Rv_struct& s, std::shared_ptr<const Rv_owned_names> names) {
        s.keep_names(std::move(names));
    }
};

}  // namespace wynrpc::detail
