// The walk over a value tree that the wire encoder (and any other reader of a whole tree) drives through
// Rv_value::accept. Every operation returns whether the walk goes on; a false stops it, and accept
// returns false. The defaults accept everything and do nothing.
//
// Arrays can be walked in several goes (the resumable walk). An array whose walk was stopped reports the
// position it stopped at with set_stop_position: 0 when begin_array refused, i + 1 when element i did,
// count + 1 when end_array did. When the visitor walks the same array again it returns true from
// is_resuming with a position r: r = 0 starts afresh; r >= 1 skips begin_array and goes on from element
// r - 1 (the refused one), calling end_array only when the walk gets to position r or beyond. The wire
// encoder never stops a walk.
//
// The wire encoder also hands out the writer its bytes go to (wire_writer), so that an array that knows
// its elements writes them there itself, as its whole walk would, in place of the walk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wynrpc {

class Rv_array;
class Rv_binary;
class Rv_date;
class Rv_file;
class Rv_header;
class Rv_message;
class Rv_struct;
class Rv_wire_writer;

class Rv_visitor {
public:
    virtual ~Rv_visitor() = default;

    virtual bool is_resuming(const Rv_array& /*array*/, int& /*position*/) { return false; }
    virtual void set_stop_position(const Rv_array& /*array*/, int /*position*/) {}
    // The writer of a visitor that encodes and never stops a walk; null for any other.
    virtual Rv_wire_writer* wire_writer() { return nullptr; }

    virtual bool visit_int8(std::int8_t) { return true; }
    virtual bool visit_uint8(std::uint8_t) { return true; }
    virtual bool visit_int16(std::int16_t) { return true; }
    virtual bool visit_uint16(std::uint16_t) { return true; }
    virtual bool visit_int32(std::int32_t) { return true; }
    virtual bool visit_uint32(std::uint32_t) { return true; }
    virtual bool visit_int64(std::int64_t) { return true; }
    virtual bool visit_uint64(std::uint64_t) { return true; }
    virtual bool visit_double(double) { return true; }
    virtual bool visit_bool(bool) { return true; }
    virtual bool visit_string(const std::string&) { return true; }
    virtual bool visit_binary(const Rv_binary&) { return true; }
    virtual bool visit_date(const Rv_date&) { return true; }
    virtual bool visit_file(const Rv_file&) { return true; }
    virtual bool visit_header(const Rv_header&) { return true; }
    // A message nested as a value; the visitor walks into it (Message's groups) if it wants to.
    virtual bool visit_message(const Rv_message&) { return true; }

    // count elements follow, each as one visit (a nested array or struct as its whole walk).
    virtual bool begin_array(const Rv_array& /*array*/, int /*count*/) { return true; }
    virtual bool end_array(const Rv_array& /*array*/) { return true; }

    // Each member is visit_member_name followed by the member's value.
    virtual bool begin_struct(const Rv_struct& /*s*/) { return true; }
    virtual bool visit_member_name(const Rv_struct& /*s*/, int /*index*/, std::string_view /*name*/) { return true; }
    virtual bool end_struct(const Rv_struct& /*s*/) { return true; }
};

}  // namespace wynrpc
