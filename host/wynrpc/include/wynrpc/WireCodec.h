// The binary wire form of a Message, both ways. The RPC manager encodes every message at send time and
// decodes what comes back; a separate chassis process would read the same bytes.
//
// Layout, every number big-endian, written field by field:
//   message  = "WYNR" version:u8(1) body
//   body     = seq_no:u32 discard_eligible:u8 type:i32 request_name:str fault_code:i32 fault_string:str
//              group_count:u32 { group:i32 value }   (groups ascending, each value a struct)
//   str      = length:u32 bytes
//   value    = kind:u8 (the RVV code) payload:
//     int8/uint8 1 byte, int16/uint16 2, int32/uint32 4, int64/uint64 8, double 8 (IEEE 754 bits),
//     bool 1 (0 or 1), string str, binary length:u32 bytes, date i64, file name:str length:u32 bytes,
//     array count:u32 { value }, struct count:u32 { name:str value } (names unique),
//     prenamed struct name_count:u32 { name:str } count:u32 { value } (count <= name_count),
//     header seq_no:u32 discard_eligible:u8, message body.
// Arrays of any subclass are walked through accept and go out as plain arrays. The encoding of a message
// is canonical: Encode(Decode(bytes)) == bytes.
//
// Decode checks everything: a truncated or corrupt buffer, an unknown kind, a count larger than the
// remaining bytes could hold, trailing bytes or nesting deeper than WIRE_MAX_DEPTH raise Rv_wire_error
// naming what was wrong and where; it never reads past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <wynrpc/Message.h>

namespace wynrpc {

inline constexpr std::uint8_t WIRE_VERSION = 1;
// Nested arrays, structs and messages, the message's groups counting as level 1.
inline constexpr int WIRE_MAX_DEPTH = 64;

// Rv_wire_error when the message nests deeper than WIRE_MAX_DEPTH; Rv_exception when an array's walk
// disagrees with its count.
std::vector<std::uint8_t> Encode(const Message& message);

Message Decode(std::span<const std::uint8_t> bytes);

}  // namespace wynrpc
