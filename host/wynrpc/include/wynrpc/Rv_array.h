// Rv_array: a list of values addressed by index 0 to count-1.
//
// A default-constructed array owns its elements, each an Rv_value of its own kind (a list of structs, a
// list of texts, a list of numbers). Subclasses that keep their elements in their own fields (the
// plug-in's read-only Rv_backed_array and Rv_copy_backed_array) are built through the protected
// constructor, which gives the base no value container, and override the operations below: every
// operation after accept is virtual, in this slot order. The base operations on an array without a
// container: get_member_count 0, reserve does nothing, the others throw Rv_exception.
//
// Typed getters of a plain array check the index (Rv_out_of_range_exception (i, 0, count-1)) and then the
// element's kind (Rv_type_mismatch_exception (element kind, asked kind)); get_member_struct also returns a
// prenamed struct. Adding a null value throws Rv_exception. A decoded array keeps its elements in its
// message's arena; one of a number kind, of texts or of address structs is a subclass that keeps them flat
// there (so get_member_value refuses it, and every change), which a copy turns into a plain array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <wynrpc/Rv_arena_allocator.h>
#include <wynrpc/Rv_slot.h>
#include <wynrpc/Rv_value.h>

namespace wynrpc {

class Rv_binary;
class Rv_date;
class Rv_file;
class Rv_message;
class Rv_struct;

namespace detail {
struct Rv_tree_access;
}

class Rv_array : public Rv_value {
public:
    Rv_array();
    // Its elements' room taken from arena, which must outlive the array.
    explicit Rv_array(Rv_arena& arena);

    std::unique_ptr<Rv_value> clone() const override;
    ~Rv_array() override;
    // Same count, and element i of the same kind and contents for every i (compared through the typed
    // getters, so a plain array can equal a subclass's array).
    bool equals(const Rv_value& other) const override;
    RVV get_value_type() const override { return RVV_ARRAY; }
    // The resumable walk of Rv_visitor.h: begin_array, each element's accept, end_array.
    bool accept(Rv_visitor& visitor) const override;

    virtual void clear();
    virtual void reserve(int count);

    // For a writer that rewrites an array in place: element index to change, null when the array has
    // no element index (or no container); and the removal of element index and every one after it
    // (Rv_exception without a container).
    Rv_value* get_member_to_rewrite(int index) noexcept;
    void remove_members_from(int index);

    // Append one element.
    virtual void add_member(const Rv_value* value);                          // a clone of *value
    virtual void add_member(const char* text, std::size_t length);           // a text of length bytes
    virtual void add_member(const std::uint8_t* bytes, std::size_t length);  // an Rv_binary
    virtual void add_member(const Rv_binary* binary);                        // a clone of *binary
    virtual void add_member(std::string_view text);
    virtual void add_member(const char* text);
    virtual void add_member(bool value);
    virtual void add_member(double value);
    virtual void add_member(std::uint64_t value);
    virtual void add_member(std::int64_t value);
    virtual void add_member(std::uint32_t value);
    virtual void add_member(std::int32_t value);
    virtual void add_member(std::uint16_t value);
    virtual void add_member(std::int16_t value);
    virtual void add_member(std::uint8_t value);
    virtual void add_member(std::int8_t value);
    // Appends value, which the array owns from then on (also when this throws).
    virtual void add_member_and_own(Rv_value* value);

    virtual int get_member_count() const;
    virtual RVV get_member_value_type(int index) const;
    // The kind of every element, when the array knows it without looking at each (a subclass of one
    // element kind); none, the default: each element tells its own.
    virtual std::optional<RVV> get_shared_member_value_type() const { return std::nullopt; }

    virtual std::int8_t get_member_int8(int index) const;
    virtual std::uint8_t get_member_uint8(int index) const;
    virtual std::int16_t get_member_int16(int index) const;
    virtual std::uint16_t get_member_uint16(int index) const;
    virtual std::int32_t get_member_int32(int index) const;
    virtual std::uint32_t get_member_uint32(int index) const;
    virtual std::int64_t get_member_int64(int index) const;
    virtual std::uint64_t get_member_uint64(int index) const;
    virtual double get_member_double(int index) const;
    virtual bool get_member_bool(int index) const;
    virtual const std::string& get_member_string(int index) const;
    virtual const Rv_array* get_member_array(int index) const;
    virtual const Rv_struct* get_member_struct(int index) const;
    virtual const Rv_date* get_member_date(int index) const;
    virtual const Rv_binary* get_member_binary(int index) const;
    virtual const Rv_file* get_member_file(int index) const;
    virtual const Rv_message* get_member_message(int index) const;
    // The bytes of the u8 array member name of the struct at index (an address's), as far as bytes reaches:
    // how many it took. Throws as get_member_struct(index)->get_member_array(name) and its get_member_uint8
    // would for each byte taken.
    virtual std::size_t get_member_struct_bytes(int index, std::string_view name, std::span<std::uint8_t> bytes) const;

    // Element index itself, of an array with a container (Rv_exception otherwise).
    const Rv_value& get_member_value(int index) const;

protected:
    struct no_container_t {
        explicit no_container_t() = default;
    };
    // For subclasses that keep their elements themselves.
    explicit Rv_array(no_container_t);
    // Deep copy (of the container, when there is one).
    Rv_array(const Rv_array& other);

    bool has_container() const noexcept { return m_values.has_value(); }

private:
    friend struct detail::Rv_tree_access;

    using Container = std::vector<Rv_slot, Rv_arena_allocator<Rv_slot>>;

    void append(Rv_slot&& value);
    // The element at index, of kind kind (struct also takes a prenamed struct).
    const Rv_value& element(int index, RVV kind) const;
    Container& container(const char* operation);
    const Container& container(const char* operation) const;

    // In place, so that an array costs no heap node for its container.
    std::optional<Container> m_values;
};

}  // namespace wynrpc
