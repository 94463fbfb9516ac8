// Reads the members of one struct strictly: each call takes the next member, which must carry the name
// asked for and be of the kind asked for; Finish checks that no member is left over. So a member that is
// missing, renamed, moved or of another kind fails with a typed exception (WireFormatError, or wynrpc's
// type mismatch) naming where. StrictStreamReader reads the same way from the wire bytes, with the same
// operations, so that a reader written once as a template serves both.
#pragma once

#include <wynrpc/RVV.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_struct.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chassis::il::wire {

class StrictStructReader {
public:
    // kind: RVV_PRENAMED_STRUCT for the plug-in's structs, RVV_STRUCT for unions and member groups.
    StrictStructReader(const wynrpc::Rv_struct& source, std::string what,
                       wynrpc::RVV kind = wynrpc::RVV_PRENAMED_STRUCT);

    bool Bool(std::string_view name) { return m_source.get_member_bool(Next(name)); }
    std::uint8_t U8(std::string_view name) { return m_source.get_member_uint8(Next(name)); }
    std::uint16_t U16(std::string_view name) { return m_source.get_member_uint16(Next(name)); }
    std::int16_t I16(std::string_view name) { return m_source.get_member_int16(Next(name)); }
    std::uint32_t U32(std::string_view name) { return m_source.get_member_uint32(Next(name)); }
    std::int32_t I32(std::string_view name) { return m_source.get_member_int32(Next(name)); }
    const std::string& Text(std::string_view name) { return m_source.get_member_string(Next(name)); }
    const wynrpc::Rv_array& Array(std::string_view name) { return *m_source.get_member_array(Next(name)); }
    const wynrpc::Rv_struct& Struct(std::string_view name) { return *m_source.get_member_struct(Next(name)); }

    // The operations StrictStreamReader shares: a nested prenamed struct (what: "What.name"), a list of
    // prenamed structs each read by read(reader) as what or as "What.name", and lists of numbers.
    StrictStructReader Nested(std::string_view name) { return {Struct(name), What() + "." + std::string(name)}; }
    // A nested union or member group (a plain struct), read as name.
    StrictStructReader Union(std::string_view name) {
        return {Struct(name), std::string(name), wynrpc::RVV_STRUCT};
    }
    // The members left to read, and the name of the next one (WireFormatError for none).
    std::uint32_t Left() const { return static_cast<std::uint32_t>(m_source.get_member_count() - m_next); }
    std::string_view NextName() const;
    // StrictStreamReader's; a decoded struct is always read member by member.
    std::optional<StrictStructReader> NestedUnlessBytes(std::string_view name,
                                                        std::span<const std::string_view> /*names*/,
                                                        std::span<std::uint8_t> /*bytes*/) {
        return Nested(name);
    }
    template <typename Read>
    auto Structs(std::string_view name, const std::string& what, Read read) {
        const wynrpc::Rv_array& array = Array(name);
        std::vector<decltype(read(std::declval<StrictStructReader&>()))> values;
        values.reserve(static_cast<std::size_t>(array.get_member_count()));
        for (int i = 0; i < array.get_member_count(); ++i) {
            StrictStructReader element(*array.get_member_struct(i), what);
            values.push_back(read(element));
        }
        return values;
    }
    template <typename Read>
    auto NestedStructs(std::string_view name, Read read) {
        return Structs(name, What() + "." + std::string(name), read);
    }
    std::vector<std::uint8_t> U8s(std::string_view name) { return Numbers<std::uint8_t>(name); }
    std::vector<std::uint16_t> U16s(std::string_view name) { return Numbers<std::uint16_t>(name); }
    std::vector<std::uint32_t> U32s(std::string_view name) { return Numbers<std::uint32_t>(name); }
    // The uint8 list member name, into values when it holds as many; its element count.
    std::size_t U8sInto(std::string_view name, std::span<std::uint8_t> values);

    // StrictStreamReader's; a decoded struct's names are compared one by one all the same.
    void ExpectMembers(std::span<const std::string_view> /*names*/) const {}

    // WireFormatError when members are left.
    void Finish() const;
    const std::string& What() const { return m_what; }

private:
    template <typename T>
    std::vector<T> Numbers(std::string_view name);

    // The name of the next member, after checking that it is name.
    std::string_view Next(std::string_view name);

    const wynrpc::Rv_struct& m_source;
    std::string m_what;
    int m_next = 0;
};

}  // namespace chassis::il::wire
