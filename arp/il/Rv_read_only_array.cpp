/*
 * Gives number arrays kept by a subclass the reading and walking half of the array interface and
 * blocks the changing half. A typed getter goes through checked_element to the subclass's
 * stored_element, while accept first offers the elements as one run and otherwise visits them
 * singly. Both paths carry an element as a 64-bit unsigned number and cast it back to the array's
 * kind at the end. Calls that would change the array end in refuse, which throws, unless a
 * subclass overrides them as Rv_copy_backed_array does with reserve.
 */
#include "Rv_read_only_array.h"

#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_resumable_walk.h>
#include <wynrpc/Rv_visitor.h>

#include <memory>

namespace wynrpc {

bool Rv_read_only_array::equals(const Rv_value& /*other*/) const { return false; }

bool Rv_read_only_array::visit_element(Rv_visitor& visitor, int index) const {
    // Widening sign-extends a negative element and the cast below cuts it back: an int8 of -1
    // arrives as 64 one bits and is visited as -1.
    const std::uint64_t value = stored_element(index);
    switch (m_kind) {
        case RVV_INT8: return visitor.visit_int8(static_cast<std::int8_t>(value));
        case RVV_UINT8: return visitor.visit_uint8(static_cast<std::uint8_t>(value));
        case RVV_INT16: return visitor.visit_int16(static_cast<std::int16_t>(value));
        case RVV_UINT16: return visitor.visit_uint16(static_cast<std::uint16_t>(value));
        case RVV_INT32: return visitor.visit_int32(static_cast<std::int32_t>(value));
        case RVV_UINT32: return visitor.visit_uint32(static_cast<std::uint32_t>(value));
        case RVV_INT64: return visitor.visit_int64(static_cast<std::int64_t>(value));
        case RVV_UINT64: return visitor.visit_uint64(value);
        case RVV_DOUBLE: return visitor.visit_double(static_cast<double>(value));
        case RVV_BOOL: return visitor.visit_bool(value != 0);
        default: throw Rv_exception("invalid use of Rv_backed_array: supports only simple RVV types");
    }
}

bool Rv_read_only_array::accept(Rv_visitor& visitor) const {
    // Tested up front because the default case in visit_element runs only when there is an
    // element: an empty array of a non-simple kind would otherwise pass unnoticed.
    if (!rvv_is_simple(m_kind)) throw Rv_exception("invalid use of Rv_backed_array: supports only simple RVV types");
    // write_run returns false before writing anything, so falling through to the walk cannot
    // output elements twice. A contiguous uint32_t list of kind RVV_UINT32 goes out here; the same
    // list declared RVV_INT32 is walked.
    if (Rv_wire_writer* wire = visitor.wire_writer(); wire != nullptr && write_run(*wire)) return true;
    return WalkResumably(*this, visitor, [&](int index) { return visit_element(visitor, index); });
}

void Rv_read_only_array::refuse(const char* operation) {
    throw Rv_exception(std::string(operation) + "() is not supported by backed arrays");
}

// Zero is accepted and gives an empty array. Returning the count lets subclasses check it inside
// an initializer or argument, before they touch the iterator; their assign therefore leaves the
// array as it was when the count is refused.
int Rv_read_only_array::checked_count(int count) {
    if (count < 0) throw Rv_out_of_range_exception(count, 0, INT32_MAX);
    return count;
}

void Rv_read_only_array::clear() { refuse("clear"); }
void Rv_read_only_array::reserve(int /*count*/) { refuse("reserve"); }

void Rv_read_only_array::add_member(const Rv_value*) { refuse("add_member"); }
void Rv_read_only_array::add_member(const char*, std::size_t) { refuse("add_member"); }
void Rv_read_only_array::add_member(const std::uint8_t*, std::size_t) { refuse("add_member"); }
void Rv_read_only_array::add_member(const Rv_binary*) { refuse("add_member"); }
void Rv_read_only_array::add_member(std::string_view) { refuse("add_member"); }
void Rv_read_only_array::add_member(const char*) { refuse("add_member"); }
void Rv_read_only_array::add_member(bool) { refuse("add_member"); }
void Rv_read_only_array::add_member(double) { refuse("add_member"); }
void Rv_read_only_array::add_member(std::uint64_t) { refuse("add_member"); }
void Rv_read_only_array::add_member(std::int64_t) { refuse("add_member"); }
void Rv_read_only_array::add_member(std::uint32_t) { refuse("add_member"); }
void Rv_read_only_array::add_member(std::int32_t) { refuse("add_member"); }
void Rv_read_only_array::add_member(std::uint16_t) { refuse("add_member"); }
void Rv_read_only_array::add_member(std::int16_t) { refuse("add_member"); }
void Rv_read_only_array::add_member(std::uint8_t) { refuse("add_member"); }
void Rv_read_only_array::add_member(std::int8_t) { refuse("add_member"); }

void Rv_read_only_array::add_member_and_own(Rv_value* value) {
    // Ownership is taken before the throw so that unwinding deletes value; a caller that catches
    // the exception must not delete it again. Null is harmless here.
    std::unique_ptr<Rv_value> owned(value);
    refuse("add_member_and_own");
}

void Rv_read_only_array::check_index(int index) const {
    const int count = get_member_count();
    // With 3 elements the allowed range is 0 to 2. An empty array reports 0 to -1 and refuses
    // every index.
    if (index < 0 || index >= count) throw Rv_out_of_range_exception(index, 0, count - 1);
}

std::uint64_t Rv_read_only_array::checked_element(int index, RVV requested) const {
    // The kind must match exactly, with no widening: get_member_uint32 on an RVV_UINT16 array
    // throws. On a 3-element array, index 9 with the wrong kind reports the mismatch, not the
    // range.
    if (requested != m_kind) throw Rv_type_mismatch_exception(m_kind, requested);
    // Must precede stored_element, which the subclasses implement without a range check of their
    // own.
    check_index(index);
    return stored_element(index);
}

RVV Rv_read_only_array::get_member_value_type(int index) const {
    check_index(index);
    return m_kind;
}

std::int8_t Rv_read_only_array::get_member_int8(int i) const {
    // The declared kind decides how the bits are read, not the subclass's element type: an
    // unsigned char 200 in an RVV_INT8 array comes back as -56, the same value a visitor gets.
    return static_cast<std::int8_t>(checked_element(i, RVV_INT8));
}
std::uint8_t Rv_read_only_array::get_member_uint8(int i) const {
    return static_cast<std::uint8_t>(checked_element(i, RVV_UINT8));
}
std::int16_t Rv_read_only_array::get_member_int16(int i) const {
    return static_cast<std::int16_t>(checked_element(i, RVV_INT16));
}
std::uint16_t Rv_read_only_array::get_member_uint16(int i) const {
    return static_cast<std::uint16_t>(checked_element(i, RVV_UINT16));
}
std::int32_t Rv_read_only_array::get_member_int32(int i) const {
    return static_cast<std::int32_t>(checked_element(i, RVV_INT32));
}
std::uint32_t Rv_read_only_array::get_member_uint32(int i) const {
    return static_cast<std::uint32_t>(checked_element(i, RVV_UINT32));
}
std::int64_t Rv_read_only_array::get_member_int64(int i) const {
    return static_cast<std::int64_t>(checked_element(i, RVV_INT64));
}
std::uint64_t Rv_read_only_array::get_member_uint64(int i) const { return checked_element(i, RVV_UINT64); }
double Rv_read_only_array::get_member_double(int i) const {
    return static_cast<double>(checked_element(i, RVV_DOUBLE));
}
bool Rv_read_only_array::get_member_bool(int i) const { return checked_element(i, RVV_BOOL) != 0; }

// No return is needed here or in the getters below, as refuse is declared noreturn. The index is
// ignored, so even a bad one gives the unsupported-operation error.
const std::string& Rv_read_only_array::get_member_string(int) const { refuse("get_member_string"); }
const Rv_array* Rv_read_only_array::get_member_array(int) const { refuse("get_member_array"); }
const Rv_struct* Rv_read_only_array::get_member_struct(int) const { refuse("get_member_struct"); }
const Rv_date* Rv_read_only_array::get_member_date(int) const { refuse("get_member_date"); }
const Rv_binary* Rv_read_only_array::get_member_binary(int) const { refuse("get_member_binary"); }
const Rv_file* Rv_read_only_array::get_member_file(int) const { refuse("get_member_file"); }
const Rv_message* Rv_read_only_array::get_member_message(int) const { refuse("get_member_message"); }

}  // namespace wynrpc
