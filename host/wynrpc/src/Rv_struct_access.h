// Unchecked appends for the wire decoder, which checks names itself (private to the library).
#pragma once

#include <wynrpc/Rv_struct.h>

namespace wynrpc::detail {

struct Rv_struct_access {
    static void append(Rv_struct& s, std::string_view name, std::unique_ptr<Rv_value> value) {
        s.append_member(name, std::move(value));
    }
};

}  // namespace wynrpc::detail
