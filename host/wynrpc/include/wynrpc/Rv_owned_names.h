// Member names that structs own together: a decoded message's names and tables, shared by every struct
// decoded from it, a prenamed struct's own table, or a name a struct was given past the name pool's
// bound, linked to the names it kept before. The names and tables are the room of the block that holds
// them with their count of owners: one heap block each, which a decoded message's arena shares.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wynrpc {

struct Rv_owned_names {
    // Null-terminated tables of pointers into text, one after the other.
    std::span<const char*> table;
    // The names, each followed by a NUL.
    std::span<char> text;
    // Room for the arena (Rv_arena.h) of the message decoded with the names and its first values, in
    // their block; empty in any other.
    std::span<std::byte> arenaRoom;
    std::shared_ptr<const Rv_owned_names> earlier;
};

// Room for textSize characters and tableSize pointers, in the one block of the shared names.
std::shared_ptr<Rv_owned_names> make_owned_names(std::size_t textSize, std::size_t tableSize);
// As make_owned_names, with room for a message's arena in the block too: arenaSize bytes at least, and
// what a small block has left after the names.
std::shared_ptr<Rv_owned_names> make_owned_names_and_arena_room(std::size_t textSize, std::size_t tableSize,
                                                                std::size_t arenaSize);

// The room count names, nameAt(i) each, take in text.
template <typename NameAt>
std::size_t text_size(std::size_t count, NameAt nameAt) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) size += std::string_view(nameAt(i)).size() + 1;
    return size;
}

// Copies count names, nameAt(i) each, into owned's text, made for them by text_size, each followed by
// a NUL; then hands each copy, in order, to copied.
template <typename NameAt, typename Copied>
void copy_names(Rv_owned_names& owned, std::size_t count, NameAt nameAt, Copied copied) {
    char* name = owned.text.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view from(nameAt(i));
        std::copy(from.begin(), from.end(), name);
        copied(std::string_view(name, from.size()));
        name += from.size();
        *name++ = '\0';
    }
}

// One table of copies of names.
std::shared_ptr<const Rv_owned_names> own_names(const std::vector<std::string>& names);

}  // namespace wynrpc
