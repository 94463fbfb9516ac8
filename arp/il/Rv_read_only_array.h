// What the two read-only arrays of plain numbers share (Rv_backed_array and Rv_copy_backed_array):
// an Rv_array without a value container whose elements, all of one simple kind (RVV codes 0 to 9), a
// subclass keeps in its own fields. The typed getters check the kind before the index, and the array
// refuses every change and every getter of a non-simple kind. To a wire encoder an array whose
// elements lie in one run of its kind's own width writes them at once, as their walk would.
#pragma once

#include <wynrpc/RVV.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_wire_writer.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

namespace wynrpc {

class Rv_read_only_array : public Rv_array {
public:
    // Never equal, not even to itself: a read-only array is only ever written, never compared.
    bool equals(const Rv_value& other) const override;
    // The resumable walk over the elements, each handed over as a value of the element kind.
    bool accept(Rv_visitor& visitor) const override;

    void clear() override;
    void reserve(int count) override;

    void add_member(const Rv_value* value) override;
    void add_member(const char* text, std::size_t length) override;
    void add_member(const std::uint8_t* bytes, std::size_t length) override;
    void add_member(const Rv_binary* binary) override;
    void add_member(std::string_view text) override;
    void add_member(const char* text) override;
    void add_member(bool value) override;
    void add_member(double value) override;
    void add_member(std::uint64_t value) override;
    void add_member(std::int64_t value) override;
    void add_member(std::uint32_t value) override;
    void add_member(std::int32_t value) override;
    void add_member(std::uint16_t value) override;
    void add_member(std::int16_t value) override;
    void add_member(std::uint8_t value) override;
    void add_member(std::int8_t value) override;
    // Frees value and refuses.
    void add_member_and_own(Rv_value* value) override;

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

    RVV get_element_kind() const noexcept { return m_kind; }

protected:
    explicit Rv_read_only_array(RVV kind) : Rv_array(no_container_t{}), m_kind(kind) {}
    Rv_read_only_array(const Rv_read_only_array& other) = default;

    // Element index (within range) as the unsigned number it is stored as.
    virtual std::uint64_t stored_element(int index) const = 0;
    // Writes the elements to the encoder's writer as one run; false when they are walked instead.
    virtual bool write_run(Rv_wire_writer& /*wire*/) const { return false; }

    // The count values as one run when T is the number type of the array's kind; false else.
    template <typename T>
    bool write_run_of(Rv_wire_writer& wire, const T* values, int count) const {
        if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t> ||
                      std::is_same_v<T, std::uint32_t>) {
            if (m_kind != run_kind<T>()) return false;
            wire.write_array(std::span<const T>(values, static_cast<std::size_t>(count)));
            return true;
        } else {
            return false;
        }
    }

    // count, refused when negative (the elements would lie before begin).
    static int checked_count(int count);
    // The refusal of an operation that a read-only array does not support.
    [[noreturn]] static void refuse(const char* operation);

private:
    template <typename T>
    static constexpr RVV run_kind() {
        if constexpr (std::is_same_v<T, std::uint8_t>) return RVV_UINT8;
        else if constexpr (std::is_same_v<T, std::uint16_t>) return RVV_UINT16;
        else return RVV_UINT32;
    }

    // Element index after the kind and range checks.
    std::uint64_t checked_element(int index, RVV requested) const;
    void check_index(int index) const;
    bool visit_element(Rv_visitor& visitor, int index) const;

    RVV m_kind;
};

}  // namespace wynrpc
