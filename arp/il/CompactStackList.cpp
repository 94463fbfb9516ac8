#include "CompactStackList.h"

#include "InterfaceStackLayout.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace {

using namespace IFSETUP_1_bll;
using il_layout::Address;
using il_layout::Layout;

template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<std::vector<T>> : std::true_type {};

template <typename T>
struct IntegerOf {
    using type = T;
};
template <typename T>
requires std::is_enum_v<T>
struct IntegerOf<T> {
    using type = std::underlying_type_t<T>;
};
template <typename T>
using UnsignedOf = std::make_unsigned_t<typename IntegerOf<T>::type>;

// A number of one byte as it is; a wider one seven bits a byte, low bits first, the top bit set on
// each byte but the last (a negative one as its unsigned bits).
template <typename T>
constexpr std::size_t kNumberRoom = sizeof(T) == 1 ? 1 : (sizeof(T) * 8 + 6) / 7;

template <typename T>
void PutNumber(std::uint8_t*& at, T value) {
    if constexpr (sizeof(T) == 1) {
        *at++ = static_cast<std::uint8_t>(value);
    } else {
        auto bits = static_cast<UnsignedOf<T>>(value);
        for (; bits >= 0x80; bits >>= 7) *at++ = static_cast<std::uint8_t>(bits | 0x80);
        *at++ = static_cast<std::uint8_t>(bits);
    }
}

template <typename T>
T GetNumber(const std::uint8_t*& at) {
    if constexpr (sizeof(T) == 1) {
        return static_cast<T>(*at++);
    } else {
        using Unsigned = UnsignedOf<T>;
        auto bits = static_cast<Unsigned>(*at & 0x7F);
        for (int shift = 7; *at++ & 0x80; shift += 7)
            bits |= static_cast<Unsigned>(static_cast<Unsigned>(*at & 0x7F) << shift);
        return static_cast<T>(static_cast<typename IntegerOf<T>::type>(bits));
    }
}

template <typename T>
constexpr bool kLaidOut = requires { Layout<T>::members; };

// The most bytes Pack writes of the value.
template <typename T>
std::size_t Room(const T& value) {
    if constexpr (Address<T>) {
        return sizeof value.address;
    } else if constexpr (IsList<T>::value) {
        std::size_t room = kNumberRoom<std::size_t>;
        for (const auto& element : value) room += Room(element);
        return room;
    } else if constexpr (kLaidOut<T>) {
        return std::apply([&](const auto&... field) { return (std::size_t{0} + ... + Room(value.*field.target)); },
                          Layout<T>::members);
    } else {
        return kNumberRoom<T>;
    }
}

// Each member of the type's table in turn; a list as its count, then its elements.
template <typename T>
void Pack(std::uint8_t*& at, const T& value) {
    if constexpr (Address<T>) {
        std::memcpy(at, value.address, sizeof value.address);
        at += sizeof value.address;
    } else if constexpr (IsList<T>::value) {
        PutNumber(at, value.size());
        for (const auto& element : value) Pack(at, element);
    } else if constexpr (kLaidOut<T>) {
        std::apply([&](const auto&... field) { (Pack(at, value.*field.target), ...); }, Layout<T>::members);
    } else {
        PutNumber(at, value);
    }
}

// Reads back what Pack wrote; a list keeps its room.
template <typename T>
void Unpack(const std::uint8_t*& at, T& value) {
    if constexpr (Address<T>) {
        std::memcpy(value.address, at, sizeof value.address);
        at += sizeof value.address;
    } else if constexpr (IsList<T>::value) {
        value.resize(GetNumber<std::size_t>(at));
        for (auto& element : value) Unpack(at, element);
    } else if constexpr (kLaidOut<T>) {
        std::apply([&](const auto&... field) { (Unpack(at, value.*field.target), ...); }, Layout<T>::members);
    } else {
        value = GetNumber<T>(at);
    }
}

}  // namespace

CompactStackList::CompactStackList(std::initializer_list<NetworkInterfaceStack_t> stacks) {
    reserve(stacks.size());
    for (const NetworkInterfaceStack_t& stack : stacks) push_back(stack);
}

void CompactStackList::push_back(const NetworkInterfaceStack_t& stack) {
    const std::size_t begin = m_ends.empty() ? 0 : m_ends.back();
    const std::size_t room = Room(stack);
    if (m_bytes.size() < begin + room) Grow(std::max(begin + room, m_bytes.size() + m_bytes.size() / 2));
    std::uint8_t* at = m_bytes.data() + begin;
    Pack(at, stack);
    const auto end = static_cast<std::size_t>(at - m_bytes.data());
    // The stacks of one request mostly have one shape: room for the rest, each up to an eighth larger
    // than the first (their handles grow), and for the last one's most.
    if (m_ends.empty() && m_ends.capacity() > 1) Grow(end * (m_ends.capacity() - 1) / 8 * 9 + room);
    m_ends.push_back(end);
}

void CompactStackList::Grow(std::size_t size) {
    if (size <= m_bytes.size()) return;
    // Exactly: the vector's own growth would double it, and the room is written (zeros) at once.
    m_bytes.reserve(size);
    m_bytes.resize(size);
}

const NetworkInterfaceStack_t& CompactStackList::operator[](std::size_t index) const {
    // One scratch stack for every list, its lists' room kept: each stack read back is written or
    // encoded before the next is read (the plug-in runs on one thread).
    static NetworkInterfaceStack_t read;
    const std::uint8_t* at = m_bytes.data() + (index == 0 ? 0 : m_ends[index - 1]);
    Unpack(at, read);
    return read;
}
