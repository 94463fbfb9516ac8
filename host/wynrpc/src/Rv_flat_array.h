// Rv_flat_array: a decoded array whose elements, all of one kind, lie flat in its message's arena
// (Rv_arena.h) instead of a value node each: numbers as they are (Rv_flat_number_array.h), texts as
// indexes into the array's distinct texts (Rv_flat_text_array.h). Private to the library: readers see an
// Rv_array. Like every decoded value it is read, walked, compared and copied but never changed: every change
// is refused as by an array without a container, and a copy is a plain array of the heap's. The typed
// getters check the index, then the kind, as a plain array's do.
#pragma once

#include <wynrpc/RVV.h>
#include <wynrpc/Rv_array.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace wynrpc::detail {

class Rv_flat_array : public Rv_array {
public:
    // A plain array of the same elements.
    std::unique_ptr<Rv_value> clone() const override;
    // The resumable walk of Rv_visitor.h, each element handed over as a value of the elements' kind.
    bool accept(Rv_visitor& visitor) const override;

    RVV get_member_value_type(int index) const override;
    std::optional<RVV> get_shared_member_value_type() const override { return m_kind; }

    std::int8_t get_member_int8(int index) const override;
    std::uint8_t get_member_uint8(int index) const override;
    std::int16_t get_member_int16(int index) const override;
    std::uint16_t get_member_uint16(int index) const override;
    std::int32_t get_member_int32(int index) const override;
    std::uint32_t get_member_uint32(int index) const override;
    std::int64_t get_member_int64(int index) const override;
    std::uint64_t get_member_uint64(int index) const override;
    double get_member_double(int index) const override;
    bool get_member_bool(int index) const override;
    const std::string& get_member_string(int index) const override;
    const Rv_array* get_member_array(int index) const override;
    const Rv_struct* get_member_struct(int index) const override;
    const Rv_date* get_member_date(int index) const override;
    const Rv_binary* get_member_binary(int index) const override;
    const Rv_file* get_member_file(int index) const override;
    const Rv_message* get_member_message(int index) const override;

protected:
    explicit Rv_flat_array(RVV kind) : Rv_array(no_container_t{}), m_kind(kind) {}

    // Rv_out_of_range_exception for an index past either end.
    void check_index(int index) const;
    // The index checked, then the kind asked for refused.
    [[noreturn]] void refuse(int index, RVV asked) const;

private:
    // Element index walked, or appended to copy.
    virtual bool accept_element(int index, Rv_visitor& visitor) const = 0;
    virtual void copy_element(int index, Rv_array& copy) const = 0;

    RVV m_kind;
};

}  // namespace wynrpc::detail
