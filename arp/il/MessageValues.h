// The values that every writer puts into a message: lists of plain numbers and address bytes as
// read-only arrays (an owned copy when copy is true, else a view of the caller's data, which must then
// outlive the message), and lists of structs each filled by its element writer.
#pragma once

#include "Rv_backed_array.h"
#include "Rv_copy_backed_array.h"

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_prenamed_struct.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace il_values {

template <typename T>
constexpr wynrpc::RVV NumberKind() {
    if constexpr (std::is_same_v<T, std::uint32_t>) return wynrpc::RVV_UINT32;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return wynrpc::RVV_UINT16;
    else static_assert(sizeof(T) == 0, "only u32 and u16 lists are sent");
}

template <typename T>
wynrpc::Rv_array* NewNumberList(const std::vector<T>& values, bool copy) {
    using Iterator = typename std::vector<T>::const_iterator;
    const int count = static_cast<int>(values.size());
    if (copy) return new wynrpc::Rv_copy_backed_array<T, Iterator>(values.begin(), count, NumberKind<T>());
    return new wynrpc::Rv_backed_array<Iterator>(values.begin(), count, NumberKind<T>());
}

inline wynrpc::Rv_array* NewAddressBytes(const unsigned char* bytes, int width, bool copy) {
    if (copy) return new wynrpc::Rv_copy_backed_array<unsigned char, const unsigned char*>(bytes, width, wynrpc::RVV_UINT8);
    return new wynrpc::Rv_backed_array<const unsigned char*>(bytes, width, wynrpc::RVV_UINT8);
}

// write(struct, element, copy) fills one new prenamed struct per element, in order.
template <typename T, typename Writer>
wynrpc::Rv_array* NewStructList(const std::vector<T>& elements, Writer write, bool copy) {
    auto array = std::make_unique<wynrpc::Rv_array>();
    array->reserve(static_cast<int>(elements.size()));
    for (const T& element : elements) {
        auto value = std::make_unique<wynrpc::Rv_prenamed_struct>();
        write(value.get(), element, copy);
        array->add_member_and_own(value.release());
    }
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
