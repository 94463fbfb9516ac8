// Message: one RPC message between the business layer and a port's IL.
//
// A message has a header (Rv_header: sequence number, discard-eligible flag), a type (0 a request or a
// notification, 1 a response, any other a fault; set_fault makes it 2), a request name "module.request"
// ("learning_1.StartLearning"; the module is the text before the first point), a fault code and text,
// and a body of member groups: each group, by number, is a struct of named members. The plug-in puts
// every member in group 1.
//
// Copies are deep. Getters throw as Rv_struct's do; a group that is not there has no member.
//
// A message owns the arena its groups and their members' room live in (Rv_arena.h), and a decoded one
// the arena its values were decoded into: they go with it, freed at once, and so does the arena once
// the last group goes; a copy of the message or of one of its values is the heap's. A decoded message's
// arena lives in the block of its names (Rv_owned_names.h), which outlives it while a copy of one of its
// structs keeps the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wynrpc/Rv_arena_allocator.h>
#include <wynrpc/Rv_header.h>

namespace wynrpc {

class Rv_arena;
class Rv_array;
class Rv_binary;
class Rv_date;
class Rv_file;
class Rv_message;
class Rv_struct;
class Rv_value;
struct Rv_owned_names;

namespace detail {
struct Rv_tree_access;
}

inline constexpr std::int32_t MSG_TYPE_REQUEST = 0;
inline constexpr std::int32_t MSG_TYPE_NOTIFICATION = 0;
inline constexpr std::int32_t MSG_TYPE_RESPONSE = 1;
inline constexpr std::int32_t MSG_TYPE_FAULT = 2;

class Message {
public:
    Message();
    ~Message();
    Message(const Message& other);
    Message& operator=(const Message& other);
    Message(Message&& other) noexcept;
    Message& operator=(Message&& other) noexcept;

    // Everything back to a new message's state.
    void clear();
    // Empties (and drops) one member group; the rest of the message stays.
    void clear(std::int32_t group);
    // Empties (and drops) every member group, and the arena they lived in; the name, header and type stay.
    void clear_groups() noexcept;

    std::int32_t get_msg_type() const noexcept { return m_type; }
    void set_msg_type(std::int32_t type) noexcept { m_type = type; }

    const std::string& get_request_name() const noexcept { return m_name != nullptr ? *m_name : no_text(); }
    void set_request_name(std::string_view name);
    // "learning_1" of "learning_1.StartLearning"; the whole name when it has no point.
    std::string get_module() const;
    // "StartLearning" of "learning_1.StartLearning"; empty when the name has no point.
    std::string get_method() const;

    Rv_header& get_header() noexcept { return m_header; }
    const Rv_header& get_header() const noexcept { return m_header; }

    // Makes the message a fault (type 2) with this code and text.
    void set_fault(std::int32_t code, std::string_view text);
    std::int32_t get_fault_code() const noexcept { return m_faultCode; }
    const std::string& get_fault_string() const noexcept { return m_faultString ? *m_faultString : no_text(); }

    // The member groups, in ascending order.
    std::vector<std::int32_t> get_groups() const;
    std::size_t group_count() const noexcept { return m_groups.size(); }
    // visit(group, members) for each group in ascending order, in place: no copy of the numbers.
    template <typename Visit>
    void for_each_group(Visit&& visit) const {
        for (const Group& group : m_groups) {
            const Rv_struct& read = *group.members;
            visit(group.number, read);
        }
    }
    bool has_group(std::int32_t group) const noexcept { return find_group(group) != nullptr; }
    // Rv_member_not_found_exception when the group is not there.
    const Rv_struct& get_group(std::int32_t group) const;
    // The group, created empty when it is not there.
    Rv_struct& get_or_add_group(std::int32_t group);

    void add_member(std::int32_t group, std::string_view name, const Rv_value* value);  // a clone of *value
    void add_member(std::int32_t group, std::string_view name, const std::uint8_t* bytes, std::size_t length);
    void add_member(std::int32_t group, std::string_view name, std::string_view text);
    void add_member(std::int32_t group, std::string_view name, const char* text);
    void add_member(std::int32_t group, std::string_view name, bool value);
    void add_member(std::int32_t group, std::string_view name, double value);
    void add_member(std::int32_t group, std::string_view name, std::uint64_t value);
    void add_member(std::int32_t group, std::string_view name, std::int64_t value);
    void add_member(std::int32_t group, std::string_view name, std::uint32_t value);
    void add_member(std::int32_t group, std::string_view name, std::int32_t value);
    void add_member(std::int32_t group, std::string_view name, std::uint16_t value);
    void add_member(std::int32_t group, std::string_view name, std::int16_t value);
    void add_member(std::int32_t group, std::string_view name, std::uint8_t value);
    void add_member(std::int32_t group, std::string_view name, std::int8_t value);
    // Adds value, which the message owns from then on (also when this throws).
    void add_member_and_own(std::int32_t group, std::string_view name, Rv_value* value);
    // The arena a message built a member at a time keeps its groups in, made with its first group: a
    // value made there and added with add_member_in_arena takes no heap block of its own. Null for a
    // copy's groups, which are the heap's.
    Rv_arena* get_member_arena();
    // Adds value, made in get_member_arena() and destroyed in place with the group (also when this throws).
    void add_member_in_arena(std::int32_t group, std::string_view name, Rv_value* value);

    // -1 when the group or the member is not there.
    int get_member_index(std::int32_t group, std::string_view name) const noexcept;
    std::int32_t get_member_value_type(std::int32_t group, std::string_view name) const;
    const Rv_value& get_member_value(std::int32_t group, std::string_view name) const;

    std::int8_t get_member_int8(std::int32_t group, std::string_view name) const;
    std::uint8_t get_member_uint8(std::int32_t group, std::string_view name) const;
    std::int16_t get_member_int16(std::int32_t group, std::string_view name) const;
    std::uint16_t get_member_uint16(std::int32_t group, std::string_view name) const;
    std::int32_t get_member_int32(std::int32_t group, std::string_view name) const;
    std::uint32_t get_member_uint32(std::int32_t group, std::string_view name) const;
    std::int64_t get_member_int64(std::int32_t group, std::string_view name) const;
    std::uint64_t get_member_uint64(std::int32_t group, std::string_view name) const;
    double get_member_double(std::int32_t group, std::string_view name) const;
    bool get_member_bool(std::int32_t group, std::string_view name) const;
    const std::string& get_member_string(std::int32_t group, std::string_view name) const;
    const Rv_array* get_member_array(std::int32_t group, std::string_view name) const;
    const Rv_struct* get_member_struct(std::int32_t group, std::string_view name) const;
    const Rv_date* get_member_date(std::int32_t group, std::string_view name) const;
    const Rv_binary* get_member_binary(std::int32_t group, std::string_view name) const;
    const Rv_file* get_member_file(std::int32_t group, std::string_view name) const;
    const Rv_message* get_member_message(std::int32_t group, std::string_view name) const;

    // Header, type, name, fault and every group equal.
    bool equals(const Message& other) const;
    friend bool operator==(const Message& a, const Message& b) { return a.equals(b); }

private:
    friend struct detail::Rv_tree_access;

    // A group's struct is the heap's, or lives in the message's arena and is destroyed in place.
    struct Drop_group {
        bool inArena;
        void operator()(Rv_struct* members) const noexcept;
    };
    struct Group {
        std::int32_t number;
        std::unique_ptr<Rv_struct, Drop_group> members;
    };
    using Groups = std::vector<Group, Rv_arena_allocator<Group>>;
    // The arena sits at the start of a heap block of its own, or in the block of a decoded message's names.
    struct Drop_arena {
        bool inBlock;
        void operator()(Rv_arena* arena) const noexcept;
    };
    using Arena = std::unique_ptr<Rv_arena, Drop_arena>;

    // The empty text of a message without a request name or a fault text.
    static const std::string& no_text() noexcept;
    // Null when the group is not there.
    const Group* find_group(std::int32_t group) const noexcept;
    // A missing group reads as an empty one: its members are not found.
    const Rv_struct& read_group(std::int32_t group) const;
    // The arena of a message without groups, made with room for count groups, which go in it from then on.
    Rv_arena& own_arena(std::size_t count);
    // As own_arena, the arena made in the room for one in the block of names, which the message keeps.
    Rv_arena& own_arena(std::size_t count, std::shared_ptr<const Rv_owned_names> names);
    Rv_arena& take_arena(Arena arena, std::shared_ptr<const Rv_owned_names> block, std::size_t count);

    Rv_header m_header;
    std::int32_t m_type = MSG_TYPE_REQUEST;
    std::int32_t m_faultCode = 0;
    // The request name is the name pool's copy (Rv_name_pool.h), or past the pool's bound the message's own;
    // null for none. The texts are held through pointers, so that a message moves without copying them.
    const std::string* m_name = nullptr;
    std::unique_ptr<std::string> m_ownName;
    // Null without a fault text.
    std::unique_ptr<std::string> m_faultString;
    // The block the arena lives in, for a decoded message: before the arena, so that it goes after it.
    std::shared_ptr<const Rv_owned_names> m_arenaBlock;
    // Before the groups, so that they go first; null for a message without groups and for a copy's
    // (heap) groups.
    Arena m_arena;
    // Ascending by number.
    Groups m_groups;
};

}  // namespace wynrpc
