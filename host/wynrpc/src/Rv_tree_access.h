// Unchecked appends for the wire decoder, which checks names and counts itself, and the names it hands
// a decoded struct to keep (private to the library).
#pragma once

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_struct.h>

namespace wynrpc::detail {

struct Rv_tree_access {
    static void append(Rv_struct& s, std::string_view name, Rv_slot value) {
        s.append_member(name, std::move(value));
    }
    static void append(Rv_array& array, Rv_slot value) { array.append(std::move(value)); }
    static void keep_names(Rv_struct& s, std::shared_ptr<const Rv_owned_names> names) {
        s.keep_names(std::move(names));
    }
};

}  // namespace wynrpc::detail
