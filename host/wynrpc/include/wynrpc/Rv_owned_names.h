// Member names that structs own together: a decoded message's names and tables, shared by every struct
// decoded from it, a prenamed struct's own table, or a name a struct was given past the name pool's
// bound, linked to the names it kept before.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wynrpc {

struct Rv_owned_names {
    // The names, each followed by a NUL, in one block.
    std::string text;
    // Null-terminated tables of pointers into text, one after the other.
    std::vector<const char*> table;
    std::shared_ptr<const Rv_owned_names> earlier;
};

// One table of copies of names.
std::shared_ptr<const Rv_owned_names> own_names(const std::vector<std::string>& names);

}  // namespace wynrpc
