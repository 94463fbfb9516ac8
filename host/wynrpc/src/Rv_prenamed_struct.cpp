/*
 * Implements a struct whose member names come from a table fixed beforehand, so that members are
 * added strictly in table order. install sets the table, its count and its owner, and the clear
 * overloads that take names empty the struct before installing. The indexed add_member overloads
 * wrap their value in a slot and pass it to insert_at; insert_member does the same work by name.
 * Both end in append_member with the table's own name pointer, so the table must stay alive as
 * long as the members do.
 */
#include <wynrpc/Rv_prenamed_struct.h>

#include <wynrpc/Rv_binary.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_scalar.h>

#include <cstring>

namespace wynrpc {

namespace {
// Holds just the terminator, so a struct without names has a valid table and a count of 0.
const char* const EMPTY_TABLE[] = {nullptr};
}

Rv_prenamed_struct::Rv_prenamed_struct() : m_names(EMPTY_TABLE) {}

Rv_prenamed_struct::Rv_prenamed_struct(const char* const* names) : m_names(EMPTY_TABLE) { install(names); }

Rv_prenamed_struct::Rv_prenamed_struct(Rv_arena& arena) : Rv_struct(arena), m_names(EMPTY_TABLE) {}

// The copy points at the same table as the original; the names' text is not duplicated.
Rv_prenamed_struct::Rv_prenamed_struct(const Rv_prenamed_struct& other)
    : Rv_struct(other), m_names(other.m_names), m_nameCount(other.m_nameCount) {}

std::unique_ptr<Rv_value> Rv_prenamed_struct::clone() const {
    return std::unique_ptr<Rv_value>(new Rv_prenamed_struct(*this));
}

bool Rv_prenamed_struct::equals(const Rv_value& other) const {
    if (!Rv_struct::equals(other)) return false;
    const auto& s = static_cast<const Rv_prenamed_struct&>(other);
    // The whole tables are compared, including names that have no member yet. Names are compared
    // as text, so equal names in two separate tables match.
    if (s.m_nameCount != m_nameCount) return false;
    for (int i = 0; i < m_nameCount; ++i) {
        if (std::strcmp(m_names[i], s.m_names[i]) != 0) return false;
    }
    return true;
}

void Rv_prenamed_struct::clear() { Rv_struct::clear(); }

void Rv_prenamed_struct::clear(const char* const* names) {
    Rv_struct::clear();
    // The same table again keeps its count and owner, which saves counting the names anew when a
    // struct is refilled.
    if (names != m_names) install(names);
}

void Rv_prenamed_struct::clear(std::vector<std::string> names) {
    std::shared_ptr<const Rv_owned_names> owned = own_names(names);
    // Read before owned is moved from in the call below. The count passed on leaves out the null
    // that own_names puts after the last name.
    const char* const* table = owned->table.data();
    clear(std::move(owned), table, static_cast<int>(names.size()));
}

void Rv_prenamed_struct::clear(std::shared_ptr<const Rv_owned_names> owner, const char* const* names, int count) {
    Rv_struct::clear();
    install(names, count, std::move(owner));
}

// Counts the names up to the null: {"a", "b", nullptr} gives 2. A null pointer stands for the
// empty table. No owner is passed, so the caller must keep the table alive.
void Rv_prenamed_struct::install(const char* const* names) {
    const char* const* table = names != nullptr ? names : EMPTY_TABLE;
    int count = 0;
    while (table[count] != nullptr) ++count;
    install(table, count, nullptr);
}

void Rv_prenamed_struct::install(const char* const* names, int count, std::shared_ptr<const Rv_owned_names> owner) {
    m_names = names;
    m_nameCount = count;
    keep_names(std::move(owner));
    reserve_members(count);
}

const char* Rv_prenamed_struct::get_name(int index) const {
    if (index < 0 || index >= m_nameCount) throw Rv_out_of_range_exception(index, 0, m_nameCount - 1);
    return m_names[index];
}

// The member count is also the index of the next free name. With names a, b, c and one member
// present, index 1 is appended, index 0 is a duplicate, and index 2 is refused because b is still
// missing.
void Rv_prenamed_struct::insert_at(int index, Rv_slot&& value) {
    if (index < 0 || index >= m_nameCount) throw Rv_out_of_range_exception(index, 0, m_nameCount - 1);
    const int next = get_member_count();
    if (index < next) throw Rv_duplicate_member_exception(m_names[index]);
    if (index > next) {
        // next is below index here, and index is below m_nameCount, so m_names[next] is a real
        // name.
        throw Rv_exception("prenamed struct: member " + std::to_string(index) + " (\"" + m_names[index] +
                           "\") added before member " + std::to_string(next) + " (\"" + m_names[next] + "\")");
    }
    append_member(m_names[index], std::move(value));
}

void Rv_prenamed_struct::insert_member(std::string_view name, Rv_slot&& value) {
    const int next = get_member_count();
    // Only the next name can be accepted, so the usual in-order call costs one comparison;
    // has_member serves just to choose the error.
    if (next < m_nameCount && name == m_names[next]) {
        append_member(m_names[next], std::move(value));
        return;
    }
    if (has_member(name)) throw Rv_duplicate_member_exception(name);
    throw Rv_exception("prenamed struct: \"" + std::string(name) + "\" is not the next name of the table (" +
                       (next < m_nameCount ? "\"" + std::string(m_names[next]) + "\"" : std::string("none")) + ")");
}

// Stores a clone, so the caller keeps its own value; null is refused before clone is called on it.
void Rv_prenamed_struct::add_member(int index, const Rv_value* value) {
    if (value == nullptr) throw Rv_exception("add_member(): null value");
    insert_at(index, Rv_slot(value->clone()));
}
void Rv_prenamed_struct::add_member(int index, std::string_view text) {
    insert_at(index, Rv_slot(std::make_unique<Rv_string>(text)));
}
// Without this overload a string literal would go to the bool one, since pointer to bool is a
// standard conversion and string_view a user-defined one.
void Rv_prenamed_struct::add_member(int index, const char* text) {
    insert_at(index, Rv_slot(std::make_unique<Rv_string>(text)));
}
// Numbers and bools go into the slot as scalars, without the separate allocation that texts need.
void Rv_prenamed_struct::add_member(int index, bool value) { insert_at(index, Rv_slot(Rv_bool(value))); }
void Rv_prenamed_struct::add_member(int index, double value) { insert_at(index, Rv_slot(Rv_double(value))); }
void Rv_prenamed_struct::add_member(int index, std::uint64_t value) {
    insert_at(index, Rv_slot(Rv_uint64(value)));
}
void Rv_prenamed_struct::add_member(int index, std::int64_t value) {
    insert_at(index, Rv_slot(Rv_int64(value)));
}
void Rv_prenamed_struct::add_member(int index, std::uint32_t value) {
    insert_at(index, Rv_slot(Rv_uint32(value)));
}
void Rv_prenamed_struct::add_member(int index, std::int32_t value) {
    insert_at(index, Rv_slot(Rv_int32(value)));
}
void Rv_prenamed_struct::add_member(int index, std::uint16_t value) {
    insert_at(index, Rv_slot(Rv_uint16(value)));
}
void Rv_prenamed_struct::add_member(int index, std::int16_t value) {
    insert_at(index, Rv_slot(Rv_int16(value)));
}
void Rv_prenamed_struct::add_member(int index, std::uint8_t value) {
    insert_at(index, Rv_slot(Rv_uint8(value)));
}
void Rv_prenamed_struct::add_member(int index, std::int8_t value) {
    insert_at(index, Rv_slot(Rv_int8(value)));
}

void Rv_prenamed_struct::add_member_and_own(int index, Rv_value* value) {
    // Ownership is taken before anything can throw, so the value is freed even when insert_at
    // refuses the index.
    std::unique_ptr<Rv_value> owned(value);
    if (owned == nullptr) throw Rv_exception("add_member_and_own(): null value");
    insert_at(index, Rv_slot(std::move(owned)));
}

// Refused for any index, as the table may be shared with other structs.
void Rv_prenamed_struct::rename_member(int /*index*/, std::string_view name) {
    throw Rv_exception("prenamed struct: a member cannot be renamed \"" + std::string(name) + "\", its names are its table's");
}

}  // namespace wynrpc
