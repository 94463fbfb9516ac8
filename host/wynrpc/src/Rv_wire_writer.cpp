#include <wynrpc/Rv_wire_writer.h>

#include <common/ByteOrder.h>

#include <wynrpc/Rv_binary.h>
#include <wynrpc/Rv_date.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_file.h>
#include <wynrpc/Rv_header.h>
#include <wynrpc/WireCodec.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "WireInput.h"

namespace wynrpc {

namespace {

using zel::common::write_be;

// value's varint from to on; returns the end.
std::uint8_t* WriteVarint(std::uint8_t* to, std::uint64_t value) {
    while (value >= 0x80) {
        *to++ = static_cast<std::uint8_t>(value | 0x80);
        value >>= 7;
    }
    *to++ = static_cast<std::uint8_t>(value);
    return to;
}

// size bytes from from to to on; returns the end. An empty view's data may be null, which memcpy must
// not be given.
std::uint8_t* CopyBytes(std::uint8_t* to, const void* from, std::size_t size) {
    if (size != 0) std::memcpy(to, from, size);
    return to + size;
}

// A table's address without the bits its alignment leaves 0: the tables are arrays of their own, apart.
std::size_t AddressHash(const char* const* table) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(table) / alignof(const char*));
}

// What Rv_wire_writer::Prefix hands over, counted or written.
struct PrefixSize {
    std::size_t size = 0;
    void Bytes(const void* /*from*/, std::size_t count) { size += count; }
    void Varint(std::uint64_t value) { size += static_cast<std::size_t>(std::bit_width(value | 1) + 6) / 7; }
};
struct PrefixWriter {
    std::uint8_t* to;
    void Bytes(const void* from, std::size_t count) { to = CopyBytes(to, from, count); }
    void Varint(std::uint64_t value) { to = WriteVarint(to, value); }
};

// A varint at its widest.
constexpr std::size_t VARINT_ROOM = 10;

}  // namespace

namespace detail {

// A request kind's names and tables as its last message wrote them, the names' texts copied, and the
// bytes they went out as: the messages of a kind mostly use the same names in the same order.
struct Rv_known_prefix {
    std::string kind;
    std::int32_t type = 0;
    std::string texts;
    std::vector<std::uint32_t> nameEnds;
    std::vector<std::uint32_t> tableNames;
    std::vector<std::uint32_t> tableEnds;
    std::vector<std::uint8_t> bytes;

    // A slot holds a kind once remembered: its bytes begin with the magic.
    bool Holds(std::string_view name, std::int32_t messageType) const noexcept {
        return !bytes.empty() && type == messageType && kind == name;
    }
    std::size_t NameCount() const noexcept { return nameEnds.size(); }
    std::string_view Name(std::size_t index) const noexcept {
        const std::uint32_t begin = index == 0 ? 0 : nameEnds[index - 1];
        return std::string_view(texts).substr(begin, nameEnds[index] - begin);
    }
};

}  // namespace detail

namespace {

// The kinds' prefixes in a few slots by the kind's request name and message type (a request's names are
// not its reply's), a kind taking its slot over from another: a program sends a few kinds of request
// over and over. The writers run on one thread, as the messages do. Never destroyed: a message may be
// encoded after the statics go. The type is spread over the hash, so that a kind's reply does not land
// next to another kind's request.
detail::Rv_known_prefix& KnownPrefixOf(std::string_view name, std::int32_t type) {
    static auto& known = *new std::array<detail::Rv_known_prefix, 32>;
    const std::size_t spread = static_cast<std::size_t>(static_cast<std::uint32_t>(type)) * 0x9E3779B9u;
    return known[(detail::TextHash(name) ^ spread) % known.size()];
}

}  // namespace

void Rv_wire_writer::write_int8(std::int8_t value) { Scalar(RVV_INT8, value); }
void Rv_wire_writer::write_uint8(std::uint8_t value) { Scalar(RVV_UINT8, value); }
void Rv_wire_writer::write_int16(std::int16_t value) { Scalar(RVV_INT16, value); }
void Rv_wire_writer::write_uint16(std::uint16_t value) { Scalar(RVV_UINT16, value); }
void Rv_wire_writer::write_int32(std::int32_t value) { Scalar(RVV_INT32, value); }
void Rv_wire_writer::write_uint32(std::uint32_t value) { Scalar(RVV_UINT32, value); }
void Rv_wire_writer::write_int64(std::int64_t value) { Scalar(RVV_INT64, value); }
void Rv_wire_writer::write_uint64(std::uint64_t value) { Scalar(RVV_UINT64, value); }

void Rv_wire_writer::write_double(double value) {
    Value(RVV_DOUBLE);
    PutFixed(std::bit_cast<std::uint64_t>(value));
}

void Rv_wire_writer::write_bool(bool value) { Scalar(RVV_BOOL, static_cast<std::uint8_t>(value)); }

void Rv_wire_writer::write_string(std::string_view text) {
    Value(RVV_STRING);
    Text(text);
}

void Rv_wire_writer::write_binary(const Rv_binary& binary) {
    Value(RVV_BINARY);
    Bytes(binary.get_value());
}

void Rv_wire_writer::write_date(const Rv_date& date) { Scalar(RVV_DATE, date.get_value()); }

void Rv_wire_writer::write_file(const Rv_file& file) {
    Value(RVV_FILE);
    Text(file.get_name());
    Bytes(file.get_contents());
}

void Rv_wire_writer::write_header(const Rv_header& header) {
    Value(RVV_HEADER);
    PutFixed(header.get_seq_no());
    PutFixed(static_cast<std::uint8_t>(header.get_discard_eligible()));
}

void Rv_wire_writer::begin_array(int count, std::int32_t element_kind) {
    Value(RVV_ARRAY);
    if (count < 0) throw Rv_exception("array walk: negative count " + std::to_string(count));
    Count(static_cast<std::size_t>(count), "array");
    Open(count, "array");
    if (count > 0) {
        Put(element_kind < 0 ? WIRE_MIXED_ARRAY : static_cast<std::uint8_t>(element_kind));
        m_frames[m_depth - 1].elementKind = element_kind;
    }
}

void Rv_wire_writer::end_array() { Close("array"); }

void Rv_wire_writer::write_array(std::span<const std::uint8_t> values) { NumberArray(RVV_UINT8, values); }
void Rv_wire_writer::write_array(std::span<const std::uint16_t> values) { NumberArray(RVV_UINT16, values); }
void Rv_wire_writer::write_array(std::span<const std::uint32_t> values) { NumberArray(RVV_UINT32, values); }

// As begin_array, the elements and end_array would write them, without a frame for the elements.
template <typename T>
void Rv_wire_writer::NumberArray(RVV kind, std::span<const T> values) {
    Value(RVV_ARRAY);
    Count(values.size(), "array");
    if (m_depth >= m_frames.size()) ThrowTooDeep("array");
    if (values.empty()) return;
    Put(static_cast<std::uint8_t>(kind));
    if constexpr (sizeof(T) == 1) {
        PutBytes(values.data(), values.size());
    } else {
        // Room for each at its widest at once.
        constexpr std::size_t WIDEST = (8 * sizeof(T) + 6) / 7;
        std::uint8_t* to = Room(WIDEST * values.size());
        for (const T value : values) to = WriteVarint(to, value);
        m_at = to;
    }
}

// The array of count addresses opened, the elements counted, their structs and arrays checked against the
// nesting bound as each would be, and what goes before each address's bytes.
std::span<const std::uint8_t> Rv_wire_writer::BeginAddresses(const char* const* table, std::size_t count,
                                                            std::size_t width) {
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max())) ThrowTooLong("array");
    begin_array(static_cast<int>(count), count > 0 ? RVV_PRENAMED_STRUCT : -1);
    if (count == 0) return {};
    if (m_depth >= m_frames.size()) ThrowTooDeep("struct");
    if (m_depth + 1 >= m_frames.size()) ThrowTooDeep("array");
    m_frames[m_depth - 1].seen = static_cast<int>(count);
    std::uint8_t* to = WriteVarint(m_addressLead.data(), Table(table));
    *to++ = 1;
    *to++ = RVV_ARRAY;
    to = WriteVarint(to, width);
    *to++ = RVV_UINT8;
    return {m_addressLead.data(), to};
}

void Rv_wire_writer::begin_prenamed_struct(const char* const* table, int count) {
    Value(RVV_PRENAMED_STRUCT);
    PutVarint(Table(table));
    Count(static_cast<std::size_t>(count), "struct");
    Open(count, "struct");
}

void Rv_wire_writer::begin_struct(int count) {
    Value(RVV_STRUCT);
    Count(static_cast<std::size_t>(count), "struct");
    Open(count, "struct");
    m_frames[m_depth - 1].names = true;
}

void Rv_wire_writer::write_member_name(std::string_view name) {
    if (m_frames[m_depth - 1].names) PutVarint(Name(name));
}

void Rv_wire_writer::end_struct() { Close("struct"); }

void Rv_wire_writer::begin_message(int groups) {
    Value(RVV_MESSAGE);
    Open(groups, "message");
}

void Rv_wire_writer::end_message() { Close("message"); }

void Rv_wire_writer::write_body_start(const Message& message, int groups) {
    if (m_depth == 0) {
        m_kindName = message.get_request_name();
        m_kindType = message.get_msg_type();
        m_kind = &KnownPrefixOf(m_kindName, m_kindType);
        m_known = m_kind->Holds(m_kindName, m_kindType) ? m_kind : nullptr;
    }
    PutFixed(message.get_header().get_seq_no());
    PutFixed(static_cast<std::uint8_t>(message.get_header().get_discard_eligible()));
    PutNumber(message.get_msg_type());
    Text(message.get_request_name());
    PutNumber(message.get_fault_code());
    Text(message.get_fault_string());
    Count(static_cast<std::size_t>(groups), "group");
}

void Rv_wire_writer::write_group_number(std::int32_t group) { PutNumber(group); }

WireBuffer Rv_wire_writer::finish() {
    // The names and tables written right before the body, which moves only when they do not fit there:
    // the bytes the kind's last message wrote, unless this one's names or tables differ.
    if (!WroteAsKnown()) Remember(*m_kind);
    const std::span<const std::uint8_t> prefix = m_kind->bytes;
    const std::size_t prefixSize = prefix.size();
    const std::size_t bodySize = BodySize();
    std::size_t begin = 0;
    if (prefixSize <= m_prefixRoom) {
        begin = m_prefixRoom - prefixSize;
    } else {
        m_block.reserve(prefixSize + bodySize);
        std::memmove(m_block.block() + prefixSize, m_block.block() + m_prefixRoom, bodySize);
    }
    CopyBytes(m_block.block() + begin, prefix.data(), prefixSize);
    m_block.set_bytes(begin, begin + prefixSize + bodySize);
    m_at = m_blockEnd = nullptr;
    return std::move(m_block);
}

// The names and tables before the body, handed to out as bytes and varints: once counted, once written.
template <typename Out>
void Rv_wire_writer::Prefix(Out& out) const {
    out.Bytes(detail::MAGIC, sizeof detail::MAGIC);
    out.Bytes(&WIRE_VERSION, 1);
    out.Varint(m_names.size());
    for (std::string_view name : m_names) {
        out.Varint(name.size());
        out.Bytes(name.data(), name.size());
    }
    out.Varint(m_tableEnds.size());
    for (std::size_t index = 0; index < m_tableEnds.size(); ++index) {
        const std::span<const std::uint32_t> table = TableNames(index);
        out.Varint(table.size());
        for (std::uint32_t name : table) out.Varint(name);
    }
}

// Every name new to the message was the next of the kind's last message's, and so were all of them, and
// its tables are the ones of that message.
bool Rv_wire_writer::WroteAsKnown() const {
    return m_known != nullptr && m_names.size() == m_known->NameCount() &&
           std::ranges::equal(m_tableEnds, m_known->tableEnds) && std::ranges::equal(m_tableNames, m_known->tableNames);
}

// The message's request name, names, tables and prefix bytes, for the next message of its kind.
void Rv_wire_writer::Remember(detail::Rv_known_prefix& kind) const {
    kind.bytes.clear();
    kind.kind.assign(m_kindName);
    kind.type = m_kindType;
    kind.texts.clear();
    kind.nameEnds.clear();
    for (std::string_view name : m_names) {
        kind.texts.append(name);
        kind.nameEnds.push_back(static_cast<std::uint32_t>(kind.texts.size()));
    }
    kind.tableNames.assign(m_tableNames.begin(), m_tableNames.end());
    kind.tableEnds.assign(m_tableEnds.begin(), m_tableEnds.end());
    PrefixSize counted;
    Prefix(counted);
    // Last: the slot holds the kind only once all of it is there.
    kind.bytes.resize(counted.size);
    PrefixWriter writer{kind.bytes.data()};
    Prefix(writer);
}

// A block of twice the room so far, and of room for bytes more at least; the body behind the large
// room for names the first time.
void Rv_wire_writer::Grow(std::size_t bytes) {
    const std::size_t body = BodySize();
    const std::size_t room = std::max(m_prefixRoom, LARGE_PREFIX_ROOM);
    m_block.reserve(std::max({2 * m_block.capacity(), room + body + bytes, FIRST_GROWN_BLOCK}));
    if (room != m_prefixRoom) {
        std::memmove(m_block.block() + room, m_block.block() + m_prefixRoom, body);
        m_prefixRoom = room;
    }
    m_at = m_block.block() + room + body;
    m_blockEnd = m_block.block() + m_block.capacity();
}

// An empty body in a block of its own.
void Rv_wire_writer::StartBody() {
    m_block.reserve(FIRST_PREFIX_ROOM + FIRST_BODY);
    m_at = m_block.block() + FIRST_PREFIX_ROOM;
    m_blockEnd = m_block.block() + m_block.capacity();
}

std::size_t Rv_wire_writer::BodySize() const {
    return static_cast<std::size_t>(m_at - m_block.block()) - m_prefixRoom;
}

void Rv_wire_writer::PutVarint(std::uint64_t value) { m_at = WriteVarint(Room(VARINT_ROOM), value); }

// One number in its wire form: bytes as they are, wider numbers as varints.
template <typename T>
void Rv_wire_writer::PutNumber(T value) {
    if constexpr (sizeof(T) == 1) {
        Put(static_cast<std::uint8_t>(value));
    } else if constexpr (std::is_signed_v<T>) {
        PutVarint(detail::Zigzag(value));
    } else {
        PutVarint(value);
    }
}

template <typename T>
void Rv_wire_writer::PutFixed(T value) {
    write_be(Room(sizeof(T)), value);
    m_at += sizeof(T);
}

void Rv_wire_writer::PutBytes(const void* bytes, std::size_t size) { m_at = CopyBytes(Room(size), bytes, size); }

template <typename T>
void Rv_wire_writer::Scalar(std::int32_t kind, T value) {
    Value(kind);
    PutNumber(value);
}

// Every value counts as one element of the container it is in; an array of one kind leaves it out.
void Rv_wire_writer::Value(std::int32_t kind) {
    if (m_depth > 0) {
        Frame& frame = m_frames[m_depth - 1];
        ++frame.seen;
        if (frame.elementKind >= 0) {
            if (kind != frame.elementKind) ThrowOtherElement(kind, frame.elementKind);
            return;
        }
    }
    Put(static_cast<std::uint8_t>(kind));
}

void Rv_wire_writer::Open(int expected, const char* what) {
    if (m_depth >= m_frames.size()) ThrowTooDeep(what);
    m_frames[m_depth++] = {expected, 0, false, -1};
}

void Rv_wire_writer::Close(const char* what) {
    const Frame frame = m_frames[--m_depth];
    if (frame.seen != frame.expected) ThrowShortWalk(what, frame);
}

void Rv_wire_writer::Count(std::size_t count, const char* what) {
    if (count > std::numeric_limits<std::uint32_t>::max()) ThrowTooLong(what);
    PutVarint(count);
}

void Rv_wire_writer::Text(std::string_view text) {
    Count(text.size(), "text");
    PutBytes(text.data(), text.size());
}

void Rv_wire_writer::Bytes(std::span<const std::uint8_t> bytes) {
    Count(bytes.size(), "binary");
    PutBytes(bytes.data(), bytes.size());
}

// A struct's member names mostly repeat from one element of its array to the next, the same texts
// (the last one is known by its address); a name that is the next new one of the kind's last message is
// new here too, as that message's names were distinct; a small message's repeat mostly comes from the
// same literal as its first use, found by its address; any other is found by its text.
std::uint32_t Rv_wire_writer::NameByText(std::string_view name) {
    const auto next = static_cast<std::uint32_t>(m_names.size());
    std::uint32_t found = detail::EarlierIndex::NONE;
    if (m_known == nullptr || next >= m_known->NameCount() || m_known->Name(next) != name) {
        found = EarlierByAddress(name);
        if (found == detail::EarlierIndex::NONE) found = EarlierByText(name);
    }
    if (found == detail::EarlierIndex::NONE) m_names.push_back(name);
    m_lastName = name;
    m_lastNameIndex = found == detail::EarlierIndex::NONE ? next : found;
    return m_lastNameIndex;
}

// An earlier name at the same address, looked for while the message has few names and no index.
std::uint32_t Rv_wire_writer::EarlierByAddress(std::string_view name) const {
    if (m_indexedNames != 0 || m_names.size() > FEW_NAMES) return detail::EarlierIndex::NONE;
    for (std::uint32_t at = 0; at < m_names.size(); ++at) {
        if (m_names[at].data() == name.data() && m_names[at].size() == name.size()) return at;
    }
    return detail::EarlierIndex::NONE;
}

// An earlier name of the same text by the index; else the name is added to it, as new and not the next of
// the kind's last message.
std::uint32_t Rv_wire_writer::EarlierByText(std::string_view name) {
    IndexNames();
    const auto next = static_cast<std::uint32_t>(m_names.size());
    const std::uint32_t found = m_nameIndex.FindOrAddGrowing(
        detail::TextHash(name), next, [&](std::uint32_t at) { return m_names[at] == name; },
        [&](std::uint32_t at) { return detail::TextHash(m_names[at]); }, FIRST_NAMES);
    if (found == detail::EarlierIndex::NONE) {
        m_known = nullptr;
        m_indexedNames = next + 1;
    }
    return found;
}

// The names added without a look-up since the index was last given any, added to it.
void Rv_wire_writer::IndexNames() {
    for (; m_indexedNames < m_names.size(); ++m_indexedNames) {
        const auto at = static_cast<std::uint32_t>(m_indexedNames);
        m_nameIndex.FindOrAddGrowing(
            detail::TextHash(m_names[at]), at, [](std::uint32_t) { return false; },
            [&](std::uint32_t earlier) { return detail::TextHash(m_names[earlier]); }, FIRST_NAMES);
    }
}

// The index of a name table other than a recent one, known by its address and else by its names.
std::uint32_t Rv_wire_writer::TableByAddress(const char* const* table) {
    const auto next = static_cast<std::uint32_t>(m_tables.size());
    const std::uint32_t earlier = m_tableIndex.FindOrAddAfterFew(
        FEW_TABLES, next, [&] { return AddressHash(table); },
        [&](std::uint32_t at) { return m_tables[at].address == table; },
        [&](std::uint32_t at) { return AddressHash(m_tables[at].address); }, FIRST_TABLES);
    return earlier != detail::EarlierIndex::NONE ? m_tables[earlier].index
                                                 : m_tables.emplace_back(TableAt{table, TableOfNames(table)}).index;
}

// The index of the table of these names, the same as an earlier table's when their names are.
std::uint32_t Rv_wire_writer::TableOfNames(const char* const* table) {
    const std::size_t start = m_tableNames.size();
    for (const char* const* name = table; *name != nullptr; ++name) m_tableNames.push_back(Name(*name));
    const std::span<const std::uint32_t> names(m_tableNames.data() + start, m_tableNames.size() - start);
    std::uint32_t index = 0;
    while (index < m_tableEnds.size() && !std::ranges::equal(TableNames(index), names)) ++index;
    if (index < m_tableEnds.size())
        m_tableNames.resize(start);
    else
        m_tableEnds.push_back(static_cast<std::uint32_t>(m_tableNames.size()));
    return index;
}

std::span<const std::uint32_t> Rv_wire_writer::TableNames(std::size_t index) const {
    const std::uint32_t begin = index == 0 ? 0 : m_tableEnds[index - 1];
    return {m_tableNames.data() + begin, m_tableEnds[index] - begin};
}

// The errors of the writes done per value, out of their way.
void Rv_wire_writer::ThrowOtherElement(std::int32_t kind, std::int32_t elementKind) {
    throw Rv_exception(std::string("array walk gave a ") + rvv_name(kind) + " among its " + rvv_name(elementKind) +
                       " elements");
}

void Rv_wire_writer::ThrowTooDeep(const char* what) const {
    throw Rv_wire_error(std::string(what) + " nested deeper than " + std::to_string(WIRE_MAX_DEPTH) + " levels",
                        BodySize());
}

void Rv_wire_writer::ThrowShortWalk(const char* what, const Frame& frame) {
    throw Rv_exception(std::string(what) + " walk gave " + std::to_string(frame.seen) + " of its " +
                       std::to_string(frame.expected) + " elements");
}

void Rv_wire_writer::ThrowTooLong(const char* what) const {
    throw Rv_wire_error(std::string(what) + " too long for the wire", BodySize());
}

}  // namespace wynrpc
