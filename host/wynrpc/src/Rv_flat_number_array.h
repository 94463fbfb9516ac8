// Rv_flat_number_array: a decoded array of numbers or bools of one kind (the class Scalar of
// Rv_scalar.h), kept as a span of plain values in the message's arena (Rv_flat_array.h).
#pragma once

#include "Rv_flat_array.h"

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_scalar.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace wynrpc::detail {

// Scalar must provide value_type, KIND, construction from a value and accept. The values are
// stored bare, and a Scalar is built only for the moment an element is walked.
template <typename Scalar>
class Rv_flat_number_array final : public Rv_flat_array {
public:
    using value_type = typename Scalar::value_type;

    // values must outlive the array (its message's arena does).
    explicit Rv_flat_number_array(std::span<const value_type> values) : Rv_flat_array(Scalar::KIND), m_values(values) {}

    int get_member_count() const override { return static_cast<int>(m_values.size()); }

    // Each getter names its own kind and return type; get then settles at compile time whether
    // that kind is the array's or is refused.
    std::int8_t get_member_int8(int i) const override { return get<RVV_INT8, std::int8_t>(i); }
    std::uint8_t get_member_uint8(int i) const override { return get<RVV_UINT8, std::uint8_t>(i); }
    std::int16_t get_member_int16(int i) const override { return get<RVV_INT16, std::int16_t>(i); }
    std::uint16_t get_member_uint16(int i) const override { return get<RVV_UINT16, std::uint16_t>(i); }
    std::int32_t get_member_int32(int i) const override { return get<RVV_INT32, std::int32_t>(i); }
    std::uint32_t get_member_uint32(int i) const override { return get<RVV_UINT32, std::uint32_t>(i); }
    std::int64_t get_member_int64(int i) const override { return get<RVV_INT64, std::int64_t>(i); }
    std::uint64_t get_member_uint64(int i) const override { return get<RVV_UINT64, std::uint64_t>(i); }
    double get_member_double(int i) const override { return get<RVV_DOUBLE, double>(i); }
    bool get_member_bool(int i) const override { return get<RVV_BOOL, bool>(i); }

private:
    // No conversion between kinds takes place. For uint16 values {7, 9}, get_member_uint16(1)
    // returns 9 while get_member_int32(1) throws a type mismatch, although 9 would fit.
    template <RVV Asked, typename T>
    T get(int index) const {
        if constexpr (Asked == Scalar::KIND) {
            check_index(index);
            return m_values[static_cast<std::size_t>(index)];
        } else {
            // The index is still checked before the kind, inside refuse.
            refuse(index, Asked);
        }
    }

    // The index is not checked here: it comes from the walk over this array, not from a reader.
    bool accept_element(int index, Rv_visitor& visitor) const override {
        return Scalar(m_values[static_cast<std::size_t>(index)]).accept(visitor);
    }
    // The static type value_type picks the add_member overload. The index comes from clone's loop,
    // which stays below the member count.
    void copy_element(int index, Rv_array& copy) const override { copy.add_member(m_values[static_cast<std::size_t>(index)]); }

    // A view only: destroying the array leaves the values alone.
    std::span<const value_type> m_values;
};

}  // namespace wynrpc::detail
