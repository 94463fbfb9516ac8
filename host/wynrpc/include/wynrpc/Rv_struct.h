// Rv_struct: named members in the order they were added. Names are unique within a struct; the member
// index (0 to count-1) is the order of addition and the order on the wire.
//
// A union (one of several alternatives) is a plain Rv_struct holding exactly one member, whose name says
// which alternative it is: get_member_index(name) is -1 for an absent one.
//
// Getters by name throw Rv_member_not_found_exception for a missing name and Rv_type_mismatch_exception
// (member kind, asked kind) for a member of another kind; get_member_struct also returns a prenamed
// struct. Adding a name that is already there throws Rv_duplicate_member_exception.
//
// A member holds a view of its name, never a copy: a name added by a caller is interned once for the
// process (Rv_name_pool.h; past the pool's bound the struct keeps its own copy), a prenamed struct's
// names are its table's, and a decoded struct's are the message's own, which the struct keeps alive
// with the other structs decoded from it. A decoded struct keeps its members in its message's arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wynrpc/Rv_arena_allocator.h>
#include <wynrpc/Rv_owned_names.h>
#include <wynrpc/Rv_slot.h>
#include <wynrpc/Rv_value.h>

namespace wynrpc {

class Rv_array;
class Rv_binary;
class Rv_date;
class Rv_file;
class Rv_message;

namespace detail {
struct Rv_tree_access;
}

class Rv_struct : public Rv_value {
public:
    Rv_struct();
    // Its members' room taken from arena, which must outlive the struct.
    explicit Rv_struct(Rv_arena& arena);
    ~Rv_struct() override;

    std::unique_ptr<Rv_value> clone() const override;
    // The same kind, and the same names and values in the same order.
    bool equals(const Rv_value& other) const override;
    RVV get_value_type() const override { return RVV_STRUCT; }
    // begin_struct, then per member visit_member_name and the value's accept, then end_struct.
    bool accept(Rv_visitor& visitor) const override;

    // Removes every member.
    virtual void clear();

    // For a writer that rewrites a struct in place: member index to change (its name stays), null when
    // the struct has no member index; and the removal of member index and every one after it.
    Rv_value* get_member_to_rewrite(int index) noexcept {
        if (index < 0 || index >= get_member_count()) return nullptr;
        return &m_members[static_cast<std::size_t>(index)].value.get();
    }
    void remove_members_from(int index) {
        if (index < 0) throw_bad_removal(index);
        while (get_member_count() > index) m_members.pop_back();
    }
    // Gives member index another name, the value kept (a union rewritten as another alternative).
    // Rv_out_of_range_exception for a bad index, Rv_duplicate_member_exception for another member's
    // name; a prenamed struct refuses, its names being its table's.
    virtual void rename_member(int index, std::string_view name);

    int get_member_count() const noexcept { return static_cast<int>(m_members.size()); }
    // -1 when there is no member of that name.
    int get_member_index(std::string_view name) const noexcept;
    bool has_member(std::string_view name) const noexcept { return get_member_index(name) >= 0; }
    // Rv_out_of_range_exception for a bad index. The view is valid as long as the struct.
    std::string_view get_member_name(int index) const;
    const Rv_value& get_member_value(int index) const;
    const Rv_value& get_member_value(std::string_view name) const;
    RVV get_member_value_type(std::string_view name) const;

    void add_member(std::string_view name, const Rv_value* value);                          // a clone of *value
    void add_member(std::string_view name, const std::uint8_t* bytes, std::size_t length);  // an Rv_binary
    void add_member(std::string_view name, std::string_view text);
    void add_member(std::string_view name, const char* text);
    void add_member(std::string_view name, bool value);
    void add_member(std::string_view name, double value);
    void add_member(std::string_view name, std::uint64_t value);
    void add_member(std::string_view name, std::int64_t value);
    void add_member(std::string_view name, std::uint32_t value);
    void add_member(std::string_view name, std::int32_t value);
    void add_member(std::string_view name, std::uint16_t value);
    void add_member(std::string_view name, std::int16_t value);
    void add_member(std::string_view name, std::uint8_t value);
    void add_member(std::string_view name, std::int8_t value);
    // Adds value, which the struct owns from then on (also when this throws).
    void add_member_and_own(std::string_view name, Rv_value* value);

    std::int8_t get_member_int8(std::string_view name) const;
    std::uint8_t get_member_uint8(std::string_view name) const;
    std::int16_t get_member_int16(std::string_view name) const;
    std::uint16_t get_member_uint16(std::string_view name) const;
    std::int32_t get_member_int32(std::string_view name) const;
    std::uint32_t get_member_uint32(std::string_view name) const;
    std::int64_t get_member_int64(std::string_view name) const;
    std::uint64_t get_member_uint64(std::string_view name) const;
    double get_member_double(std::string_view name) const;
    bool get_member_bool(std::string_view name) const;
    const std::string& get_member_string(std::string_view name) const;
    const Rv_array* get_member_array(std::string_view name) const;
    const Rv_struct* get_member_struct(std::string_view name) const;
    const Rv_date* get_member_date(std::string_view name) const;
    const Rv_binary* get_member_binary(std::string_view name) const;
    const Rv_file* get_member_file(std::string_view name) const;
    const Rv_message* get_member_message(std::string_view name) const;

protected:
    Rv_struct(const Rv_struct& other);

    // Every addition by name comes here; the base refuses a duplicate name, a prenamed struct also checks
    // the name against its table.
    virtual void insert_member(std::string_view name, Rv_slot&& value);
    // Room for count members without growing.
    void reserve_members(int count);
    // Appends without any check; name must live as long as the struct (a table's, an interned one or
    // one of the names the struct keeps).
    void append_member(std::string_view name, Rv_slot&& value);
    // The names the struct keeps alive for its members (and a prenamed struct for its table).
    void keep_names(std::shared_ptr<const Rv_owned_names> names) { m_keptNames = std::move(names); }

private:
    friend struct detail::Rv_tree_access;

    struct Member {
        Member(std::string_view name_, Rv_slot&& value_) : name(name_), value(std::move(value_)) {}

        std::string_view name;
        Rv_slot value;
    };

    static constexpr std::size_t FIRST_MEMBER_ROOM = 4;

    [[noreturn]] void throw_bad_removal(int index) const;
    const Rv_value& member(std::string_view name, RVV kind) const;
    void add_owned(std::string_view name, Rv_slot&& value);
    // The pool's copy of a caller's name, or past the pool's bound one the struct keeps itself.
    std::string_view kept_name(std::string_view name);

    std::vector<Member, Rv_arena_allocator<Member>> m_members;
    std::shared_ptr<const Rv_owned_names> m_keptNames;
};

}  // namespace wynrpc
