/*
 * Builds each exception's message from the constructor's arguments and also keeps those arguments
 * as fields, so that a handler can read them without parsing the text. Kinds are shown through
 * KindText, by name and number.
 */
#include <wynrpc/Rv_exception.h>

namespace wynrpc {

namespace {

std::string KindText(std::int32_t kind) { return std::string(rvv_name(kind)) + " (" + std::to_string(kind) + ")"; }

}  // namespace

Rv_member_not_found_exception::Rv_member_not_found_exception(std::string_view name)
    : Rv_exception("no member \"" + std::string(name) + "\""), m_name(name) {}

Rv_duplicate_member_exception::Rv_duplicate_member_exception(std::string_view name)
    : Rv_exception("duplicate member \"" + std::string(name) + "\""), m_name(name) {}

Rv_type_mismatch_exception::Rv_type_mismatch_exception(std::int32_t actual, std::int32_t requested)
    : Rv_exception("type mismatch: the value is " + KindText(actual) + ", asked for as " + KindText(requested)),
      m_actual(actual),
      m_requested(requested) {}

// Both bounds are inclusive: index 3 of three elements reads "index 3 out of range [0, 2]". An
// empty container passes a max of -1 and reads "[0, -1]".
Rv_out_of_range_exception::Rv_out_of_range_exception(std::int32_t index, std::int32_t min, std::int32_t max)
    : Rv_exception("index " + std::to_string(index) + " out of range [" + std::to_string(min) + ", " +
                   std::to_string(max) + "]"),
      m_index(index),
      m_min(min),
      m_max(max) {}

Rv_unknown_enum_exception::Rv_unknown_enum_exception(std::string_view name)
    : Rv_exception("unknown enumeration name \"" + std::string(name) + "\""), m_name(name) {}

Rv_wire_error::Rv_wire_error(std::string_view reason, std::size_t offset)
    : Rv_exception("malformed wire data at offset " + std::to_string(offset) + ": " + std::string(reason)),
      m_reason(reason),
      m_offset(offset) {}

}  // namespace wynrpc
