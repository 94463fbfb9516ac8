// The binary wire form of a Message, both ways. The RPC manager encodes every message at send time and
// decodes what comes back; a separate chassis process would read the same bytes.
//
// The form is compact: every member name goes out once per message, in a name table, and members refer
// to it by index; the name table of every prenamed struct goes out once too, in a table of tables.
// Layout, fixed-width numbers big-endian, uv an unsigned LEB128 varint, sv a zigzag-coded one:
//   message  = "WYNR" version:u8(2) names tables body
//   names    = count:uv { str }                        (each name once)
//   tables   = count:uv { name_count:uv { name:uv } }  (each prenamed table once)
//   body     = seq_no:u32 discard_eligible:u8 type:sv request_name:str fault_code:sv fault_string:str
//              group_count:uv { group:sv members }     (groups ascending, each value a struct)
//   str      = length:uv bytes
//   value    = kind:u8 (the RVV code) payload:
//     int8/uint8 1 byte, bool 1 (0 or 1), uint16/uint32/uint64 uv, int16/int32/int64 and date sv,
//     double 8 (IEEE 754 bits), string str, binary length:uv bytes, file name:str length:uv bytes,
//     array count:uv, then when count > 0 element_kind:u8 and the elements: element_kind is the kind all
//       of them share, and each is its payload alone, or WIRE_MIXED_ARRAY and each is a whole value,
//     struct members = count:uv { name:uv value } (names unique),
//     prenamed struct table:uv count:uv { value } (count <= the table's name count),
//     header seq_no:u32 discard_eligible:u8, message body.
// Names and tables appear in the order of their first use: a table uses its names when a struct first
// refers to it. Numbers take their shortest varint and fit their kind. Arrays of any subclass are walked
// through accept and go out as plain arrays. So the encoding of a message is canonical:
// Encode(Decode(bytes)) == bytes.
//
// Decode checks everything: a truncated or corrupt buffer, an unknown kind, a name or table index past its
// table, a count larger than the remaining bytes could hold, trailing bytes or nesting deeper than
// WIRE_MAX_DEPTH raise Rv_wire_error naming what was wrong and where; it never reads past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <wynrpc/Message.h>
#include <wynrpc/WireBuffer.h>

namespace wynrpc {

inline constexpr std::uint8_t WIRE_VERSION = 2;
// The element kind of an array whose elements do not all share one kind.
inline constexpr std::uint8_t WIRE_MIXED_ARRAY = 0xFF;
// Nested arrays, structs and messages, the message's groups counting as level 1.
inline constexpr int WIRE_MAX_DEPTH = 64;

// Rv_wire_error when the message nests deeper than WIRE_MAX_DEPTH; Rv_exception when an array's walk
// disagrees with its count. Encodings run one at a time, on the messages' one thread: the writer keeps
// each kind's names, and a finished block, from one message to the next.
std::vector<std::uint8_t> Encode(const Message& message);
// The same bytes in the block they were written in, without a copy of them: what a transport is handed.
WireBuffer EncodeToBuffer(const Message& message);

Message Decode(std::span<const std::uint8_t> bytes);

}  // namespace wynrpc
