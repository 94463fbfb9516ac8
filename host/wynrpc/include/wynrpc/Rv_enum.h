// Enumerations travel as their names. A name table is an array of {value, name} pairs ended by {0,
// nullptr}; a null table is an empty one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wynrpc {

struct Rvs_enum_pair {
    std::int32_t value;
    const char* name;
};

// The name of the first pair with this value; for a value the table lacks, "<unknown enum 42>" (never
// an empty or null text).
std::string rvs_enum_to_string(std::int32_t value, const Rvs_enum_pair* table);

// The value of the first pair with this name (case-sensitive); Rv_unknown_enum_exception for a name the
// table lacks.
std::int32_t rvs_string_to_enum(std::string_view name, const Rvs_enum_pair* table);

}  // namespace wynrpc
