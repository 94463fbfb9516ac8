// A message's wire form (WireCodec.h) written value by value, in the order of a walk: the encoder's
// visitor writes here what the walk hands it over, and an array that knows its elements writes them
// here itself (Rv_visitor::wire_writer) without a value tree in between. Each write is one whole value,
// counted as one element of the container it is in and written without its kind inside an array of one
// kind; containers are opened with their counts and closed in turn, one closed with another count of
// elements refused (Rv_exception). The names and name tables are gathered in the order of their first
// use and go out before the body, which is written into the block it is handed out in, behind room for them.
#pragma once

#include <wynrpc/EarlierIndex.h>
#include <wynrpc/Message.h>
#include <wynrpc/RVV.h>
#include <wynrpc/WireBuffer.h>
#include <wynrpc/WireCodec.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <vector>

namespace wynrpc {

class Rv_binary;
class Rv_date;
class Rv_file;
class Rv_header;

namespace detail {
struct Rv_known_prefix;
}

class Rv_wire_writer {
public:
    Rv_wire_writer() {
        m_names.reserve(FIRST_NAMES);
        m_tables.reserve(FIRST_TABLES);
        StartBody();
    }
    Rv_wire_writer(const Rv_wire_writer&) = delete;
    Rv_wire_writer& operator=(const Rv_wire_writer&) = delete;

    void write_int8(std::int8_t value);
    void write_uint8(std::uint8_t value);
    void write_int16(std::int16_t value);
    void write_uint16(std::uint16_t value);
    void write_int32(std::int32_t value);
    void write_uint32(std::uint32_t value);
    void write_int64(std::int64_t value);
    void write_uint64(std::uint64_t value);
    void write_double(double value);
    void write_bool(bool value);
    void write_string(std::string_view text);
    void write_binary(const Rv_binary& binary);
    void write_date(const Rv_date& date);
    void write_file(const Rv_file& file);
    void write_header(const Rv_header& header);

    // An array of count elements, each then written in turn; element_kind is the kind every one of them
    // has (each goes out without it, and one of another kind is refused), or -1 when they differ.
    void begin_array(int count, std::int32_t element_kind);
    void end_array();
    // A whole array of numbers of one kind, at once.
    void write_array(std::span<const std::uint8_t> values);
    void write_array(std::span<const std::uint16_t> values);
    void write_array(std::span<const std::uint32_t> values);

    // An array of prenamed structs of table, each of one member, the array of one address's bytes (MAC,
    // IPv4 or IPv6 addresses), at once: as begin_array, per address begin_prenamed_struct, write_array
    // and end_struct, and end_array write them.
    template <std::size_t WIDTH>
    void write_address_array(const char* const* table, std::span<const std::array<std::uint8_t, WIDTH>> addresses) {
        static_assert(WIDTH > 0, "an address has bytes");
        const std::span<const std::uint8_t> lead = BeginAddresses(table, addresses.size(), WIDTH);
        std::uint8_t* to = Room(addresses.size() * (lead.size() + WIDTH));
        for (const std::array<std::uint8_t, WIDTH>& address : addresses)
            to = std::copy(address.begin(), address.end(), std::copy(lead.begin(), lead.end(), to));
        m_at = to;
        end_array();
    }

    // A prenamed struct of count members named from table (null-terminated; its index is looked up by
    // the address), each member then written as a value alone.
    void begin_prenamed_struct(const char* const* table, int count);
    // A struct of count members, each a write_member_name followed by its value.
    void begin_struct(int count);
    // The next member's name; nothing in a prenamed struct, whose names are its table's.
    void write_member_name(std::string_view name);
    void end_struct();

    // A message nested as a value: begin_message, its body (write_body_start, then each group's number
    // and struct), end_message.
    void begin_message(int groups);
    void end_message();
    // A body's fields up to its groups, and their count.
    void write_body_start(const Message& message, int groups);
    void write_group_number(std::int32_t group);

    // The whole message, the names and tables before the body; a writer writes one message.
    WireBuffer finish();

private:
    // Set whole as each is opened: the frames not open are left as they are, unwritten with the writer.
    struct Frame {
        int expected;
        int seen;
        bool names;
        // The kind every element of an array shares, whose elements then go out without it; -1 else.
        std::int32_t elementKind;
    };

    // Room for bytes more at m_at, in the block or in the block grown.
    std::uint8_t* Room(std::size_t bytes) {
        if (static_cast<std::size_t>(m_blockEnd - m_at) < bytes) Grow(bytes);
        return m_at;
    }
    void Put(std::uint8_t byte) {
        *Room(1) = byte;
        ++m_at;
    }
    void PutVarint(std::uint64_t value);
    template <typename T>
    void PutNumber(T value);
    template <typename T>
    void PutFixed(T value);
    void PutBytes(const void* bytes, std::size_t size);
    // Out of line, so that the writes that may call it stay small enough to be inlined themselves.
    [[gnu::noinline]] void Grow(std::size_t bytes);
    void StartBody();
    std::size_t BodySize() const;
    template <typename Out>
    void Prefix(Out& out) const;
    bool WroteAsKnown() const;
    void Remember(detail::Rv_known_prefix& kind) const;
    std::span<const std::uint8_t> BeginAddresses(const char* const* table, std::size_t count, std::size_t width);
    template <typename T>
    void Scalar(std::int32_t kind, T value);
    template <typename T>
    void NumberArray(RVV kind, std::span<const T> values);
    void Value(std::int32_t kind);
    void Open(int expected, const char* what);
    void Close(const char* what);
    void Count(std::size_t count, const char* what);
    void Text(std::string_view text);
    void Bytes(std::span<const std::uint8_t> bytes);
    // A name's index: mostly the last one's, known at once, else looked up.
    std::uint32_t Name(std::string_view name) {
        if (name.data() == m_lastName.data() && name.size() == m_lastName.size()) return m_lastNameIndex;
        return NameByText(name);
    }
    // A table's index: mostly one given a little earlier, known at once from the recent ones by its
    // address, else looked up.
    std::uint32_t Table(const char* const* table) {
        TableAt& recent = m_recentTables[RecentSlot(table)];
        if (table != recent.address) recent = {table, TableByAddress(table)};
        return recent.index;
    }
    // The recent tables by their addresses, a few bits above their alignment's: a walk's structs
    // alternate among a few literal tables.
    static constexpr std::size_t RECENT_TABLES = 4;
    static std::size_t RecentSlot(const char* const* table) {
        return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(table) / alignof(const char*)) %
               RECENT_TABLES;
    }
    std::uint32_t NameByText(std::string_view name);
    std::uint32_t EarlierByAddress(std::string_view name) const;
    std::uint32_t EarlierByText(std::string_view name);
    void IndexNames();
    std::uint32_t TableByAddress(const char* const* table);
    std::uint32_t TableOfNames(const char* const* table);
    std::span<const std::uint32_t> TableNames(std::size_t index) const;

    [[noreturn]] static void ThrowOtherElement(std::int32_t kind, std::int32_t elementKind);
    [[noreturn]] void ThrowTooDeep(const char* what) const;
    [[noreturn]] static void ThrowShortWalk(const char* what, const Frame& frame);
    [[noreturn]] void ThrowTooLong(const char* what) const;

    // The body, in the block of the message from m_prefixRoom on, the block doubled as it fills. The names
    // and tables go into the room before it when they fit, else the body is moved behind them. The first
    // block is 1 KB, a small block the heap takes and frees cheaply: most messages are a few tens of bytes
    // with a few names. A body that outgrows it is moved once, while it is small, behind the room a large
    // message's names take, into a block of a size that a port's list of interfaces mostly outgrows, so
    // that growing takes no more steps than from 2 KB.
    static constexpr std::size_t FIRST_PREFIX_ROOM = 384;
    static constexpr std::size_t FIRST_BODY = 640;
    static constexpr std::size_t LARGE_PREFIX_ROOM = 1024;
    static constexpr std::size_t FIRST_GROWN_BLOCK = 4096;
    WireBuffer m_block;
    std::size_t m_prefixRoom = FIRST_PREFIX_ROOM;
    std::uint8_t* m_at = nullptr;
    std::uint8_t* m_blockEnd = nullptr;
    // The open arrays, structs and nested messages, at most WIRE_MAX_DEPTH of them.
    std::array<Frame, WIRE_MAX_DEPTH> m_frames;
    std::size_t m_depth = 0;
    // What goes before each address's bytes in an address array: its table, member count, array kind,
    // length and element kind.
    std::array<std::uint8_t, 32> m_addressLead;
    // The room of everything below, freed at once with the writer: a small message's names and tables
    // cost no heap block each.
    std::array<std::byte, 2048> m_room;
    std::pmr::monotonic_buffer_resource m_memory{m_room.data(), m_room.size()};
    // Room for the names and tables of a message's interface stacks from the start.
    static constexpr std::size_t FIRST_NAMES = 64;
    static constexpr std::size_t FIRST_TABLES = 16;
    // A small message's tables are found by comparing their addresses with each: a request of a start
    // has up to two. Past this count a message is large, and its walk looks most of them up many times,
    // which the index does in fewer steps.
    static constexpr std::uint32_t FEW_TABLES = 4;
    // A small message's names are few enough to be compared by address, each repeat with all before it.
    static constexpr std::size_t FEW_NAMES = 16;
    // The names of the written values, alive as long as the message.
    std::pmr::vector<std::string_view> m_names{&m_memory};
    // Each name's index in m_names by the hash of its text: a message has tens of names, found without
    // a node each. Made when a name is first looked up among the earlier ones, and from then on given the
    // names added since (the first m_indexedNames are in it).
    detail::EarlierIndex m_nameIndex{&m_memory};
    std::size_t m_indexedNames = 0;
    // The names and tables the last message of this request's kind wrote, while every name new to this
    // message is the next of them: such a name is known to be new without a look-up, and a message that
    // ends with all of them takes its prefix as it was. Null once a new name differs, or without one.
    detail::Rv_known_prefix* m_known = nullptr;
    // Where this request's kind keeps them, for the next message of the kind; set with the body's start,
    // which every message has.
    detail::Rv_known_prefix* m_kind = nullptr;
    std::string_view m_kindName;
    std::int32_t m_kindType = 0;
    std::string_view m_lastName;
    std::uint32_t m_lastNameIndex = 0;
    // Every table's name indexes one table after another, where each table ends in them (a message has
    // a few tables).
    std::pmr::vector<std::uint32_t> m_tableNames{&m_memory};
    std::pmr::vector<std::uint32_t> m_tableEnds{&m_memory};
    // The tables by the addresses they were given at, each with its index among those above, found by the
    // address's hash past the first few.
    struct TableAt {
        const char* const* address;
        std::uint32_t index;
    };
    std::pmr::vector<TableAt> m_tables{&m_memory};
    detail::EarlierIndex m_tableIndex{&m_memory};
    std::array<TableAt, RECENT_TABLES> m_recentTables{};
};

}  // namespace wynrpc
