// The kinds of RPC values. Codes 0 to 9 are the simple kinds, the only ones a read-only (backed) array
// holds; their numbers are fixed by the callers (the plug-in writes 1 for address bytes, 3 for lists of
// 16-bit numbers, 5 for lists of 32-bit handles). The other kinds follow; each code is also the value's
// tag on the wire.
#pragma once

#include <cstdint>

namespace wynrpc {

enum RVV : std::int32_t {
    RVV_INT8 = 0,
    RVV_UINT8 = 1,
    RVV_INT16 = 2,
    RVV_UINT16 = 3,
    RVV_INT32 = 4,
    RVV_UINT32 = 5,
    RVV_INT64 = 6,
    RVV_UINT64 = 7,
    RVV_DOUBLE = 8,
    RVV_BOOL = 9,
    RVV_STRING = 10,
    RVV_BINARY = 11,
    RVV_DATE = 12,
    RVV_FILE = 13,
    RVV_ARRAY = 14,
    RVV_STRUCT = 15,
    RVV_PRENAMED_STRUCT = 16,
    RVV_HEADER = 17,
    RVV_MESSAGE = 18,
};

// The last code in use.
inline constexpr std::int32_t RVV_LAST = RVV_MESSAGE;

// Codes 0 to 9.
constexpr bool rvv_is_simple(std::int32_t kind) noexcept { return kind >= RVV_INT8 && kind <= RVV_BOOL; }

// "int8", "uint32", "prenamed struct", ...; "unknown" for a code outside the enumeration.
const char* rvv_name(std::int32_t kind) noexcept;

}  // namespace wynrpc
