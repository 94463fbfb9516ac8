// The exceptions of wynrpc. Every one derives from Rv_exception, itself a std::runtime_error, and carries
// what a caller needs to report the failure (the member name, the kinds, the index range, the wire offset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <wynrpc/RVV.h>

namespace wynrpc {

class Rv_exception : public std::runtime_error {
public:
    explicit Rv_exception(const std::string& what) : std::runtime_error(what) {}
};

// A member asked for by name is not there (or its group is not).
class Rv_member_not_found_exception : public Rv_exception {
public:
    explicit Rv_member_not_found_exception(std::string_view name);
    const std::string& name() const noexcept { return m_name; }

private:
    std::string m_name;
};

// A member added under a name the struct already has.
class Rv_duplicate_member_exception : public Rv_exception {
public:
    explicit Rv_duplicate_member_exception(std::string_view name);
    const std::string& name() const noexcept { return m_name; }

private:
    std::string m_name;
};

// A value asked for as another kind than it is: (the value's kind, the kind asked for).
class Rv_type_mismatch_exception : public Rv_exception {
public:
    Rv_type_mismatch_exception(std::int32_t actual, std::int32_t requested);
    std::int32_t actual() const noexcept { return m_actual; }
    std::int32_t requested() const noexcept { return m_requested; }

private:
    std::int32_t m_actual;
    std::int32_t m_requested;
};

// An index outside [min, max]; an empty array gives (index, 0, -1).
class Rv_out_of_range_exception : public Rv_exception {
public:
    Rv_out_of_range_exception(std::int32_t index, std::int32_t min, std::int32_t max);
    std::int32_t index() const noexcept { return m_index; }
    std::int32_t min() const noexcept { return m_min; }
    std::int32_t max() const noexcept { return m_max; }

private:
    std::int32_t m_index;
    std::int32_t m_min;
    std::int32_t m_max;
};

// rvs_string_to_enum of a name that the table lacks.
class Rv_unknown_enum_exception : public Rv_exception {
public:
    explicit Rv_unknown_enum_exception(std::string_view name);
    const std::string& name() const noexcept { return m_name; }

private:
    std::string m_name;
};

// Bytes that are not a valid encoding (truncated, corrupt, too deep), or a value that cannot be encoded.
// offset is where the reader (or writer) stood.
class Rv_wire_error : public Rv_exception {
public:
    Rv_wire_error(std::string_view reason, std::size_t offset);
    const std::string& reason() const noexcept { return m_reason; }
    std::size_t offset() const noexcept { return m_offset; }

private:
    std::string m_reason;
    std::size_t m_offset;
};

}  // namespace wynrpc
