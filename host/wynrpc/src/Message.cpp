/*
 * Holds a message as a header, a type, a request name, a fault and numbered groups of named
 * members, kept in ascending group order. Adds go through get_or_add_group, which makes a missing
 * group; typed reads go through read_group, which takes a missing group for an empty struct.
 * Groups live either in an arena the message owns or on the heap, and each one's deleter remembers
 * which. Whatever replaces or drops the arena must first drop the groups, then the arena, then the
 * block it stands in.
 */
#include <wynrpc/Message.h>

#include <wynrpc/Rv_arena.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_name_pool.h>
#include <wynrpc/Rv_owned_names.h>
#include <wynrpc/Rv_struct.h>

#include "Rv_tree_access.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace wynrpc {

namespace {
// One empty struct shared by all messages, made at first use. It is static so that read_group can
// return a reference to it that outlives the call.
const Rv_struct& EmptyGroup() {
    static const Rv_struct empty;
    return empty;
}

// A copy of a text a message owns, null for none.
std::unique_ptr<std::string> CopyOf(const std::unique_ptr<std::string>& text) {
    return text ? std::make_unique<std::string>(*text) : nullptr;
}

// Where group is, or would go, among groups in ascending order.
template <typename Groups>
auto PlaceOf(Groups& groups, std::int32_t group) {
    // Among groups 1, 3 and 7, 3 gives its own place, 4 gives the place of 7 and 9 gives the end.
    // The caller must therefore compare the number found before taking it for a match.
    return std::lower_bound(groups.begin(), groups.end(), group,
                            [](const auto& each, std::int32_t number) { return each.number < number; });
}
}  // namespace

// Ends a group the way it was made. One in the arena has only its destructor run, since its room
// goes with the arena's blocks; the destructor is still needed for what its members own elsewhere.
// A heap one is deleted.
void Message::Drop_group::operator()(Rv_struct* members) const noexcept {
    if (inArena) {
        members->~Rv_struct();
    } else {
        delete members;
    }
}

// The arena stands at the start of its own block, so its address is also the block's and frees it.
// With inBlock set the room belongs to the shared names held in m_arenaBlock, and only the
// destructor runs here.
void Message::Drop_arena::operator()(Rv_arena* arena) const noexcept {
    arena->~Rv_arena();
    if (!inBlock) ::operator delete(arena);
}

Message::Message() = default;
Message::~Message() = default;
// A message moved from is left empty with the heap's allocator (its own would still name the arena it
// gave away); its next group takes a new arena.
Message::Message(Message&& other) noexcept
    : m_header(other.m_header),
      m_type(other.m_type),
      m_faultCode(other.m_faultCode),
      m_name(std::exchange(other.m_name, nullptr)),
      m_ownName(std::move(other.m_ownName)),
      m_faultString(std::move(other.m_faultString)),
      m_arenaBlock(std::move(other.m_arenaBlock)),
      m_arena(std::move(other.m_arena)),
      m_groups(std::move(other.m_groups)) {
    other.m_groups = Groups();
}

// The groups go before the arena they may live in, and the arena before its block.
Message& Message::operator=(Message&& other) noexcept {
    m_header = other.m_header;
    m_type = other.m_type;
    m_faultCode = other.m_faultCode;
    // m_name may point to the string m_ownName holds. Moving the unique_ptr leaves that string
    // where it is, so the pointer stays right here, and the other message must not keep it.
    m_name = std::exchange(other.m_name, nullptr);
    m_ownName = std::move(other.m_ownName);
    m_faultString = std::move(other.m_faultString);
    m_groups = std::move(other.m_groups);
    m_arena = std::move(other.m_arena);
    m_arenaBlock = std::move(other.m_arenaBlock);
    other.m_groups = Groups();
    return *this;
}

// A deep copy, with every group on the heap whatever the source used, so that it never depends on
// the source's arena.
Message::Message(const Message& other)
    : m_header(other.m_header),
      m_type(other.m_type),
      m_faultCode(other.m_faultCode),
      m_ownName(CopyOf(other.m_ownName)),
      m_faultString(CopyOf(other.m_faultString)) {
    // A name of the message's own must point to the copied string, not to the source's, which may
    // go first. A pooled name is shared by pointer.
    m_name = m_ownName ? m_ownName.get() : other.m_name;
    m_groups.reserve(other.m_groups.size());
    for (const Group& group : other.m_groups) {
        // clone gives a heap struct, hence Drop_group{false}: its deleter must delete it, not just
        // run the destructor.
        auto* members = static_cast<Rv_struct*>(group.members->clone().release());
        m_groups.push_back({group.number, std::unique_ptr<Rv_struct, Drop_group>(members, Drop_group{false})});
    }
}

// Copies first and then moves the copy in, so this message stays as it was when copying raises.
Message& Message::operator=(const Message& other) {
    if (this != &other) {
        Message copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Message::clear() { *this = Message(); }

// Removing a group that is not there changes nothing. The arena stays while another group may live
// in it; once the last one goes, it is let go too, and the next group starts a new one.
void Message::clear(std::int32_t group) {
    std::erase_if(m_groups, [group](const Group& each) { return each.number == group; });
    if (m_groups.empty()) clear_groups();
}

// The groups go before the arena they may live in; the next group takes a new one.
void Message::clear_groups() noexcept {
    m_groups = Groups();
    m_arena.reset();
    m_arenaBlock.reset();
}

// A name found in the pool is kept by pointer, without a string of its own; any other is copied
// into m_ownName. The new string is built before the old one is freed, so name may be a view of
// the current name.
void Message::set_request_name(std::string_view name) {
    m_name = pooled_name(name);
    if (m_name != nullptr) {
        m_ownName.reset();
    } else {
        m_ownName = std::make_unique<std::string>(name);
        m_name = m_ownName.get();
    }
}

// The part before the first point: "Time" for "Time.get_time". Without a point, find gives npos
// and substr the whole name.
std::string Message::get_module() const {
    const std::string& name = get_request_name();
    return name.substr(0, name.find('.'));
}

// All that follows the first point, later points included: "b.c" for "a.b.c". A name without a
// point has no method and gives an empty string.
std::string Message::get_method() const {
    const std::string& name = get_request_name();
    const std::size_t point = name.find('.');
    return point == std::string::npos ? std::string() : name.substr(point + 1);
}

// Also makes the message a fault by its type, whatever it was before. An empty text is kept as
// null, which takes no string.
void Message::set_fault(std::int32_t code, std::string_view text) {
    m_type = MSG_TYPE_FAULT;
    m_faultCode = code;
    m_faultString = text.empty() ? nullptr : std::make_unique<std::string>(text);
}

std::vector<std::int32_t> Message::get_groups() const {
    std::vector<std::int32_t> groups;
    groups.reserve(m_groups.size());
    for (const Group& group : m_groups) groups.push_back(group.number);
    return groups;
}

const std::string& Message::no_text() noexcept {
    static const std::string none;
    return none;
}

// Null when the group is not there. The pointer goes into the group list and holds only until a
// group is added or removed.
const Message::Group* Message::find_group(std::int32_t group) const noexcept {
    const auto it = PlaceOf(m_groups, group);
    return it != m_groups.end() && it->number == group ? &*it : nullptr;
}

// For callers to whom a missing group is an error; read_group answers the same case with an empty
// struct.
const Rv_struct& Message::get_group(std::int32_t group) const {
    const Group* found = find_group(group);
    if (found == nullptr) throw Rv_member_not_found_exception("group " + std::to_string(group));
    return *found->members;
}

// A message built a member at a time takes an arena with its first group, as a decoded one has: the
// group, its struct and its members' room in one heap block, not a block each. A copy's groups are the
// heap's.
Rv_struct& Message::get_or_add_group(std::int32_t group) {
    // Must come before the search: taking an arena replaces m_groups, and a place found earlier
    // would be in the old list.
    if (m_groups.empty() && !m_arena) own_arena(1);
    const auto it = PlaceOf(m_groups, group);
    if (it != m_groups.end() && it->number == group) return *it->members;
    // The struct is given the arena as well, so that its members' room comes from there. Without
    // an arena, as in a copy that has groups, it is a heap struct, and the flag must match either
    // way.
    std::unique_ptr<Rv_struct, Drop_group> members =
        m_arena ? std::unique_ptr<Rv_struct, Drop_group>(m_arena->make<Rv_struct>(*m_arena), Drop_group{true})
                : std::unique_ptr<Rv_struct, Drop_group>(new Rv_struct(), Drop_group{false});
    // Inserting at the place found keeps the order the binary search relies on. The list holds
    // pointers, so structs returned earlier stay where they are when it grows.
    return *m_groups.insert(it, {group, std::move(members)})->members;
}

// Gives the message an arena in a new heap block, with room for count groups in its list. Groups
// the message had are dropped.
Rv_arena& Message::own_arena(std::size_t count) {
    auto* block = static_cast<std::byte*>(::operator new(Rv_arena::SMALL_BLOCK_SIZE));
    return take_arena(Arena(Rv_arena::place(block, Rv_arena::SMALL_BLOCK_SIZE), Drop_arena{false}), nullptr, count);
}

// Places the arena in the room names carries instead of a new block. The message keeps a share of
// names, so that room lasts as long as the arena.
Rv_arena& Message::own_arena(std::size_t count, std::shared_ptr<const Rv_owned_names> names) {
    Rv_arena* arena = Rv_arena::place(names->arenaRoom.data(), names->arenaRoom.size());
    return take_arena(Arena(arena, Drop_arena{true}), std::move(names), count);
}

// The groups go before the arena they may live in, and the arena before its block.
Rv_arena& Message::take_arena(Arena arena, std::shared_ptr<const Rv_owned_names> block, std::size_t count) {
    m_groups = Groups(Rv_arena_allocator<Group>(arena.get()));
    m_arena = std::move(arena);
    m_arenaBlock = std::move(block);
    // Only now, with the new arena in place, is the list's room taken from it.
    m_groups.reserve(count);
    return *m_arena;
}

// Each overload makes the group when it is missing and leaves the rest to the struct. The group
// comes first, so it stays, perhaps empty, when adding the member raises.
void Message::add_member(std::int32_t g, std::string_view n, const Rv_value* v) {
    get_or_add_group(g).add_member(n, v);
}
void Message::add_member(std::int32_t g, std::string_view n, const std::uint8_t* bytes, std::size_t length) {
    get_or_add_group(g).add_member(n, bytes, length);
}
void Message::add_member(std::int32_t g, std::string_view n, std::string_view v) {
    get_or_add_group(g).add_member(n, v);
}
// Needed beside the string_view overload: without it a literal would go to the bool one, as C++
// prefers the built-in pointer conversion to one through a class.
void Message::add_member(std::int32_t g, std::string_view n, const char* v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, bool v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, double v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, std::uint64_t v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, std::int64_t v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, std::uint32_t v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, std::int32_t v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, std::uint16_t v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, std::int16_t v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, std::uint8_t v) { get_or_add_group(g).add_member(n, v); }
void Message::add_member(std::int32_t g, std::string_view n, std::int8_t v) { get_or_add_group(g).add_member(n, v); }

// Owns value from the start, so that it is freed when making the group raises; it is released only
// as the struct takes it over.
void Message::add_member_and_own(std::int32_t group, std::string_view name, Rv_value* value) {
    std::unique_ptr<Rv_value> owned(value);
    Rv_struct& members = get_or_add_group(group);
    members.add_member_and_own(name, owned.release());
}

// Where to build values for add_member_in_arena. A message without groups gets an arena here; one
// whose groups are the heap's gives null, and the caller must then build on the heap. The arena
// goes when the message is cleared, assigned to or loses its last group.
Rv_arena* Message::get_member_arena() {
    if (m_groups.empty() && !m_arena) own_arena(1);
    return m_arena.get();
}

// The value must have been made in this message's arena, which has to outlive it; a heap value
// belongs in add_member_and_own.
void Message::add_member_in_arena(std::int32_t group, std::string_view name, Rv_value* value) {
    Rv_slot placed = Rv_slot::in_arena(value);
    detail::Rv_tree_access::insert(get_or_add_group(group), name, std::move(placed));
}

// -1 for a missing group, so a caller can probe for a member without an exception.
int Message::get_member_index(std::int32_t group, std::string_view name) const noexcept {
    const Group* found = find_group(group);
    return found == nullptr ? -1 : found->members->get_member_index(name);
}

// Lets the typed getters below treat a member of a missing group just as a missing member of a
// group that is there. Reading never adds a group.
const Rv_struct& Message::read_group(std::int32_t group) const {
    const Group* found = find_group(group);
    return found == nullptr ? EmptyGroup() : *found->members;
}

std::int32_t Message::get_member_value_type(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_value_type(n);
}
const Rv_value& Message::get_member_value(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_value(n);
}
std::int8_t Message::get_member_int8(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_int8(n);
}
std::uint8_t Message::get_member_uint8(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_uint8(n);
}
std::int16_t Message::get_member_int16(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_int16(n);
}
std::uint16_t Message::get_member_uint16(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_uint16(n);
}
std::int32_t Message::get_member_int32(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_int32(n);
}
std::uint32_t Message::get_member_uint32(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_uint32(n);
}
std::int64_t Message::get_member_int64(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_int64(n);
}
std::uint64_t Message::get_member_uint64(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_uint64(n);
}
double Message::get_member_double(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_double(n);
}
bool Message::get_member_bool(std::int32_t g, std::string_view n) const { return read_group(g).get_member_bool(n); }
// A reference or pointer from this getter and those below leads into the message and holds only
// while the member stays in it.
const std::string& Message::get_member_string(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_string(n);
}
const Rv_array* Message::get_member_array(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_array(n);
}
const Rv_struct* Message::get_member_struct(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_struct(n);
}
const Rv_date* Message::get_member_date(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_date(n);
}
const Rv_binary* Message::get_member_binary(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_binary(n);
}
const Rv_file* Message::get_member_file(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_file(n);
}
const Rv_message* Message::get_member_message(std::int32_t g, std::string_view n) const {
    return read_group(g).get_member_message(n);
}

// The fields and the group count are compared before any group is walked. Names and fault texts
// are compared as text, not by pointer.
bool Message::equals(const Message& other) const {
    if (!m_header.equals(other.m_header) || m_type != other.m_type || get_request_name() != other.get_request_name() ||
        m_faultCode != other.m_faultCode || get_fault_string() != other.get_fault_string() ||
        m_groups.size() != other.m_groups.size()) {
        return false;
    }
    // Both lists ascend and have the same length, so equal messages match pair by pair: groups 1
    // and 3 against 1 and 4 fail at the second pair. An empty group counts, so a message with one
    // differs from a message without it.
    for (auto a = m_groups.begin(), b = other.m_groups.begin(); a != m_groups.end(); ++a, ++b) {
        if (a->number != b->number || !a->members->equals(*b->members)) return false;
    }
    return true;
}

}  // namespace wynrpc
