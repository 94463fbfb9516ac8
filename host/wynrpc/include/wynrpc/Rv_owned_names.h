// Member names that structs own together: a decoded message's names and tables, shared by every struct
// decoded from it, a prenamed struct's own table, or a name a struct was given past the name pool's
// bound, linked to the names it kept before.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wynrpc {

struct Rv_owned_names {
    // The names, each followed by a NUL, in one block.
    std::string text;
    // Null-terminated tables of pointers into text, one after the other.
    std::vector<const char*> table;
    std::shared_ptr<const Rv_owned_names> earlier;
};

// Copies count names, nameAt(i) each, into owned's text, each followed by a NUL, in one allocation;
// then hands each copy, in order, to copied.
template <typename NameAt, typename Copied>
void copy_names(Rv_owned_names& owned, std::size_t count, NameAt nameAt, Copied copied) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) size += std::string_view(nameAt(i)).size() + 1;
    owned.text.reserve(size);
    for (std::size_t i = 0; i < count; ++i) owned.text.append(nameAt(i)).push_back('\0');
    const char* name = owned.text.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view copy(name, std::string_view(nameAt(i)).size());
        copied(copy);
        name += copy.size() + 1;
    }
}

// One table of copies of names.
std::shared_ptr<const Rv_owned_names> own_names(const std::vector<std::string>& names);

}  // namespace wynrpc
