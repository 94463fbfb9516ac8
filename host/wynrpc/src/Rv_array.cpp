/*
 * Keeps an ordered array of values, of mixed kinds if need be, in a container of slots. Every add
 * wraps its value in a slot and goes through append; every typed read goes through element, which
 * checks the index and the kind before the cast. A subclass may construct the array without a
 * container and keep its own elements: equals then reads through the getters, while operations
 * that need the container raise Rv_exception.
 */
#include <wynrpc/Rv_array.h>

#include <wynrpc/Rv_binary.h>
#include <wynrpc/Rv_date.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_file.h>
#include <wynrpc/Rv_message.h>
#include <wynrpc/Rv_resumable_walk.h>
#include <wynrpc/Rv_scalar.h>
#include <wynrpc/Rv_struct.h>
#include <wynrpc/Rv_visitor.h>

#include <algorithm>
#include <bit>

namespace wynrpc {

namespace {

// Element i of two arrays of the same count, compared through the virtual getters, so that either side
// may be a subclass that keeps its own elements.
bool ElementsEqual(const Rv_array& a, const Rv_array& b, int i) {
    // The kinds must be the same before any getter is called, as each getter raises for another
    // kind. A plain and a prenamed struct differ here, though one getter reads both.
    const RVV kind = a.get_member_value_type(i);
    if (kind != b.get_member_value_type(i)) return false;
    switch (kind) {
        case RVV_INT8: return a.get_member_int8(i) == b.get_member_int8(i);
        case RVV_UINT8: return a.get_member_uint8(i) == b.get_member_uint8(i);
        case RVV_INT16: return a.get_member_int16(i) == b.get_member_int16(i);
        case RVV_UINT16: return a.get_member_uint16(i) == b.get_member_uint16(i);
        case RVV_INT32: return a.get_member_int32(i) == b.get_member_int32(i);
        case RVV_UINT32: return a.get_member_uint32(i) == b.get_member_uint32(i);
        case RVV_INT64: return a.get_member_int64(i) == b.get_member_int64(i);
        case RVV_UINT64: return a.get_member_uint64(i) == b.get_member_uint64(i);
        case RVV_DOUBLE:
            // Compared by bits, not by value: a NaN equals a NaN of the same bits, and 0.0 differs
            // from -0.0.
            return std::bit_cast<std::uint64_t>(a.get_member_double(i)) ==
                   std::bit_cast<std::uint64_t>(b.get_member_double(i));
        case RVV_BOOL: return a.get_member_bool(i) == b.get_member_bool(i);
        case RVV_STRING: return a.get_member_string(i) == b.get_member_string(i);
        case RVV_BINARY: return a.get_member_binary(i)->equals(*b.get_member_binary(i));
        case RVV_DATE: return a.get_member_date(i)->equals(*b.get_member_date(i));
        case RVV_FILE: return a.get_member_file(i)->equals(*b.get_member_file(i));
        case RVV_ARRAY: return a.get_member_array(i)->equals(*b.get_member_array(i));
        case RVV_STRUCT:
        case RVV_PRENAMED_STRUCT: return a.get_member_struct(i)->equals(*b.get_member_struct(i));
        case RVV_MESSAGE: return a.get_member_message(i)->equals(*b.get_member_message(i));
        default: return false;  // no getter reaches other kinds (headers) of a subclass's elements
    }
}

// A slot with a clone of value, so the caller keeps its own. Null raises an error that names the
// operation.
Rv_slot Required(const Rv_value* value, const char* operation) {
    if (value == nullptr) throw Rv_exception(std::string(operation) + "(): null value");
    return Rv_slot(value->clone());
}

}  // namespace

// An empty container, ready for adds, unlike the no_container_t constructor, which leaves m_values
// without one.
Rv_array::Rv_array() : m_values(std::in_place) {}

// The list of slots takes its room from arena, which must outlive this array.
Rv_array::Rv_array(Rv_arena& arena) : m_values(std::in_place, Rv_arena_allocator<Rv_slot>(&arena)) {}

Rv_array::Rv_array(no_container_t) {}

// Clones each element, so the two arrays share none. A source without a container gives a copy
// without one.
Rv_array::Rv_array(const Rv_array& other) : Rv_value(other) {
    if (!other.m_values) return;
    // A new container with the default allocator, not the source's, so a copy of an array in an
    // arena does not depend on that arena.
    m_values.emplace();
    m_values->reserve(other.m_values->size());
    for (const auto& value : *other.m_values) m_values->push_back(value.clone());
}

Rv_array::~Rv_array() = default;

std::unique_ptr<Rv_value> Rv_array::clone() const { return std::unique_ptr<Rv_value>(new Rv_array(*this)); }

// Arrays are equal when they have the same count and equal elements in the same order.
bool Rv_array::equals(const Rv_value& other) const {
    if (other.get_value_type() != RVV_ARRAY) return false;
    const auto& array = static_cast<const Rv_array&>(other);
    const int count = get_member_count();
    if (count != array.get_member_count()) return false;
    for (int i = 0; i < count; ++i) {
        // With a container on both sides the values are compared directly. If either lacks one,
        // both are read through the getters, which a subclass answers from its own elements.
        const bool equal =
            m_values && array.m_values
                ? (*m_values)[static_cast<std::size_t>(i)].get().equals((*array.m_values)[static_cast<std::size_t>(i)].get())
                : ElementsEqual(*this, array, i);
        if (!equal) return false;
    }
    return true;
}

// The container is asked for first, so an array without one raises before the visitor is called.
bool Rv_array::accept(Rv_visitor& visitor) const {
    const Container& values = container("accept");
    return WalkResumably(*this, visitor,
                         [&](int index) { return values[static_cast<std::size_t>(index)].get().accept(visitor); });
}

void Rv_array::clear() { container("clear").clear(); }

// The element itself, to be changed in place. A bad index or a missing container gives null
// instead of raising. The pointer holds only until elements are added or removed.
Rv_value* Rv_array::get_member_to_rewrite(int index) noexcept {
    if (!m_values || index < 0 || index >= static_cast<int>(m_values->size())) return nullptr;
    return &(*m_values)[static_cast<std::size_t>(index)].get();
}

// Keeps the first index elements: with five, index 2 drops elements 4, 3 and 2. An index at or
// past the count removes nothing.
void Rv_array::remove_members_from(int index) {
    Container& values = container("remove_members_from");
    if (index < 0) throw Rv_out_of_range_exception(index, 0, static_cast<int>(values.size()));
    while (static_cast<int>(values.size()) > index) values.pop_back();
}

// Only a hint, so it does nothing without a container. Zero and negative counts are left out,
// since a negative one would become a huge size_t.
void Rv_array::reserve(int count) {
    if (m_values && count > 0) m_values->reserve(static_cast<std::size_t>(count));
}

// The one way into the container for all adds. When there is none it raises, and the value goes
// with its slot.
void Rv_array::append(Rv_slot&& value) { container("add_member").push_back(std::move(value)); }

void Rv_array::add_member(const Rv_value* value) { append(Required(value, "add_member")); }
// Takes length characters as they are, zero bytes included, where the const char* overload has no
// length to go by.
void Rv_array::add_member(const char* text, std::size_t length) {
    append(Rv_slot(std::make_unique<Rv_string>(std::string_view(text, length))));
}
void Rv_array::add_member(const std::uint8_t* bytes, std::size_t length) {
    append(Rv_slot(std::make_unique<Rv_binary>(bytes, length)));
}
void Rv_array::add_member(const Rv_binary* binary) { append(Required(binary, "add_member")); }
void Rv_array::add_member(std::string_view text) { append(Rv_slot(std::make_unique<Rv_string>(text))); }
void Rv_array::add_member(const char* text) { append(Rv_slot(std::make_unique<Rv_string>(text))); }
// Numbers and bools are handed to the slot by value, while texts and bytes above are made on the
// heap first.
void Rv_array::add_member(bool value) { append(Rv_slot(Rv_bool(value))); }
void Rv_array::add_member(double value) { append(Rv_slot(Rv_double(value))); }
void Rv_array::add_member(std::uint64_t value) { append(Rv_slot(Rv_uint64(value))); }
void Rv_array::add_member(std::int64_t value) { append(Rv_slot(Rv_int64(value))); }
void Rv_array::add_member(std::uint32_t value) { append(Rv_slot(Rv_uint32(value))); }
void Rv_array::add_member(std::int32_t value) { append(Rv_slot(Rv_int32(value))); }
void Rv_array::add_member(std::uint16_t value) { append(Rv_slot(Rv_uint16(value))); }
void Rv_array::add_member(std::int16_t value) { append(Rv_slot(Rv_int16(value))); }
void Rv_array::add_member(std::uint8_t value) { append(Rv_slot(Rv_uint8(value))); }
void Rv_array::add_member(std::int8_t value) { append(Rv_slot(Rv_int8(value))); }

// Owns value before anything can raise, so an array without a container still frees it.
void Rv_array::add_member_and_own(Rv_value* value) {
    std::unique_ptr<Rv_value> owned(value);
    if (owned == nullptr) throw Rv_exception("add_member_and_own(): null value");
    append(Rv_slot(std::move(owned)));
}

// 0 without a container, so a subclass with its own elements has to answer for itself.
int Rv_array::get_member_count() const { return !m_values ? 0 : static_cast<int>(m_values->size()); }

RVV Rv_array::get_member_value_type(int index) const { return get_member_value(index).get_value_type(); }

const Rv_value& Rv_array::get_member_value(int index) const {
    const Container& values = container("get_member_value");
    const int count = static_cast<int>(values.size());
    // For an empty array the range reported is 0 to -1.
    if (index < 0 || index >= count) throw Rv_out_of_range_exception(index, 0, count - 1);
    return values[static_cast<std::size_t>(index)].get();
}

// The element at index, which must be of this kind: numbers are not converted, so an int32 element
// read as int64 raises a type mismatch. The one exception is that a request for a struct also
// takes a prenamed struct; the reverse does not hold.
const Rv_value& Rv_array::element(int index, RVV kind) const {
    const Rv_value& value = get_member_value(index);
    const RVV actual = value.get_value_type();
    if (actual != kind && !(kind == RVV_STRUCT && actual == RVV_PRENAMED_STRUCT)) {
        throw Rv_type_mismatch_exception(actual, kind);
    }
    return value;
}

// The cast here and in the getters below relies on element having checked the kind; the kind asked
// for and the type cast to must stay paired.
std::int8_t Rv_array::get_member_int8(int i) const {
    return static_cast<const Rv_int8&>(element(i, RVV_INT8)).get_value();
}
std::uint8_t Rv_array::get_member_uint8(int i) const {
    return static_cast<const Rv_uint8&>(element(i, RVV_UINT8)).get_value();
}
std::int16_t Rv_array::get_member_int16(int i) const {
    return static_cast<const Rv_int16&>(element(i, RVV_INT16)).get_value();
}
std::uint16_t Rv_array::get_member_uint16(int i) const {
    return static_cast<const Rv_uint16&>(element(i, RVV_UINT16)).get_value();
}
std::int32_t Rv_array::get_member_int32(int i) const {
    return static_cast<const Rv_int32&>(element(i, RVV_INT32)).get_value();
}
std::uint32_t Rv_array::get_member_uint32(int i) const {
    return static_cast<const Rv_uint32&>(element(i, RVV_UINT32)).get_value();
}
std::int64_t Rv_array::get_member_int64(int i) const {
    return static_cast<const Rv_int64&>(element(i, RVV_INT64)).get_value();
}
std::uint64_t Rv_array::get_member_uint64(int i) const {
    return static_cast<const Rv_uint64&>(element(i, RVV_UINT64)).get_value();
}
double Rv_array::get_member_double(int i) const {
    return static_cast<const Rv_double&>(element(i, RVV_DOUBLE)).get_value();
}
bool Rv_array::get_member_bool(int i) const { return static_cast<const Rv_bool&>(element(i, RVV_BOOL)).get_value(); }
const std::string& Rv_array::get_member_string(int i) const {
    return static_cast<const Rv_string&>(element(i, RVV_STRING)).get_value();
}
// The pointer is never null, as a wrong kind or index raises instead. The array still owns the
// value.
const Rv_array* Rv_array::get_member_array(int i) const { return &static_cast<const Rv_array&>(element(i, RVV_ARRAY)); }
const Rv_struct* Rv_array::get_member_struct(int i) const {
    return &static_cast<const Rv_struct&>(element(i, RVV_STRUCT));
}
const Rv_date* Rv_array::get_member_date(int i) const { return &static_cast<const Rv_date&>(element(i, RVV_DATE)); }
const Rv_binary* Rv_array::get_member_binary(int i) const {
    return &static_cast<const Rv_binary&>(element(i, RVV_BINARY));
}
const Rv_file* Rv_array::get_member_file(int i) const { return &static_cast<const Rv_file&>(element(i, RVV_FILE)); }
const Rv_message* Rv_array::get_member_message(int i) const {
    return &static_cast<const Rv_message&>(element(i, RVV_MESSAGE));
}

// Copies the bytes of a uint8 array that is a member of the struct at index, and returns how many.
// The shorter side decides: 4 elements into 16 bytes give 4 and leave the other 12 as they were.
// An element of another kind raises, with those before it already written.
std::size_t Rv_array::get_member_struct_bytes(int index, std::string_view name, std::span<std::uint8_t> bytes) const {
    const Rv_array& member = *get_member_struct(index)->get_member_array(name);
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(member.get_member_count()));
    for (std::size_t i = 0; i < count; ++i) bytes[i] = member.get_member_uint8(static_cast<int>(i));
    return count;
}

// Every operation that needs the container gets it here; operation is the name put in the error.
Rv_array::Container& Rv_array::container(const char* operation) {
    if (!m_values) {
        throw Rv_exception(std::string(operation) + "() is not supported by an Rv_array without a value container");
    }
    return *m_values;
}

const Rv_array::Container& Rv_array::container(const char* operation) const {
    // Casting const away serves only to share the check: the other overload changes nothing, and
    // the result is const again.
    return const_cast<Rv_array*>(this)->container(operation);
}

}  // namespace wynrpc
