// Rv_arena_allocator: the allocator of a struct's members and an array's elements. Without an arena it is
// the heap's; with one (a decoded value's containers, a built message's groups) it takes room from the
// arena and gives nothing back alone. A copy of a container is the heap's: a clone never depends on the
// arena of its original.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include <wynrpc/Rv_arena.h>

namespace wynrpc {

template <typename T>
class Rv_arena_allocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    Rv_arena_allocator() noexcept = default;
    explicit Rv_arena_allocator(Rv_arena* arena) noexcept : m_arena(arena) {}
    template <typename U>
    Rv_arena_allocator(const Rv_arena_allocator<U>& other) noexcept : m_arena(other.arena()) {}

    T* allocate(std::size_t count) {
        if (m_arena == nullptr) return std::allocator<T>().allocate(count);
        return static_cast<T*>(m_arena->allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* values, std::size_t count) noexcept {
        if (m_arena == nullptr) std::allocator<T>().deallocate(values, count);
    }

    Rv_arena_allocator select_on_container_copy_construction() const noexcept { return {}; }

    Rv_arena* arena() const noexcept { return m_arena; }
    friend bool operator==(const Rv_arena_allocator& a, const Rv_arena_allocator& b) noexcept {
        return a.m_arena == b.m_arena;
    }

private:
    Rv_arena* m_arena = nullptr;
};

}  // namespace wynrpc
