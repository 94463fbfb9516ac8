// Reads the members of one struct strictly from the wire bytes, as StrictStructReader does from a decoded
// value, without building the value: each call takes the next member, which must carry the name asked for
// and be of the kind asked for; Finish checks that no member is left over and closes the struct. A
// member that is missing, renamed, moved or of another kind fails with WireFormatError naming where;
// malformed bytes with wynrpc's Rv_wire_error. The readers of nested structs must be finished in order,
// each before its parent; the names they are read as are put together only for an error.
#pragma once

#include <wynrpc/RVV.h>
#include <wynrpc/WireStream.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chassis::il::wire {

class StrictStreamReader {
public:
    // A struct's member names in wire order, of static storage (each reader's tables').
    using MemberNames = std::span<const std::string_view>;

    // Opens the struct that comes next in in, which must be of kind kind; what must outlive the reader.
    StrictStreamReader(wynrpc::WireStream& in, std::string_view what, wynrpc::RVV kind = wynrpc::RVV_PRENAMED_STRUCT);
    // Opens the struct whose kind was taken already (a group's, after next_group).
    struct KindTaken {};
    StrictStreamReader(wynrpc::WireStream& in, std::string_view what, KindTaken taken);

    bool Bool(std::string_view name) { return Member(name, wynrpc::RVV_BOOL).read_bool(); }
    std::uint8_t U8(std::string_view name) { return Member(name, wynrpc::RVV_UINT8).read_uint8(); }
    std::uint16_t U16(std::string_view name) { return Member(name, wynrpc::RVV_UINT16).read_uint16(); }
    std::int16_t I16(std::string_view name) { return Member(name, wynrpc::RVV_INT16).read_int16(); }
    std::uint32_t U32(std::string_view name) { return Member(name, wynrpc::RVV_UINT32).read_uint32(); }
    std::int32_t I32(std::string_view name) { return Member(name, wynrpc::RVV_INT32).read_int32(); }
    // In the wire bytes, which outlive it.
    std::string_view Text(std::string_view name) { return Member(name, wynrpc::RVV_STRING).read_string(); }

    // A nested prenamed struct, read as "What.name".
    StrictStreamReader Nested(std::string_view name);
    // A nested union or member group (a plain struct), read as name.
    StrictStreamReader Union(std::string_view name);
    // The members left to read, and the name of the next one, which the next read must then ask for.
    std::uint32_t Left() const { return m_in.left(); }
    std::string_view NextName();
    // The same struct when it is not one the wire stream reads at once into bytes (read_byte_struct, its
    // names those of ExpectMembers); none when it was, with nothing of it left to read.
    std::optional<StrictStreamReader> NestedUnlessBytes(std::string_view name, MemberNames names,
                                                        std::span<std::uint8_t> bytes);
    // A list of prenamed structs, each read by read(reader) as what.
    template <typename Read>
    auto Structs(std::string_view name, std::string_view what, Read read) {
        return Collected(name, nullptr, what, read);
    }
    // The same list, each struct handed to each(reader, count) as it comes, without a list of the values
    // read; the number of structs.
    template <typename Each>
    std::uint32_t ForEachStruct(std::string_view name, std::string_view what, Each each) {
        return ForEachElement(name, nullptr, what, each);
    }
    // A list of prenamed structs each read by read(reader) as "What.name".
    template <typename Read>
    auto NestedStructs(std::string_view name, Read read) {
        return Collected(name, this, name, read);
    }
    std::vector<std::uint8_t> U8s(std::string_view name) { return Numbers<std::uint8_t>(name); }
    std::vector<std::uint16_t> U16s(std::string_view name) { return Numbers<std::uint16_t>(name); }
    std::vector<std::uint32_t> U32s(std::string_view name) { return Numbers<std::uint32_t>(name); }
    // The uint8 list member name, into values when it holds as many; its element count, the elements of
    // another count read and checked all the same.
    std::size_t U8sInto(std::string_view name, std::span<std::uint8_t> values);

    // The struct's member names, before any member is read: a name of names read at its own position
    // is then known from the table's names, matched against names once per message, without a compare
    // of its own; any other name is compared as it comes.
    void ExpectMembers(MemberNames names) {
        m_names = names.data();
        m_known = m_in.known_names(names);
    }

    // WireFormatError when members are left; closes the struct.
    void Finish();
    std::string What() const;

private:
    // The stream at the value of the next member, after checking its name and kind; in line, as every
    // value read takes it, with its refusals out of line.
    wynrpc::WireStream& Member(std::string_view name, wynrpc::RVV kind) {
        if (m_in.left() == 0) ThrowMissing(name);
        CheckKind(IsKnown(name) ? m_in.next_known_member() : NextNamedMember(name), kind, name);
        ++m_next;
        return m_in;
    }
    bool IsKnown(std::string_view name) const {
        return m_next < m_known && name.data() == m_names[m_next].data() && name.size() == m_names[m_next].size();
    }
    // The next member's kind, its name compared with name.
    wynrpc::RVV NextNamedMember(std::string_view name) {
        if (m_nameTaken) return TakenMember(name);
        const wynrpc::WireStream::MemberHead head = m_in.next_member(name);
        if (!head.kind) ThrowRenamed(head.name, name);
        return *head.kind;
    }
    // The kind of the member whose name NextName took, which must be name.
    wynrpc::RVV TakenMember(std::string_view name);
    [[noreturn]] void ThrowMissing(std::string_view name) const;
    [[noreturn]] void ThrowRenamed(std::string_view actual, std::string_view name) const;
    // A list member opened: its element count, and whether it is open (an empty list is read whole at
    // once, with nothing to close).
    struct List {
        std::uint32_t count;
        bool open;
    };
    List OpenList(std::string_view name);
    void CloseList(const List& list) {
        if (list.open) m_in.close();
    }
    template <typename T>
    std::vector<T> Numbers(std::string_view name);
    // Every element of the open number list name, into values.
    template <typename T>
    void ReadElements(std::string_view name, std::span<T> values);
    // A nested struct, member name of parent, whose kind was taken.
    StrictStreamReader(const StrictStreamReader& parent, std::string_view name);
    // The struct of kind kind that comes next, read as "What.name" of parent if there is one, else as name.
    StrictStreamReader(wynrpc::WireStream& in, const StrictStreamReader* parent, std::string_view name,
                       wynrpc::RVV kind = wynrpc::RVV_PRENAMED_STRUCT);
    // The list member name, each struct read as what (of parent, if any) and handed to each.
    template <typename Each>
    std::uint32_t ForEachElement(std::string_view name, const StrictStreamReader* parent, std::string_view what,
                                 Each each) {
        const List list = OpenList(name);
        for (std::uint32_t i = 0; i < list.count; ++i) {
            StrictStreamReader element(m_in, parent, what);
            each(element, list.count);
        }
        CloseList(list);
        return list.count;
    }
    // The list's structs read by read(reader), as ForEachElement reads them, in a vector.
    template <typename Read>
    auto Collected(std::string_view name, const StrictStreamReader* parent, std::string_view what, Read read) {
        std::vector<decltype(read(std::declval<StrictStreamReader&>()))> values;
        ForEachElement(name, parent, what, [&values, &read](StrictStreamReader& element, std::uint32_t count) {
            values.reserve(count);
            values.push_back(read(element));
        });
        return values;
    }
    // WireFormatError unless the value that comes is of kind kind; member: the value's member name, if any.
    void Expect(wynrpc::RVV kind, std::string_view member = {}) const;
    // WireFormatError unless actual, the kind of the value that comes, is kind.
    void CheckKind(wynrpc::RVV actual, wynrpc::RVV kind, std::string_view member) const {
        if (actual != kind) ThrowOtherKind(actual, kind, member);
    }
    [[noreturn]] void ThrowOtherKind(wynrpc::RVV actual, wynrpc::RVV kind, std::string_view member) const;

    wynrpc::WireStream& m_in;
    const StrictStreamReader* m_parent = nullptr;
    // What a reader without a parent reads, or the member name of a nested one.
    std::string_view m_name;
    std::uint32_t m_next = 0;
    // ExpectMembers' names, of which the first m_known are the table's.
    const std::string_view* m_names = nullptr;
    std::uint32_t m_known = 0;
    // The next member's name, when NextName took it.
    std::string_view m_takenName;
    bool m_nameTaken = false;
};

}  // namespace chassis::il::wire
