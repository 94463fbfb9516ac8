// Unchecked appends for the wire decoder, which checks names and counts itself (private to the library).
#pragma once

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_struct.h>

namespace wynrpc::detail {

struct Rv_tree_access {
    static void append(Rv_struct& s, std::string_view name, Rv_slot value) {
        s.append_member(name, std::move(value));
    }
    static void append(Rv_array& array, Rv_slot value) { array.append(std::move(value)); }
};

}  // namespace wynrpc::detail
