// Reading the wire form (WireCodec.h) in order, shared by the decoder and the streaming reader (private
// to the library): every read checked against the bytes that remain, and the message's names and tables
// with the checks that each is used, in the order of its first use.
#pragma once

#include <wynrpc/EarlierIndex.h>

#include <common/ByteOrder.h>

#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace wynrpc::detail {

using zel::common::read_be;

constexpr std::uint8_t MAGIC[4] = {'W', 'Y', 'N', 'R'};

// Smallest encodings, which bound every count by the bytes that remain.
constexpr std::size_t MIN_PAYLOAD_SIZE = 1;                   // a varint, a byte, an empty text
constexpr std::size_t MIN_VALUE_SIZE = 1 + MIN_PAYLOAD_SIZE;  // kind and payload
constexpr std::size_t MIN_MEMBER_SIZE = 1 + MIN_VALUE_SIZE;   // name index and a value
constexpr std::size_t MIN_GROUP_SIZE = 1 + 1 + 1;             // group number, struct kind, member count
constexpr std::size_t MAX_VARINT_SIZE = 10;

constexpr std::uint64_t Zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
constexpr std::int64_t Unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// What a read reads, for its error texts: a name and the part of it ("struct member" "count"), joined
// into a string only for an error.
class ReadWhat {
public:
    // Implicit, so that a read names what it reads with a plain text.
    ReadWhat(std::string_view name) : m_name(name) {}
    ReadWhat(const char* name) : m_name(name) {}
    ReadWhat(std::string_view name, std::string_view part) : m_name(name), m_part(part) {}

    std::string Text() const {
        std::string text(m_name);
        if (!m_part.empty()) text.append(" ").append(m_part);
        return text;
    }

private:
    std::string_view m_name;
    std::string_view m_part;
};

// Every read checked against the bytes that remain.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Offset() const noexcept { return m_pos; }
    std::size_t Remaining() const noexcept { return m_bytes.size() - m_pos; }

    void Need(std::size_t size, const ReadWhat& what) const {
        if (Remaining() < size) Truncated(size, what);
    }

    std::uint8_t Peek(const ReadWhat& what) const {
        Need(1, what);
        return m_bytes[m_pos];
    }

    // A message body's first members, in wire order.
    struct BodyHead {
        std::uint32_t seqNo = 0;
        bool discardEligible = false;
        std::int32_t type = 0;
        std::string_view requestName;
    };
    BodyHead ReadBodyHead() {
        BodyHead head;
        head.seqNo = ReadFixed<std::uint32_t>("header sequence number");
        head.discardEligible = ReadBool("header discard-eligible flag");
        head.type = Read<std::int32_t>("message type");
        head.requestName = ReadText("request name");
        return head;
    }

    // The message's first bytes, its magic and the one wire version this library reads, read at once:
    // every message is decoded past them, and the head of every request read by a transport.
    void ReadMagicAndVersion() {
        const std::span<const std::uint8_t> start = ReadRaw(sizeof MAGIC + 1, "message start");
        if (!std::equal(std::begin(MAGIC), std::end(MAGIC), start.begin()))
            throw Rv_wire_error("not a wynrpc message (bad magic)", 0);
        const std::uint8_t version = start[sizeof MAGIC];
        if (version != WIRE_VERSION) {
            throw Rv_wire_error("unsupported wire version " + std::to_string(version), sizeof MAGIC);
        }
    }

    template <typename T>
    T ReadFixed(const ReadWhat& what) {
        Need(sizeof(T), what);
        const T value = read_be<T>(m_bytes.data() + m_pos);
        m_pos += sizeof(T);
        return value;
    }

    // A number of type T in its wire form, checked to be the shortest and to fit T.
    template <typename T>
    T Read(const ReadWhat& what) {
        if constexpr (sizeof(T) == 1) {
            return ReadFixed<T>(what);
        } else {
            const std::size_t at = m_pos;
            const std::uint64_t raw = ReadVarint(what);
            if constexpr (std::is_signed_v<T>) {
                const std::int64_t value = Unzigzag(raw);
                if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
                    OutOfRange(what, at);
                return static_cast<T>(value);
            } else {
                if (raw > std::numeric_limits<T>::max()) OutOfRange(what, at);
                return static_cast<T>(raw);
            }
        }
    }

    bool ReadBool(const ReadWhat& what) {
        const std::size_t at = m_pos;
        const std::uint8_t byte = ReadFixed<std::uint8_t>(what);
        if (byte > 1) throw Rv_wire_error(what.Text() + " is " + std::to_string(byte) + ", not 0 or 1", at);
        return byte == 1;
    }

    // A count of elements that take at least minSize bytes each.
    std::uint32_t ReadCount(std::string_view what, std::size_t minSize) {
        const std::size_t at = m_pos;
        const auto count = Read<std::uint32_t>(ReadWhat(what, "count"));
        if (static_cast<std::size_t>(count) * minSize > Remaining() ||
            count > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
            CountTooLarge(what, count, at);
        }
        return count;
    }

    // An index below size into the table named what.
    std::uint32_t ReadIndex(std::string_view what, std::size_t size) {
        const std::size_t at = m_pos;
        const auto index = Read<std::uint32_t>(ReadWhat(what, "index"));
        if (index >= size) IndexPastEnd(what, index, size, at);
        return index;
    }

    std::span<const std::uint8_t> ReadBytes(std::string_view what) {
        return ReadRaw(Read<std::uint32_t>(ReadWhat(what, "length")), what);
    }

    // The size bytes that follow, as they are.
    std::span<const std::uint8_t> ReadRaw(std::size_t size, const ReadWhat& what) {
        Need(size, what);
        const std::span<const std::uint8_t> bytes = m_bytes.subspan(m_pos, size);
        m_pos += size;
        return bytes;
    }

    // The next bytes, as many as remain of size, without reading them.
    std::span<const std::uint8_t> Ahead(std::size_t size) const noexcept {
        return m_bytes.subspan(m_pos, std::min(size, Remaining()));
    }

    // Back to offset, read before, to read its bytes again another way.
    void Rewind(std::size_t offset) noexcept { m_pos = offset; }
    // At the start of bytes.
    void Restart(std::span<const std::uint8_t> bytes) noexcept {
        m_bytes = bytes;
        m_pos = 0;
    }

    std::string_view ReadText(std::string_view what) {
        const std::span<const std::uint8_t> bytes = ReadBytes(what);
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

private:
    std::uint64_t ReadVarint(const ReadWhat& what) {
        // Most numbers, counts and indexes take one byte, which is always in its shortest form, and most
        // others (handles, indexes below 16,384) two, whose second is not 0.
        if (m_pos < m_bytes.size() && m_bytes[m_pos] < 0x80) return m_bytes[m_pos++];
        if (Remaining() >= 2 && m_bytes[m_pos + 1] < 0x80 && m_bytes[m_pos + 1] != 0) {
            const std::uint64_t value = (m_bytes[m_pos] & 0x7FU) | static_cast<std::uint64_t>(m_bytes[m_pos + 1]) << 7;
            m_pos += 2;
            return value;
        }
        return ReadLongVarint(what);
    }

    // Any other varint, byte by byte, out of the way of the short ones.
    std::uint64_t ReadLongVarint(const ReadWhat& what);

    [[noreturn]] void CountTooLarge(std::string_view what, std::uint32_t count, std::size_t at) const;
    [[noreturn]] static void IndexPastEnd(std::string_view what, std::uint32_t index, std::size_t size,
                                          std::size_t at);
    [[noreturn]] void Truncated(std::size_t size, const ReadWhat& what) const {
        throw Rv_wire_error("truncated " + what.Text() + ": needs " + std::to_string(size) + " bytes, " +
                                std::to_string(Remaining()) + " left",
                            m_pos);
    }

    [[noreturn]] static void OutOfRange(const ReadWhat& what, std::size_t at) {
        throw Rv_wire_error(what.Text() + " is out of range", at);
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// The lists a reader fills with a message's names and tables as it reads its start.
struct WireLists {
    explicit WireLists(std::pmr::memory_resource* memory)
        : names(memory), nameIndex(memory), tableNames(memory), tables(memory), tableIndex(memory) {}

    // A name, and the last struct that had a member of that name.
    struct NameUse {
        std::string_view text;
        std::uint32_t lastStruct;
    };
    // Where a table is among tableNames, and its offset.
    struct TableSpan {
        std::uint32_t begin;
        std::uint32_t end;
        std::size_t at;
    };

    void clear() noexcept {
        names.clear();
        tableNames.clear();
        tables.clear();
    }
    void DropRoomPast(std::size_t bound) noexcept {
        detail::DropRoomPast(names, bound);
        nameIndex.DropRoomPast(bound);
        detail::DropRoomPast(tableNames, bound);
        detail::DropRoomPast(tables, bound);
        tableIndex.DropRoomPast(bound);
    }

    std::pmr::vector<NameUse> names;
    EarlierIndex nameIndex;
    // Every table's names' indexes, one table after the other.
    std::pmr::vector<std::uint32_t> tableNames;
    std::pmr::vector<TableSpan> tables;
    EarlierIndex tableIndex;
};

// The reader of one message: its start (magic, version, names, tables), the names and tables as they are
// used, and its end.
class WireInput : public Reader {
public:
    // Its lists in room of its own: a small message's names and tables cost no heap block.
    explicit WireInput(std::span<const std::uint8_t> bytes) : Reader(bytes), m_lists(&m_memory) {}
    // Without bytes, its lists' room taken from memory: a reader kept from message to message (Restart)
    // takes it once.
    explicit WireInput(std::pmr::memory_resource* memory) : Reader({}), m_lists(memory) {}
    WireInput(const WireInput&) = delete;
    WireInput& operator=(const WireInput&) = delete;

    // The lists' room kept for the next message up to bound entries each.
    void DropRoomPast(std::size_t bound) noexcept { m_lists.DropRoomPast(bound); }

    // At the start of bytes, with nothing read.
    void Restart(std::span<const std::uint8_t> bytes) noexcept {
        Reader::Restart(bytes);
        m_lists.clear();
        m_usedNames = 0;
        m_usedTables = 0;
    }

    void Start() {
        ReadMagicAndVersion();
        Names();
        Tables();
    }

    // Every name and table used, nothing after the message.
    void End() const {
        if (m_usedNames != m_lists.names.size() || m_usedTables != TableCount()) {
            throw Rv_wire_error(std::to_string(m_lists.names.size() - m_usedNames) + " names and " +
                                    std::to_string(TableCount() - m_usedTables) + " tables never used",
                                Offset());
        }
        if (Remaining() != 0) {
            throw Rv_wire_error(std::to_string(Remaining()) + " trailing bytes after the message", Offset());
        }
    }

    std::size_t NameCount() const noexcept { return m_lists.names.size(); }
    std::string_view Name(std::uint32_t index) const { return m_lists.names[index].text; }
    // Name index read from copy, of the same text, from now on: a decoder keeps the names past the bytes.
    void NameAt(std::uint32_t index, std::string_view copy) noexcept { m_lists.names[index].text = copy; }
    // Name index marked as a member's of the plain struct numbered structNumber (from 1, a new number for
    // each struct); the mark it had, which equals structNumber when a member of that struct had it already.
    std::uint32_t MarkMemberName(std::uint32_t index, std::uint32_t structNumber) noexcept {
        return std::exchange(m_lists.names[index].lastStruct, structNumber);
    }
    std::size_t TableCount() const noexcept { return m_lists.tables.size(); }
    std::span<const std::uint32_t> TableNames(std::uint32_t table) const {
        const WireLists::TableSpan& span = m_lists.tables[table];
        return std::span<const std::uint32_t>(m_lists.tableNames).subspan(span.begin, span.end - span.begin);
    }

    // A member's name index.
    std::uint32_t ReadName() {
        const std::size_t at = Offset();
        const std::uint32_t index = ReadIndex("name", m_lists.names.size());
        UseName(index, at);
        return index;
    }

    // A prenamed struct's table index.
    std::uint32_t ReadTable() {
        const std::size_t at = Offset();
        const std::uint32_t index = ReadIndex("table", m_lists.tables.size());
        if (index > m_usedTables) UsedBefore("table", index, m_usedTables, at);
        if (index == m_usedTables) {
            ++m_usedTables;
            for (std::uint32_t name : TableNames(index)) UseName(name, at);
        }
        return index;
    }

private:
    // Each name refused where it repeats an earlier one, as it is read: the first repeat is the first fault.
    void Names() {
        const std::uint32_t count = ReadCount("name", 1);
        if (count == 0) return;
        m_lists.names.reserve(count);
        ReserveEarlier(m_lists.nameIndex, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = Offset();
            const std::string_view text = ReadText("name");
            const auto same = [&](std::uint32_t earlier) { return m_lists.names[earlier].text == text; };
            if (Earlier(m_lists.nameIndex, count, i, same, [&] { return TextHash(text); }) != EarlierIndex::NONE) {
                throw Rv_wire_error("name \"" + std::string(text) + "\" twice in the names", at);
            }
            m_lists.names.push_back({text, 0});
        }
    }

    // Each table refused where it repeats an earlier one, as for the names.
    void Tables() {
        const std::uint32_t count = ReadCount("table", 1);
        if (count == 0) return;
        m_lists.tables.reserve(count);
        ReserveEarlier(m_lists.tableIndex, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = Offset();
            const auto begin = static_cast<std::uint32_t>(m_lists.tableNames.size());
            const std::uint32_t size = ReadCount("table name", 1);
            for (std::uint32_t n = 0; n < size; ++n) m_lists.tableNames.push_back(TableName());
            m_lists.tables.push_back({begin, static_cast<std::uint32_t>(m_lists.tableNames.size()), at});
            NoTableTwice(i, count);
        }
    }

    // Table, the next of count.
    void NoTableTwice(std::uint32_t table, std::uint32_t count);

    // A few names or tables (most messages have a handful) are each compared with the ones before it; the
    // keys of a longer list are found among the earlier ones by their hashes, so that the check stays
    // linear in them.
    static constexpr std::uint32_t FEW_KEYS = 16;
    static void ReserveEarlier(EarlierIndex& index, std::uint32_t count) {
        if (count > FEW_KEYS) index.Reserve(count);
    }
    // The earlier key of the count that sameAs finds equal to key next, of hash hashOf(); else NONE.
    template <typename SameAs, typename HashOf>
    static std::uint32_t Earlier(EarlierIndex& index, std::uint32_t count, std::uint32_t next, SameAs sameAs,
                                 HashOf hashOf) {
        if (count > FEW_KEYS) return index.FindOrAdd(hashOf(), next, sameAs);
        return EarlierIndex::FindAmongEarlier(next, sameAs);
    }

    // A prenamed struct's names are C strings.
    std::uint32_t TableName() {
        const std::size_t at = Offset();
        const std::uint32_t index = ReadIndex("name", m_lists.names.size());
        if (m_lists.names[index].text.find('\0') != std::string_view::npos) {
            throw Rv_wire_error("table name " + std::to_string(index) + " holds a NUL byte", at);
        }
        return index;
    }

    void UseName(std::uint32_t index, std::size_t at) {
        if (index > m_usedNames) UsedBefore("name", index, m_usedNames, at);
        if (index == m_usedNames) ++m_usedNames;
    }

    // The Rv_wire_error of a name or table (what) used before the first one not used yet.
    [[noreturn]] static void UsedBefore(const char* what, std::uint32_t index, std::uint32_t firstUnused,
                                        std::size_t at);

    // The room of the reader's own lists, freed at once with it.
    std::array<std::byte, 2048> m_room;
    std::pmr::monotonic_buffer_resource m_memory{m_room.data(), m_room.size()};
    WireLists m_lists;
    std::uint32_t m_usedNames = 0;
    std::uint32_t m_usedTables = 0;
};

}  // namespace wynrpc::detail
