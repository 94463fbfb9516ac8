// The values that every writer puts into a message: lists of plain numbers and address bytes as
// read-only arrays (an owned copy when copy is true, else a view of the caller's data, which must then
// outlive the message), and lists of structs each filled by its element writer, rewritten in place
// where the list already holds structs.
#pragma once

#include "Rv_backed_array.h"
#include "Rv_copy_backed_array.h"

#include <wynrpc/Message.h>
#include <wynrpc/Rv_arena.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_prenamed_struct.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace il_values {

template <typename T>
constexpr wynrpc::RVV NumberKind() {
    if constexpr (std::is_same_v<T, std::uint32_t>) return wynrpc::RVV_UINT32;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return wynrpc::RVV_UINT16;
    else static_assert(sizeof(T) == 0, "only u32 and u16 lists are sent");
}

// value when it is exactly a V (the class a writer would make), else null.
template <typename V>
V* AsRewritable(wynrpc::Rv_value* value) {
    if (value == nullptr || typeid(*value) != typeid(V)) return nullptr;
    return static_cast<V*>(value);
}

// A V made of args in arena, or on the heap when arena is null.
template <typename V, typename... Args>
V* NewValue(wynrpc::Rv_arena* arena, Args&&... args) {
    if (arena != nullptr) return arena->make<V>(std::forward<Args>(args)...);
    return new V(std::forward<Args>(args)...);
}

// A read-only array of count elements of the kind from begin, in arena or on the heap (NewValue).
template <typename Element, typename Iterator>
wynrpc::Rv_array* NewReadOnlyList(Iterator begin, int count, wynrpc::RVV kind, bool copy,
                                  wynrpc::Rv_arena* arena = nullptr) {
    if (copy) return NewValue<wynrpc::Rv_copy_backed_array<Element, Iterator>>(arena, begin, count, kind);
    return NewValue<wynrpc::Rv_backed_array<Iterator>>(arena, begin, count, kind);
}

// kept made to hold those elements when it is the array NewReadOnlyList would make, of the same kind;
// false, and kept untouched, when it is not.
template <typename Element, typename Iterator>
bool RewriteReadOnlyList(wynrpc::Rv_value* kept, Iterator begin, int count, wynrpc::RVV kind, bool copy) {
    const auto assign = [&](auto* array) {
        if (array == nullptr || array->get_element_kind() != kind) return false;
        array->assign(begin, count);
        return true;
    };
    if (copy) return assign(AsRewritable<wynrpc::Rv_copy_backed_array<Element, Iterator>>(kept));
    return assign(AsRewritable<wynrpc::Rv_backed_array<Iterator>>(kept));
}

template <typename T>
wynrpc::Rv_array* NewNumberList(const std::vector<T>& values, bool copy, wynrpc::Rv_arena* arena) {
    return NewReadOnlyList<T>(values.begin(), static_cast<int>(values.size()), NumberKind<T>(), copy, arena);
}

// Member name of group, the value made by make(arena) in the message's arena where it has one (a message
// built a member at a time), else on the heap (arena null): a request's lists take no heap block each.
template <typename Make>
void AddMemberValue(wynrpc::Message& message, std::int32_t group, std::string_view name, Make make) {
    wynrpc::Rv_arena* arena = message.get_member_arena();
    wynrpc::Rv_value* value = make(arena);
    if (arena != nullptr)
        message.add_member_in_arena(group, name, value);
    else
        message.add_member_and_own(group, name, value);
}

// list made to hold one prenamed struct per element, in order, each filled by write(struct, element):
// a struct the list already holds at that place is rewritten in place, the others are new.
template <typename T, typename Writer>
void WriteStructList(wynrpc::Rv_array& list, const std::vector<T>& elements, Writer write) {
    const int count = static_cast<int>(elements.size());
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const T& element = elements[static_cast<std::size_t>(i)];
        if (auto* kept = AsRewritable<wynrpc::Rv_prenamed_struct>(list.get_member_to_rewrite(i))) {
            write(kept, element);
            continue;
        }
        list.remove_members_from(i);
        auto value = std::make_unique<wynrpc::Rv_prenamed_struct>();
        write(value.get(), element);
        list.add_member_and_own(value.release());
    }
    list.remove_members_from(count);
}

// A new array of one new prenamed struct per element, each filled by write(struct, element, copy).
template <typename T, typename Writer>
wynrpc::Rv_array* NewStructList(const std::vector<T>& elements, Writer write, bool copy) {
    auto array = std::make_unique<wynrpc::Rv_array>();
    WriteStructList(*array, elements, [&](wynrpc::Rv_prenamed_struct* s, const T& element) { write(s, element, copy); });
    return array.release();
}

// A new prenamed struct filled by write(struct, value, copy).
template <typename T, typename Writer>
wynrpc::Rv_prenamed_struct* NewStruct(const T& value, Writer write, bool copy) {
    auto result = std::make_unique<wynrpc::Rv_prenamed_struct>();
    write(result.get(), value, copy);
    return result.release();
}

}  // namespace il_values
