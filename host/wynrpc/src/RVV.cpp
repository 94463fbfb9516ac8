/*
 * Gives a kind's name by using its number as the index into a table; numbers outside 0 to
 * RVV_LAST, such as -1, give "unknown".
 */
#include <wynrpc/RVV.h>

namespace wynrpc {

const char* rvv_name(std::int32_t kind) noexcept {
    static constexpr const char* NAMES[] = {
        "int8",   "uint8",  "int16", "uint16", "int32", "uint32", "int64",           "uint64", "double",  "bool",
        "string", "binary", "date",  "file",   "array", "struct", "prenamed struct", "header", "message",
    };
    static_assert(sizeof NAMES / sizeof NAMES[0] == RVV_LAST + 1);
    return kind >= 0 && kind <= RVV_LAST ? NAMES[kind] : "unknown";
}

}  // namespace wynrpc
