/*
 * Gives flat arrays their shared behaviour: copying, walking, index checks and the refusal of
 * getters for other kinds. A subclass overrides the getter of the kind it stores and supplies
 * accept_element and copy_element, which accept and clone call for the elements. The getters left
 * as they are here end in refuse, which throws.
 */
#include "Rv_flat_array.h"

#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_resumable_walk.h>

namespace wynrpc::detail {

std::unique_ptr<Rv_value> Rv_flat_array::clone() const {
    auto copy = std::make_unique<Rv_array>();
    const int count = get_member_count();
    copy->reserve(count);
    for (int i = 0; i < count; ++i) copy_element(i, *copy);
    return copy;
}

bool Rv_flat_array::accept(Rv_visitor& visitor) const {
    return WalkResumably(*this, visitor, [&](int index) { return accept_element(index, visitor); });
}

RVV Rv_flat_array::get_member_value_type(int index) const {
    check_index(index);
    return m_kind;
}

// For an empty array no index passes, and the exception's range is [0, -1].
void Rv_flat_array::check_index(int index) const {
    const int count = get_member_count();
    if (index < 0 || index >= count) throw Rv_out_of_range_exception(index, 0, count - 1);
}

// The index goes first, so index 5 of three strings asked for as a bool is reported as out of
// range, and index 1 as a type mismatch.
void Rv_flat_array::refuse(int index, RVV asked) const {
    check_index(index);
    throw Rv_type_mismatch_exception(m_kind, asked);
}

// These bodies need no return statement, since refuse is [[noreturn]].
std::int8_t Rv_flat_array::get_member_int8(int i) const { refuse(i, RVV_INT8); }
std::uint8_t Rv_flat_array::get_member_uint8(int i) const { refuse(i, RVV_UINT8); }
std::int16_t Rv_flat_array::get_member_int16(int i) const { refuse(i, RVV_INT16); }
std::uint16_t Rv_flat_array::get_member_uint16(int i) const { refuse(i, RVV_UINT16); }
std::int32_t Rv_flat_array::get_member_int32(int i) const { refuse(i, RVV_INT32); }
std::uint32_t Rv_flat_array::get_member_uint32(int i) const { refuse(i, RVV_UINT32); }
std::int64_t Rv_flat_array::get_member_int64(int i) const { refuse(i, RVV_INT64); }
std::uint64_t Rv_flat_array::get_member_uint64(int i) const { refuse(i, RVV_UINT64); }
double Rv_flat_array::get_member_double(int i) const { refuse(i, RVV_DOUBLE); }
bool Rv_flat_array::get_member_bool(int i) const { refuse(i, RVV_BOOL); }
const std::string& Rv_flat_array::get_member_string(int i) const { refuse(i, RVV_STRING); }
const Rv_array* Rv_flat_array::get_member_array(int i) const { refuse(i, RVV_ARRAY); }
const Rv_struct* Rv_flat_array::get_member_struct(int i) const { refuse(i, RVV_STRUCT); }
const Rv_date* Rv_flat_array::get_member_date(int i) const { refuse(i, RVV_DATE); }
const Rv_binary* Rv_flat_array::get_member_binary(int i) const { refuse(i, RVV_BINARY); }
const Rv_file* Rv_flat_array::get_member_file(int i) const { refuse(i, RVV_FILE); }
const Rv_message* Rv_flat_array::get_member_message(int i) const { refuse(i, RVV_MESSAGE); }

}  // namespace wynrpc::detail
