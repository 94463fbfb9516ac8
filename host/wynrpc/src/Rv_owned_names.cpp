#include <wynrpc/Rv_owned_names.h>

#include <wynrpc/Rv_arena.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace wynrpc {

namespace {

// Takes the block of the shared names with extra bytes of room after it and tells where that room is.
// The block's size is a multiple of its alignment, which a pointer's is no more than, so the room
// is aligned for the tables that go first in it.
template <typename T>
struct WithRoom {
    using value_type = T;

    WithRoom(std::size_t extra_, std::byte** room_) noexcept : extra(extra_), room(room_) {}
    template <typename U>
    WithRoom(const WithRoom<U>& other) noexcept : extra(other.extra), room(other.room) {}

    T* allocate(std::size_t n) {
        auto* block = static_cast<std::byte*>(::operator new(n * sizeof(T) + extra));
        *room = block + n * sizeof(T);
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t /*n*/) noexcept { ::operator delete(block); }

    template <typename U>
    bool operator==(const WithRoom<U>& other) const noexcept {
        return extra == other.extra;
    }

    std::size_t extra;
    std::byte** room;
};

// The names' block, with arenaSize bytes of room for an arena after the names, aligned for it.
std::shared_ptr<Rv_owned_names> MakeOwnedNames(std::size_t textSize, std::size_t tableSize, std::size_t arenaSize) {
    constexpr std::size_t ARENA_ALIGNMENT = alignof(Rv_arena);
    const std::size_t arenaPart = arenaSize == 0 ? 0 : arenaSize + ARENA_ALIGNMENT - 1;
    std::byte* room = nullptr;
    auto owned = std::allocate_shared<Rv_owned_names>(
        WithRoom<Rv_owned_names>(tableSize * sizeof(const char*) + textSize + arenaPart, &room));
    auto* table = reinterpret_cast<const char**>(room);
    std::uninitialized_default_construct_n(table, tableSize);
    owned->table = std::span<const char*>(table, tableSize);
    owned->text = std::span<char>(reinterpret_cast<char*>(table + tableSize), textSize);
    if (arenaSize != 0) {
        std::byte* after = reinterpret_cast<std::byte*>(owned->text.data() + textSize);
        const std::size_t padding = (0 - reinterpret_cast<std::uintptr_t>(after)) & (ARENA_ALIGNMENT - 1);
        owned->arenaRoom = std::span<std::byte>(after + padding, arenaSize);
    }
    return owned;
}

}  // namespace

std::shared_ptr<Rv_owned_names> make_owned_names(std::size_t textSize, std::size_t tableSize) {
    return MakeOwnedNames(textSize, tableSize, 0);
}

// Besides the room asked for, the block holds the count of owners and the names' spans (their size here
// a near bound), the tables and the names.
std::shared_ptr<Rv_owned_names> make_owned_names_and_arena_room(std::size_t textSize, std::size_t tableSize,
                                                                std::size_t arenaSize) {
    constexpr std::size_t POINTER = sizeof(const char*);
    const std::size_t namesSize = 4 * POINTER + sizeof(Rv_owned_names) + tableSize * POINTER + textSize;
    const std::size_t smallLeft = namesSize + sizeof(Rv_arena) < Rv_arena::SMALL_BLOCK_SIZE
                                      ? Rv_arena::SMALL_BLOCK_SIZE - namesSize
                                      : sizeof(Rv_arena);
    const std::size_t size = std::max(smallLeft, sizeof(Rv_arena) + arenaSize);
    return MakeOwnedNames(textSize, tableSize, size);
}

std::shared_ptr<const Rv_owned_names> own_names(const std::vector<std::string>& names) {
    const auto nameAt = [&](std::size_t i) -> const std::string& { return names[i]; };
    std::shared_ptr<Rv_owned_names> owned = make_owned_names(text_size(names.size(), nameAt), names.size() + 1);
    auto next = owned->table.begin();
    copy_names(*owned, names.size(), nameAt, [&](std::string_view copy) { *next++ = copy.data(); });
    *next = nullptr;
    return owned;
}

}  // namespace wynrpc
