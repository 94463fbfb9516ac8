/*
 * Translates enum values to names and back by scanning a table that ends at a null name; a null
 * table counts as empty.
 */
#include <wynrpc/Rv_enum.h>

#include <wynrpc/Rv_exception.h>

namespace wynrpc {

std::string rvs_enum_to_string(std::int32_t value, const Rvs_enum_pair* table) {
    for (const Rvs_enum_pair* pair = table; pair != nullptr && pair->name != nullptr; ++pair) {
        if (pair->value == value) return pair->name;
    }
    // A value of 7 that is not listed becomes "<unknown enum 7>" instead of an exception.
    return "<unknown enum " + std::to_string(value) + ">";
}

std::int32_t rvs_string_to_enum(std::string_view name, const Rvs_enum_pair* table) {
    for (const Rvs_enum_pair* pair = table; pair != nullptr && pair->name != nullptr; ++pair) {
        if (name == pair->name) return pair->value;
    }
    throw Rv_unknown_enum_exception(name);
}

}  // namespace wynrpc
