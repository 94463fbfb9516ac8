// Rv_prenamed_struct: a struct whose member names come from a table installed with clear(names): a
// static, null-terminated array of names, member i carrying name i, so that the table's order is the wire
// order. Members are added by index, in order: index must be the next one (the member count) and within
// the table. An empty struct is a prenamed struct with an empty table and no member.
//
// A decoded prenamed struct has no static table: it shares, with every struct decoded from the same
// message, one owned copy of the names and tables that came with it (Rv_owned_names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wynrpc/Rv_struct.h>

namespace wynrpc {

class Rv_prenamed_struct : public Rv_struct {
public:
    // An empty table.
    Rv_prenamed_struct();
    explicit Rv_prenamed_struct(const char* const* names);
    // An empty table; its members' room taken from arena, which must outlive the struct.
    explicit Rv_prenamed_struct(Rv_arena& arena);

    std::unique_ptr<Rv_value> clone() const override;
    // As Rv_struct's, and the same name table.
    bool equals(const Rv_value& other) const override;
    RVV get_value_type() const override { return RVV_PRENAMED_STRUCT; }

    // Removes every member and keeps the table.
    void clear() override;
    // Removes every member and installs names (null: an empty table). The table must outlive the struct.
    void clear(const char* const* names);
    // Removes every member and installs a table of the struct's own copies of names.
    void clear(std::vector<std::string> names);
    // Removes every member and installs names, a table of count names that owner keeps.
    void clear(std::shared_ptr<const Rv_owned_names> owner, const char* const* names, int count);

    int get_name_count() const noexcept { return m_nameCount; }
    // The installed table: structs with the same table pointer have the same names.
    const char* const* get_name_table() const noexcept { return m_names; }
    // Rv_out_of_range_exception for a bad index.
    const char* get_name(int index) const;

    using Rv_struct::add_member;
    using Rv_struct::add_member_and_own;
    void add_member(int index, const Rv_value* value);  // a clone of *value
    void add_member(int index, std::string_view text);
    void add_member(int index, const char* text);
    void add_member(int index, bool value);
    void add_member(int index, double value);
    void add_member(int index, std::uint64_t value);
    void add_member(int index, std::int64_t value);
    void add_member(int index, std::uint32_t value);
    void add_member(int index, std::int32_t value);
    void add_member(int index, std::uint16_t value);
    void add_member(int index, std::int16_t value);
    void add_member(int index, std::uint8_t value);
    void add_member(int index, std::int8_t value);
    // Adds value as member index, which the struct owns from then on (also when this throws).
    void add_member_and_own(int index, Rv_value* value);
    // Refused (Rv_exception): the names are the table's.
    void rename_member(int index, std::string_view name) override;

protected:
    Rv_prenamed_struct(const Rv_prenamed_struct& other);
    // By name: only the next name of the table.
    void insert_member(std::string_view name, Rv_slot&& value) override;

private:
    void insert_at(int index, Rv_slot&& value);
    void install(const char* const* names);
    void install(const char* const* names, int count, std::shared_ptr<const Rv_owned_names> owner);

    // A static table, or the table of the names the struct keeps (decoded, or cleared with a vector).
    const char* const* m_names;
    int m_nameCount = 0;
};

}  // namespace wynrpc
