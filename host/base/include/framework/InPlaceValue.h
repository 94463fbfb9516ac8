// A small value that an object's store holds in its list of properties, in place of a copy of the
// property: an address, a MAC, a state or a number costs the list entry alone, no heap node.
//
// Held so: a value of a plain type whose bytes tell it (equal values, equal bytes) and that fits the
// entry. The class default's property knows the type: it turns such a value into text and back.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

namespace zel::framework {

using InPlaceValue = std::array<std::byte, 8>;

template <typename T>
inline constexpr bool HELD_IN_PLACE = std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T> &&
                                      sizeof(T) <= sizeof(InPlaceValue);

template <typename T>
InPlaceValue ToInPlace(const T& value) {
    static_assert(HELD_IN_PLACE<T>);
    InPlaceValue held{};
    std::memcpy(held.data(), &value, sizeof(T));
    return held;
}

template <typename T>
T FromInPlace(const InPlaceValue& held) {
    static_assert(HELD_IN_PLACE<T>);
    T value;
    std::memcpy(&value, held.data(), sizeof(T));
    return value;
}

// What the class default's property of a value held in place does for it.
class InPlaceAccess {
public:
    // The text of held, as ToString gives it for a property of that value.
    virtual std::string InPlaceText(const InPlaceValue& held) const = 0;
    // The value of text, checked as a write over was checks it (was itself is not checked again);
    // CZelRunTimeError as FromString raises.
    virtual InPlaceValue InPlaceFromText(const std::string& text, const InPlaceValue& was) const = 0;
    // This property's own value.
    virtual InPlaceValue InPlaceOwnValue() const = 0;

protected:
    ~InPlaceAccess() = default;
};

}  // namespace zel::framework
