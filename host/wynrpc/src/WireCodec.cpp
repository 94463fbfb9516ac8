#include <wynrpc/WireCodec.h>

#include <common/ByteOrder.h>

#include <wynrpc/Rv_arena.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_binary.h>
#include <wynrpc/Rv_date.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_file.h>
#include <wynrpc/Rv_message.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_scalar.h>
#include <wynrpc/Rv_struct.h>
#include <wynrpc/Rv_visitor.h>
#include <wynrpc/Rv_wire_writer.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <map>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Rv_flat_address_array.h"
#include "Rv_flat_number_array.h"
#include "Rv_flat_text_array.h"
#include "Rv_tree_access.h"
#include "WireInput.h"

namespace wynrpc {

namespace {

using namespace detail;

// ---------------------------------------------------------------------------------------------------
// Encoding: a visitor that hands what the walk gives it over to the wire writer, which an array that
// knows its elements also writes them to itself.

class Encoder final : public Rv_visitor {
public:
    WireBuffer Encode(const Message& message) {
        Body(message);
        return m_writer.finish();
    }

    Rv_wire_writer* wire_writer() override { return &m_writer; }

    bool visit_int8(std::int8_t v) override {
        m_writer.write_int8(v);
        return true;
    }
    bool visit_uint8(std::uint8_t v) override {
        m_writer.write_uint8(v);
        return true;
    }
    bool visit_int16(std::int16_t v) override {
        m_writer.write_int16(v);
        return true;
    }
    bool visit_uint16(std::uint16_t v) override {
        m_writer.write_uint16(v);
        return true;
    }
    bool visit_int32(std::int32_t v) override {
        m_writer.write_int32(v);
        return true;
    }
    bool visit_uint32(std::uint32_t v) override {
        m_writer.write_uint32(v);
        return true;
    }
    bool visit_int64(std::int64_t v) override {
        m_writer.write_int64(v);
        return true;
    }
    bool visit_uint64(std::uint64_t v) override {
        m_writer.write_uint64(v);
        return true;
    }
    bool visit_double(double v) override {
        m_writer.write_double(v);
        return true;
    }
    bool visit_bool(bool v) override {
        m_writer.write_bool(v);
        return true;
    }
    bool visit_string(const std::string& text) override {
        m_writer.write_string(text);
        return true;
    }
    bool visit_binary(const Rv_binary& binary) override {
        m_writer.write_binary(binary);
        return true;
    }
    bool visit_date(const Rv_date& date) override {
        m_writer.write_date(date);
        return true;
    }
    bool visit_file(const Rv_file& file) override {
        m_writer.write_file(file);
        return true;
    }
    bool visit_header(const Rv_header& header) override {
        m_writer.write_header(header);
        return true;
    }
    bool visit_message(const Rv_message& value) override {
        const Message& message = value.get_message();
        m_writer.begin_message(static_cast<int>(message.group_count()));
        Body(message);
        m_writer.end_message();
        return true;
    }

    bool begin_array(const Rv_array& array, int count) override {
        m_writer.begin_array(count, count > 0 ? SharedKind(array, count) : -1);
        return true;
    }
    bool end_array(const Rv_array& /*array*/) override {
        m_writer.end_array();
        return true;
    }

    bool begin_struct(const Rv_struct& s) override {
        if (s.get_value_type() == RVV_PRENAMED_STRUCT) {
            const auto& prenamed = static_cast<const Rv_prenamed_struct&>(s);
            m_writer.begin_prenamed_struct(prenamed.get_name_table(), prenamed.get_member_count());
        } else {
            m_writer.begin_struct(s.get_member_count());
        }
        return true;
    }
    bool visit_member_name(const Rv_struct& /*s*/, int /*index*/, std::string_view name) override {
        m_writer.write_member_name(name);
        return true;
    }
    bool end_struct(const Rv_struct& /*s*/) override {
        m_writer.end_struct();
        return true;
    }

private:
    void Body(const Message& message) {
        m_writer.write_body_start(message, static_cast<int>(message.group_count()));
        message.for_each_group([this](std::int32_t group, const Rv_struct& members) {
            m_writer.write_group_number(group);
            Walk(members);
        });
    }

    static std::int32_t SharedKind(const Rv_array& array, int count) {
        if (const std::optional<RVV> shared = array.get_shared_member_value_type()) return *shared;
        const RVV first = array.get_member_value_type(0);
        for (int i = 1; i < count; ++i) {
            if (array.get_member_value_type(i) != first) return -1;
        }
        return first;
    }

    void Walk(const Rv_value& value) {
        if (!value.accept(*this))
            throw Rv_exception("the walk of a " + std::string(rvv_name(value.get_value_type())) + " stopped");
    }

    Rv_wire_writer m_writer;
};

// ---------------------------------------------------------------------------------------------------
// Decoding: every read checked against the bytes that remain.

// A decoder is kept for the thread from message to message, with the lists it fills as it reads: their
// room is taken once, not made and freed for each message. Decoding calls out to nothing that decodes.
class Decoder {
public:
    // Out of line, so that the thread's decoder is looked up once a message, not at each of its uses.
    [[gnu::noinline]] static Decoder& OfThread() {
        static thread_local Decoder decoder;
        return decoder;
    }

    Message Decode(std::span<const std::uint8_t> bytes) {
        const Finish finish(*this);
        m_in.Restart(bytes);
        m_tableStarts.clear();
        m_arenaRoomTaken = false;
        m_structs = 0;
        m_marks.clear();
        m_in.Start();
        if (m_in.NameCount() + m_in.TableCount() > 0) OwnNames();
        Message message = Body(0);
        m_in.End();
        return message;
    }

private:
    Decoder() = default;

    // Lets go of the message's names, kept by its values, when its decoding ends or fails.
    class Finish {
    public:
        explicit Finish(Decoder& decoder) : m_decoder(decoder) {}
        ~Finish() {
            m_decoder.m_owned.reset();
            m_decoder.DropRoomPast();
        }
        Finish(const Finish&) = delete;
        Finish& operator=(const Finish&) = delete;

    private:
        Decoder& m_decoder;
    };

    // The lists kept for the next message keep the room a few hundred names or texts take, not what a
    // large or hostile one made them take.
    void DropRoomPast() noexcept {
        constexpr std::size_t KEPT_ENTRIES = 256;
        m_in.DropRoomPast(KEPT_ENTRIES);
        detail::DropRoomPast(m_tableStarts, KEPT_ENTRIES);
        detail::DropRoomPast(m_texts, KEPT_ENTRIES);
        m_textIndex.DropRoomPast(KEPT_ENTRIES);
        detail::DropRoomPast(m_marks, KEPT_ENTRIES);
    }

    // The message's names copied into one block, with its tables and the room of the message's arena,
    // kept by every struct decoded from it; the reader reads each name from its copy from then on.
    void OwnNames() {
        const auto nameAt = [&](std::size_t i) { return m_in.Name(static_cast<std::uint32_t>(i)); };
        std::shared_ptr<Rv_owned_names> owned = make_owned_names_and_arena_room(
            text_size(m_in.NameCount(), nameAt), TablesSize(), ValuesRoom(m_in.Remaining()));
        std::uint32_t copied = 0;
        copy_names(*owned, m_in.NameCount(), nameAt, [&](std::string_view copy) { m_in.NameAt(copied++, copy); });
        OwnTables(owned->table);
        m_owned = std::move(owned);
    }

    // The arena's room for the values of a body of size bytes, which mostly take no more than four times
    // their wire form (a list of small numbers), so that a notification's take no block after it; a large
    // body's grow block by block.
    static std::size_t ValuesRoom(std::size_t size) { return std::min(4 * size, Rv_arena::LARGEST_BLOCK_SIZE); }

    // Every table's names and the null after each.
    std::size_t TablesSize() const {
        std::size_t size = m_in.TableCount();
        for (std::uint32_t table = 0; table < m_in.TableCount(); ++table) size += m_in.TableNames(table).size();
        return size;
    }

    // Each table's names, copied, null-terminated, one table after the other.
    void OwnTables(std::span<const char*> tables) {
        m_tableStarts.reserve(m_in.TableCount());
        auto next = tables.begin();
        for (std::uint32_t table = 0; table < m_in.TableCount(); ++table) {
            m_tableStarts.push_back(static_cast<std::size_t>(next - tables.begin()));
            for (std::uint32_t index : m_in.TableNames(table)) *next++ = m_in.Name(index).data();
            *next++ = nullptr;
        }
    }

    // The null-terminated names of a table of the message.
    const char* const* Table(std::uint32_t table) const { return m_owned->table.data() + m_tableStarts[table]; }

    // Makes a message's arena the one values go to while it is decoded, and the enclosing message's again
    // after it.
    class ArenaOf {
    public:
        ArenaOf(Rv_arena*& current, Rv_arena& arena) : m_current(current), m_outer(std::exchange(current, &arena)) {}
        ~ArenaOf() { m_current = m_outer; }
        ArenaOf(const ArenaOf&) = delete;
        ArenaOf& operator=(const ArenaOf&) = delete;

    private:
        Rv_arena*& m_current;
        Rv_arena* m_outer;
    };

    // A value of class T made in the arena.
    template <typename T, typename... Args>
    Rv_slot Placed(Args&&... args) {
        return Rv_slot::in_arena(m_arena->make<T>(std::forward<Args>(args)...));
    }

    // A container made in the arena, held by its slot while it is filled, so that a throw destroys it.
    template <typename T>
    struct Filling {
        T& container;
        Rv_slot slot;
    };
    template <typename T, typename... Args>
    Filling<T> Container(Args&&... args) {
        T* container = m_arena->make<T>(*m_arena, std::forward<Args>(args)...);
        return {*container, Rv_slot::in_arena(container)};
    }

    // A message whose container is at level depth (0 at the top): its groups are at depth + 1.
    Message Body(int depth) {
        Message message;
        const detail::Reader::BodyHead head = m_in.ReadBodyHead();
        message.get_header().set_seq_no(head.seqNo);
        message.get_header().set_discard_eligible(head.discardEligible);
        message.set_request_name(head.requestName);
        const auto faultCode = m_in.Read<std::int32_t>("fault code");
        message.set_fault(faultCode, m_in.ReadText("fault string"));
        message.set_msg_type(head.type);

        const std::uint32_t groups = m_in.ReadCount("group", MIN_GROUP_SIZE);
        if (groups > 0) Groups(message, groups, depth + 1);
        return message;
    }

    // The count groups of message at level depth, in the message's arena, which a message without values
    // goes without.
    void Groups(Message& message, std::uint32_t count, int depth) {
        const ArenaOf scope(m_arena, ArenaOfMessage(message, count));
        bool first = true;
        std::int32_t previous = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = m_in.Offset();
            const auto group = m_in.Read<std::int32_t>("group number");
            if (!first && group <= previous) {
                throw Rv_wire_error("group " + std::to_string(group) + " after group " + std::to_string(previous) +
                                        ": groups must ascend",
                                    at);
            }
            first = false;
            previous = group;
            const std::size_t valueAt = m_in.Offset();
            const std::uint8_t kind = m_in.Peek("group value kind");
            if (kind != RVV_STRUCT) {
                throw Rv_wire_error(
                    "group " + std::to_string(group) + " holds kind " + rvv_name(kind) + ", not a struct", valueAt);
            }
            m_in.ReadFixed<std::uint8_t>("group value kind");
            Enter(depth, valueAt);
            StructMembers(message.get_or_add_group(group), depth);
        }
    }

    // The arena of a message of count groups: the first message to take one, the one the wire holds, takes
    // the room of the names' block; a message it holds takes the heap's.
    Rv_arena& ArenaOfMessage(Message& message, std::uint32_t count) {
        if (m_owned && !m_arenaRoomTaken) {
            m_arenaRoomTaken = true;
            return Rv_tree_access::arena(message, count, m_owned);
        }
        return Rv_tree_access::arena(message, count);
    }

    void Enter(int depth, std::size_t at) const {
        if (depth > WIRE_MAX_DEPTH) {
            throw Rv_wire_error("values nested deeper than " + std::to_string(WIRE_MAX_DEPTH) + " levels", at);
        }
    }

    // The members of a plain struct at level depth.
    void StructMembers(Rv_struct& s, int depth) {
        const std::size_t structAt = m_in.Offset();
        const std::uint32_t count = m_in.ReadCount("struct member", MIN_MEMBER_SIZE);
        Rv_tree_access::keep_names(s, m_owned);
        Rv_tree_access::reserve(s, static_cast<int>(count));
        const std::uint32_t structNumber = ++m_structs;
        const std::size_t marksFrom = m_marks.size();
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t name = m_in.ReadName();
            const std::uint32_t before = m_in.MarkMemberName(name, structNumber);
            if (before == structNumber) {
                throw Rv_wire_error("duplicate member name \"" + std::string(m_in.Name(name)) + "\"", structAt);
            }
            m_marks.push_back({name, before});
            Rv_tree_access::append(s, m_in.Name(name), Value(depth + 1));
        }
        // The enclosing struct's marks back on the names this one shared with it.
        for (; m_marks.size() > marksFrom; m_marks.pop_back()) {
            m_in.MarkMemberName(m_marks.back().name, m_marks.back().before);
        }
    }

    Rv_slot Value(int depth) {
        const std::size_t at = m_in.Offset();
        return Payload(m_in.ReadFixed<std::uint8_t>("value kind"), depth, at);
    }

    // Calls read.operator()<Scalar>(what) with the class of a number or bool of kind kind and the name
    // its errors give it; false for any other kind.
    template <typename Read>
    static bool ForScalar(std::uint8_t kind, Read&& read) {
        switch (kind) {
            case RVV_INT8: read.template operator()<Rv_int8>("int8 value"); return true;
            case RVV_UINT8: read.template operator()<Rv_uint8>("uint8 value"); return true;
            case RVV_INT16: read.template operator()<Rv_int16>("int16 value"); return true;
            case RVV_UINT16: read.template operator()<Rv_uint16>("uint16 value"); return true;
            case RVV_INT32: read.template operator()<Rv_int32>("int32 value"); return true;
            case RVV_UINT32: read.template operator()<Rv_uint32>("uint32 value"); return true;
            case RVV_INT64: read.template operator()<Rv_int64>("int64 value"); return true;
            case RVV_UINT64: read.template operator()<Rv_uint64>("uint64 value"); return true;
            case RVV_DOUBLE: read.template operator()<Rv_double>("double value"); return true;
            case RVV_BOOL: read.template operator()<Rv_bool>("bool value"); return true;
            default: return false;
        }
    }

    // The number or bool of class Scalar that follows.
    template <typename Scalar>
    Scalar ReadScalar(const char* what) {
        if constexpr (Scalar::KIND == RVV_DOUBLE) {
            return Scalar(std::bit_cast<double>(m_in.ReadFixed<std::uint64_t>(what)));
        } else if constexpr (Scalar::KIND == RVV_BOOL) {
            return Scalar(m_in.ReadBool(what));
        } else {
            return Scalar(m_in.Read<typename Scalar::value_type>(what));
        }
    }

    // The value of kind kind that follows; containers among them at level depth.
    Rv_slot Payload(std::uint8_t kind, int depth, std::size_t at) {
        std::optional<Rv_slot> number;
        if (ForScalar(kind, [&]<typename Scalar>(const char* what) { number.emplace(ReadScalar<Scalar>(what)); }))
            return std::move(*number);
        switch (kind) {
            case RVV_STRING: return Placed<Rv_string>(m_in.ReadText("string"));
            case RVV_BINARY: {
                const std::span<const std::uint8_t> bytes = m_in.ReadBytes("binary");
                return Placed<Rv_binary>(bytes.data(), bytes.size());
            }
            case RVV_DATE: return Placed<Rv_date>(m_in.Read<std::int64_t>("date value"));
            case RVV_FILE: {
                const std::string_view name = m_in.ReadText("file name");
                const std::span<const std::uint8_t> contents = m_in.ReadBytes("file contents");
                return Placed<Rv_file>(name, std::vector<std::uint8_t>(contents.begin(), contents.end()));
            }
            case RVV_ARRAY: Enter(depth, at); return Array(depth);
            case RVV_STRUCT: {
                Enter(depth, at);
                Filling<Rv_struct> s = Container<Rv_struct>();
                StructMembers(s.container, depth);
                return std::move(s.slot);
            }
            case RVV_PRENAMED_STRUCT: Enter(depth, at); return PrenamedStruct(depth);
            case RVV_HEADER: {
                Rv_header header;
                header.set_seq_no(m_in.ReadFixed<std::uint32_t>("header sequence number"));
                header.set_discard_eligible(m_in.ReadBool("header discard-eligible flag"));
                return Placed<Rv_header>(header);
            }
            case RVV_MESSAGE: {
                Enter(depth, at);
                return Placed<Rv_message>(Body(depth));
            }
            default: throw Rv_wire_error("unknown value kind " + std::to_string(kind), at);
        }
    }

    Rv_slot Array(int depth) {
        const std::uint32_t count = m_in.ReadCount("array element", MIN_PAYLOAD_SIZE);
        if (count == 0) return std::move(Container<Rv_array>().slot);
        const std::size_t kindAt = m_in.Offset();
        const std::uint8_t kind = m_in.ReadFixed<std::uint8_t>("array element kind");
        std::optional<Rv_slot> numbers;
        if (ForScalar(kind, [&]<typename Scalar>(const char* what) { numbers.emplace(Numbers<Scalar>(count, what)); }))
            return std::move(*numbers);
        if (kind == RVV_STRING) return Texts(count);
        if (kind == RVV_PRENAMED_STRUCT) {
            std::optional<Rv_slot> addresses = Addresses(count, depth);
            if (addresses) return std::move(*addresses);
        }
        Filling<Rv_array> array = Container<Rv_array>();
        array.container.reserve(static_cast<int>(count));
        if (kind == WIRE_MIXED_ARRAY) {
            for (std::uint32_t i = 0; i < count; ++i) Rv_tree_access::append(array.container, Value(depth + 1));
            CheckMixed(array.container, kindAt);
        } else {
            for (std::uint32_t i = 0; i < count; ++i) {
                Rv_tree_access::append(array.container, Payload(kind, depth + 1, m_in.Offset()));
            }
        }
        return std::move(array.slot);
    }

    // Count numbers of one kind, flat in the arena.
    template <typename Scalar>
    Rv_slot Numbers(std::uint32_t count, const char* what) {
        using Number = typename Scalar::value_type;
        auto* values = static_cast<Number*>(m_arena->allocate(count * sizeof(Number), alignof(Number)));
        for (std::uint32_t i = 0; i < count; ++i) values[i] = ReadScalar<Scalar>(what).get_value();
        return Placed<Rv_flat_number_array<Scalar>>(std::span<const Number>(values, count));
    }

    // Count texts, each repeated one kept once.
    Rv_slot Texts(std::uint32_t count) {
        Filling<Rv_flat_text_array> texts = Container<Rv_flat_text_array>(static_cast<int>(count));
        m_texts.clear();
        m_textIndex.Reserve(FIRST_TEXTS);
        std::string_view previous;
        std::uint32_t previousIndex = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string_view text = m_in.ReadText("string");
            // A run of one text, the most common, is looked up once.
            if (i == 0 || text != previous) {
                previousIndex = DistinctText(text);
                if (previousIndex == m_texts.size()) m_texts.push_back(text);
                previous = text;
            }
            texts.container.append(previousIndex);
        }
        texts.container.set_texts(m_texts);
        return std::move(texts.slot);
    }

    // The index of text among the distinct texts of the array so far; their count when it is new. Out of
    // line, so that the loop over the elements, which mostly repeat the one before, stays small.
    [[gnu::noinline]] std::uint32_t DistinctText(std::string_view text) {
        const auto next = static_cast<std::uint32_t>(m_texts.size());
        const std::uint32_t earlier = m_textIndex.FindOrAddGrowing(
            TextHash(text), next, [&](std::uint32_t at) { return m_texts[at] == text; },
            [&](std::uint32_t at) { return TextHash(m_texts[at]); }, FIRST_TEXTS);
        return earlier == EarlierIndex::NONE ? next : earlier;
    }

    // Count prenamed structs of the shape of an address, flat, when every one has it and their arrays fit
    // in the nesting bound; else none, with the reader back where they start. A malformed one is left to
    // the plain decoding, which reports it.
    std::optional<Rv_slot> Addresses(std::uint32_t count, int depth) {
        if (depth + 2 > WIRE_MAX_DEPTH) return std::nullopt;
        const std::size_t start = m_in.Offset();
        try {
            const std::uint32_t table = m_in.ReadTable();
            m_in.Rewind(start);
            const std::size_t names = m_in.TableNames(table).size();
            if (names == 0) return std::nullopt;
            Filling<Rv_flat_address_array> addresses = Container<Rv_flat_address_array>(
                static_cast<int>(count), m_owned, Table(table), static_cast<int>(names));
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::optional<std::span<const std::uint8_t>> bytes = AddressBytes(table);
                if (!bytes) {
                    m_in.Rewind(start);
                    return std::nullopt;
                }
                addresses.container.append(*bytes);
            }
            return std::move(addresses.slot);
        } catch (const Rv_wire_error&) {
            m_in.Rewind(start);
            return std::nullopt;
        }
    }

    // The bytes of a prenamed struct of table whose one member is an array of u8; none for another shape.
    std::optional<std::span<const std::uint8_t>> AddressBytes(std::uint32_t table) {
        if (m_in.ReadTable() != table || m_in.ReadCount("prenamed struct member", MIN_VALUE_SIZE) != 1 ||
            m_in.ReadFixed<std::uint8_t>("value kind") != RVV_ARRAY) {
            return std::nullopt;
        }
        const std::uint32_t length = m_in.ReadCount("array element", MIN_PAYLOAD_SIZE);
        if (length == 0 || m_in.ReadFixed<std::uint8_t>("array element kind") != RVV_UINT8) return std::nullopt;
        return m_in.ReadRaw(length, "uint8 value");
    }

    // An array marked mixed must be: one of a single kind has its own form.
    static void CheckMixed(const Rv_array& array, std::size_t at) {
        const RVV first = array.get_member_value_type(0);
        for (int i = 1; i < array.get_member_count(); ++i) {
            if (array.get_member_value_type(i) != first) return;
        }
        throw Rv_wire_error(std::string("array marked mixed holds only ") + rvv_name(first) + " elements", at);
    }

    Rv_slot PrenamedStruct(int depth) {
        const std::uint32_t table = m_in.ReadTable();
        const std::size_t names = m_in.TableNames(table).size();
        const std::size_t countAt = m_in.Offset();
        const std::uint32_t count = m_in.ReadCount("prenamed struct member", MIN_VALUE_SIZE);
        if (count > names) {
            throw Rv_wire_error(
                "prenamed struct has " + std::to_string(count) + " members but " + std::to_string(names) + " names",
                countAt);
        }
        Filling<Rv_prenamed_struct> s = Container<Rv_prenamed_struct>();
        s.container.clear(m_owned, Table(table), static_cast<int>(names));
        for (std::uint32_t i = 0; i < count; ++i) {
            Rv_tree_access::append(s.container, s.container.get_name(static_cast<int>(i)), Value(depth + 1));
        }
        return std::move(s.slot);
    }

    WireInput m_in{std::pmr::new_delete_resource()};
    std::shared_ptr<const Rv_owned_names> m_owned;
    bool m_arenaRoomTaken = false;
    // Where each table starts in m_owned's.
    std::vector<std::size_t> m_tableStarts;
    // The distinct texts of the text array being decoded, in their order, and their indexes by hash: a
    // list of states has a few.
    std::vector<std::string_view> m_texts;
    EarlierIndex m_textIndex{std::pmr::new_delete_resource()};
    static constexpr std::size_t FIRST_TEXTS = 8;
    // The plain structs started so far, which number each one's member names (WireInput::MarkMemberName),
    // and the marks that the structs being read took over, put back as each ends: an enclosed struct's
    // names do not hide an enclosing one's.
    std::uint32_t m_structs = 0;
    struct TakenMark {
        std::uint32_t name;
        std::uint32_t before;
    };
    std::vector<TakenMark> m_marks;
    Rv_arena* m_arena = nullptr;
};

}  // namespace

std::vector<std::uint8_t> Encode(const Message& message) {
    const WireBuffer buffer = EncodeToBuffer(message);
    return {buffer.bytes().begin(), buffer.bytes().end()};
}

WireBuffer EncodeToBuffer(const Message& message) {
    // Default-initialised, not value-initialised (Encoder()): that would zero the writer's kilobytes of
    // room and frames, which it fills as it writes, on every message.
    Encoder encoder;
    return encoder.Encode(message);
}

Message Decode(std::span<const std::uint8_t> bytes) { return Decoder::OfThread().Decode(bytes); }

}  // namespace wynrpc
