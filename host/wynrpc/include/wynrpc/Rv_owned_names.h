// Member names that structs own together: a decoded message's names, shared by every struct decoded
// from it, or a prenamed struct's own table (names, then the null-terminated table of their texts).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wynrpc {

struct Rv_owned_names {
    std::vector<std::string> names;
    std::vector<const char*> table;
};

std::shared_ptr<const Rv_owned_names> own_names(std::vector<std::string> names);

}  // namespace wynrpc
