/*
 * Keeps an ordered list of named values, with typed ways to add and read them. The add_member
 * overloads wrap their argument in a slot and go through add_owned to insert_member, which refuses
 * a duplicate name, secures the name's text and appends. The typed getters go through member,
 * which finds the value by name and checks its kind before the cast. Member names are views, so
 * their text must live elsewhere: in the name pool, in blocks chained from m_keptNames, or
 * wherever a caller of append_member holds it.
 */
#include <wynrpc/Rv_struct.h>

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_binary.h>
#include <wynrpc/Rv_date.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_file.h>
#include <wynrpc/Rv_message.h>
#include <wynrpc/Rv_name_pool.h>
#include <wynrpc/Rv_scalar.h>
#include <wynrpc/Rv_visitor.h>

namespace wynrpc {

Rv_struct::Rv_struct() = default;

// The member list takes its memory from the arena, which must therefore outlive the struct.
Rv_struct::Rv_struct(Rv_arena& arena) : m_members(Rv_arena_allocator<Member>(&arena)) {}

// Values are cloned but names are copied as views, so the copy shares m_keptNames to keep their
// text alive after the source is gone. The source's allocator is not passed on to the new list.
Rv_struct::Rv_struct(const Rv_struct& other) : Rv_value(other), m_keptNames(other.m_keptNames) {
    m_members.reserve(other.m_members.size());
    for (const Member& member : other.m_members) m_members.emplace_back(member.name, member.value.clone());
}

Rv_struct::~Rv_struct() = default;

std::unique_ptr<Rv_value> Rv_struct::clone() const { return std::unique_ptr<Rv_value>(new Rv_struct(*this)); }

bool Rv_struct::equals(const Rv_value& other) const {
    // Also makes the cast below valid. A prenamed struct never equals a plain one, even with the
    // same members.
    if (other.get_value_type() != get_value_type()) return false;
    const auto& s = static_cast<const Rv_struct&>(other);
    if (s.m_members.size() != m_members.size()) return false;
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        // Compared position by position, so a=1, b=2 differs from b=2, a=1.
        if (m_members[i].name != s.m_members[i].name || !m_members[i].value.get().equals(s.m_members[i].value.get())) {
            return false;
        }
    }
    return true;
}

// Gives each name right before its value. The first false from the visitor ends the walk at once,
// and end_struct is then not called, so a visitor that stops early can't count on it for
// unwinding.
bool Rv_struct::accept(Rv_visitor& visitor) const {
    if (!visitor.begin_struct(*this)) return false;
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (!visitor.visit_member_name(*this, static_cast<int>(i), m_members[i].name)) return false;
        if (!m_members[i].value.get().accept(visitor)) return false;
    }
    return visitor.end_struct(*this);
}

// Leaves m_keptNames alone, so the text of names copied earlier stays held.
void Rv_struct::clear() { m_members.clear(); }

void Rv_struct::rename_member(int index, std::string_view name) {
    if (index < 0 || index >= get_member_count()) throw Rv_out_of_range_exception(index, 0, get_member_count() - 1);
    const int named = get_member_index(name);
    // The member already has this name: it is no duplicate of itself, and no new copy of the text
    // is needed.
    if (named == index) return;
    if (named >= 0) throw Rv_duplicate_member_exception(name);
    // The old name's text, if it was copied, stays in the chain of kept names.
    m_members[static_cast<std::size_t>(index)].name = kept_name(name);
}

void Rv_struct::throw_bad_removal(int index) const {
    throw Rv_out_of_range_exception(index, 0, get_member_count());
}

// A linear scan by exact text that gives the first match, or -1. Since insert_member runs it for
// every addition, 100 members added one by one cost 4950 comparisons.
int Rv_struct::get_member_index(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::string_view Rv_struct::get_member_name(int index) const {
    if (index < 0 || index >= get_member_count()) throw Rv_out_of_range_exception(index, 0, get_member_count() - 1);
    return m_members[static_cast<std::size_t>(index)].name;
}

const Rv_value& Rv_struct::get_member_value(int index) const {
    if (index < 0 || index >= get_member_count()) throw Rv_out_of_range_exception(index, 0, get_member_count() - 1);
    return m_members[static_cast<std::size_t>(index)].value.get();
}

// Throws for an absent name; get_member_index is the way to test for one without an exception.
const Rv_value& Rv_struct::get_member_value(std::string_view name) const {
    const int index = get_member_index(name);
    if (index < 0) throw Rv_member_not_found_exception(name);
    return m_members[static_cast<std::size_t>(index)].value.get();
}

RVV Rv_struct::get_member_value_type(std::string_view name) const { return get_member_value(name).get_value_type(); }

void Rv_struct::insert_member(std::string_view name, Rv_slot&& value) {
    // Checked before anything changes, so a refused duplicate leaves the struct as it was.
    if (get_member_index(name) >= 0) throw Rv_duplicate_member_exception(name);
    // A struct built a member at a time takes room for the few members it mostly has at once, not for
    // one, then two, then four.
    if (m_members.capacity() == 0) m_members.reserve(FIRST_MEMBER_ROOM);
    // append_member stores the view as given; kept_name first swaps it for lasting text, so the
    // caller may pass a temporary name.
    append_member(kept_name(name), std::move(value));
}

std::string_view Rv_struct::kept_name(std::string_view name) {
    // A pooled name needs no copy and adds no block to the chain.
    if (const std::string* pooled = pooled_name(name)) return *pooled;
    std::shared_ptr<Rv_owned_names> own = make_owned_names(name.size() + 1, 0);
    std::string_view kept;
    copy_names(*own, 1, [name](std::size_t) { return name; }, [&](std::string_view copy) { kept = copy; });
    // The new block takes over the chain before it becomes its head. Otherwise the earlier blocks
    // could be freed while members still view their text: after "a" then "b", both unpooled,
    // m_keptNames is b's block and its earlier is a's.
    own->earlier = std::move(m_keptNames);
    m_keptNames = std::move(own);
    return kept;
}

void Rv_struct::reserve_members(int count) {
    // A negative count would turn into a huge size in the cast, so it is ignored like zero.
    if (count > 0) m_members.reserve(static_cast<std::size_t>(count));
}

// Neither looks for a duplicate nor copies the name: the caller must ensure that it is new and
// that its text outlives the member. Of two equal names, look-up by name would only find the
// first.
void Rv_struct::append_member(std::string_view name, Rv_slot&& value) {
    m_members.emplace_back(name, std::move(value));
}

void Rv_struct::add_owned(std::string_view name, Rv_slot&& value) {
    insert_member(name, std::move(value));
}

// Stores a clone; the caller keeps its own value.
void Rv_struct::add_member(std::string_view name, const Rv_value* value) {
    if (value == nullptr) throw Rv_exception("add_member(): null value");
    add_owned(name, Rv_slot(value->clone()));
}
void Rv_struct::add_member(std::string_view name, const std::uint8_t* bytes, std::size_t length) {
    add_owned(name, Rv_slot(std::make_unique<Rv_binary>(bytes, length)));
}
void Rv_struct::add_member(std::string_view name, std::string_view text) {
    add_owned(name, Rv_slot(std::make_unique<Rv_string>(text)));
}
// Without this overload a string literal would pick the bool one, since pointer to bool is a
// standard conversion and beats the one to string_view.
void Rv_struct::add_member(std::string_view name, const char* text) {
    add_owned(name, Rv_slot(std::make_unique<Rv_string>(text)));
}
void Rv_struct::add_member(std::string_view name, bool value) { add_owned(name, Rv_slot(Rv_bool(value))); }
void Rv_struct::add_member(std::string_view name, double value) { add_owned(name, Rv_slot(Rv_double(value))); }
void Rv_struct::add_member(std::string_view name, std::uint64_t value) {
    add_owned(name, Rv_slot(Rv_uint64(value)));
}
void Rv_struct::add_member(std::string_view name, std::int64_t value) {
    add_owned(name, Rv_slot(Rv_int64(value)));
}
void Rv_struct::add_member(std::string_view name, std::uint32_t value) {
    add_owned(name, Rv_slot(Rv_uint32(value)));
}
// The argument's C++ type fixes the stored kind: a plain 5 lands here as an int32, and
// get_member_int64 on it then throws, as the getters don't widen.
void Rv_struct::add_member(std::string_view name, std::int32_t value) {
    add_owned(name, Rv_slot(Rv_int32(value)));
}
void Rv_struct::add_member(std::string_view name, std::uint16_t value) {
    add_owned(name, Rv_slot(Rv_uint16(value)));
}
void Rv_struct::add_member(std::string_view name, std::int16_t value) {
    add_owned(name, Rv_slot(Rv_int16(value)));
}
void Rv_struct::add_member(std::string_view name, std::uint8_t value) {
    add_owned(name, Rv_slot(Rv_uint8(value)));
}
void Rv_struct::add_member(std::string_view name, std::int8_t value) {
    add_owned(name, Rv_slot(Rv_int8(value)));
}

void Rv_struct::add_member_and_own(std::string_view name, Rv_value* value) {
    // Ownership is taken before any check, so the value is deleted even when the addition throws,
    // for a duplicate name say. It must come from new, and the caller must not delete it
    // afterwards.
    std::unique_ptr<Rv_value> owned(value);
    if (owned == nullptr) throw Rv_exception("add_member_and_own(): null value");
    add_owned(name, Rv_slot(std::move(owned)));
}

const Rv_value& Rv_struct::member(std::string_view name, RVV kind) const {
    const Rv_value& value = get_member_value(name);
    const RVV actual = value.get_value_type();
    // The one leniency: a request for a struct also accepts a prenamed one. Any other difference
    // in kind throws, even between integer widths.
    if (actual != kind && !(kind == RVV_STRUCT && actual == RVV_PRENAMED_STRUCT)) {
        throw Rv_type_mismatch_exception(actual, kind);
    }
    return value;
}

std::int8_t Rv_struct::get_member_int8(std::string_view n) const {
    // The unchecked cast relies on member having thrown for any other kind; the getters below do
    // the same.
    return static_cast<const Rv_int8&>(member(n, RVV_INT8)).get_value();
}
std::uint8_t Rv_struct::get_member_uint8(std::string_view n) const {
    return static_cast<const Rv_uint8&>(member(n, RVV_UINT8)).get_value();
}
std::int16_t Rv_struct::get_member_int16(std::string_view n) const {
    return static_cast<const Rv_int16&>(member(n, RVV_INT16)).get_value();
}
std::uint16_t Rv_struct::get_member_uint16(std::string_view n) const {
    return static_cast<const Rv_uint16&>(member(n, RVV_UINT16)).get_value();
}
std::int32_t Rv_struct::get_member_int32(std::string_view n) const {
    return static_cast<const Rv_int32&>(member(n, RVV_INT32)).get_value();
}
std::uint32_t Rv_struct::get_member_uint32(std::string_view n) const {
    return static_cast<const Rv_uint32&>(member(n, RVV_UINT32)).get_value();
}
std::int64_t Rv_struct::get_member_int64(std::string_view n) const {
    return static_cast<const Rv_int64&>(member(n, RVV_INT64)).get_value();
}
std::uint64_t Rv_struct::get_member_uint64(std::string_view n) const {
    return static_cast<const Rv_uint64&>(member(n, RVV_UINT64)).get_value();
}
double Rv_struct::get_member_double(std::string_view n) const {
    return static_cast<const Rv_double&>(member(n, RVV_DOUBLE)).get_value();
}
bool Rv_struct::get_member_bool(std::string_view n) const {
    return static_cast<const Rv_bool&>(member(n, RVV_BOOL)).get_value();
}
// Refers to the string inside the member, so it must not be used once the member is gone.
const std::string& Rv_struct::get_member_string(std::string_view n) const {
    return static_cast<const Rv_string&>(member(n, RVV_STRING)).get_value();
}
// Never null: an absent name or another kind throws instead. The struct still owns what is pointed
// to, here and in the pointer getters below.
const Rv_array* Rv_struct::get_member_array(std::string_view n) const {
    return &static_cast<const Rv_array&>(member(n, RVV_ARRAY));
}
const Rv_struct* Rv_struct::get_member_struct(std::string_view n) const {
    return &static_cast<const Rv_struct&>(member(n, RVV_STRUCT));
}
const Rv_date* Rv_struct::get_member_date(std::string_view n) const {
    return &static_cast<const Rv_date&>(member(n, RVV_DATE));
}
const Rv_binary* Rv_struct::get_member_binary(std::string_view n) const {
    return &static_cast<const Rv_binary&>(member(n, RVV_BINARY));
}
const Rv_file* Rv_struct::get_member_file(std::string_view n) const {
    return &static_cast<const Rv_file&>(member(n, RVV_FILE));
}
const Rv_message* Rv_struct::get_member_message(std::string_view n) const {
    return &static_cast<const Rv_message&>(member(n, RVV_MESSAGE));
}

}  // namespace wynrpc
