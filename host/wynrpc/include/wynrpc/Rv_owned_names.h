// Member names that structs own together: a decoded message's names, shared by every struct decoded
// from it, a prenamed struct's own table (names, then the null-terminated table of their texts), or a
// name a struct was given past the name pool's bound, linked to the names it kept before.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wynrpc {

struct Rv_owned_names {
    std::vector<std::string> names;
    std::vector<const char*> table;
    std::shared_ptr<const Rv_owned_names> earlier;
};

std::shared_ptr<const Rv_owned_names> own_names(std::vector<std::string> names);

}  // namespace wynrpc
