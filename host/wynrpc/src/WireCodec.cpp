#include <wynrpc/WireCodec.h>

#include <common/ByteOrder.h>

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

#include <bit>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>

#include "Rv_struct_access.h"

namespace wynrpc {

namespace {

using zel::common::append_be;
using zel::common::read_be;

constexpr std::uint8_t MAGIC[4] = {'W', 'Y', 'N', 'R'};

// Smallest encodings, which bound every count by the bytes that remain.
constexpr std::size_t MIN_VALUE_SIZE = 2;                    // kind and a one-byte payload
constexpr std::size_t MIN_MEMBER_SIZE = 4 + MIN_VALUE_SIZE;  // name length and a value
constexpr std::size_t MIN_NAME_SIZE = 4;                     // name length
constexpr std::size_t MIN_GROUP_SIZE = 4 + 1 + 4;            // group number, struct kind, member count

// ---------------------------------------------------------------------------------------------------
// Encoding: a visitor that writes each value as the walk hands it over.

class Encoder final : public Rv_visitor {
public:
    explicit Encoder(std::vector<std::uint8_t>& out) : m_out(out) {}

    void Body(const Message& message) {
        const Rv_header& header = message.get_header();
        append_be(m_out, header.get_seq_no());
        append_be(m_out, static_cast<std::uint8_t>(header.get_discard_eligible()));
        append_be(m_out, message.get_msg_type());
        Text(message.get_request_name());
        append_be(m_out, message.get_fault_code());
        Text(message.get_fault_string());
        const std::vector<std::int32_t> groups = message.get_groups();
        Count(groups.size(), "group");
        for (std::int32_t group : groups) {
            append_be(m_out, group);
            Walk(message.get_group(group));
        }
    }

    bool visit_int8(std::int8_t v) override { return Scalar(RVV_INT8, v); }
    bool visit_uint8(std::uint8_t v) override { return Scalar(RVV_UINT8, v); }
    bool visit_int16(std::int16_t v) override { return Scalar(RVV_INT16, v); }
    bool visit_uint16(std::uint16_t v) override { return Scalar(RVV_UINT16, v); }
    bool visit_int32(std::int32_t v) override { return Scalar(RVV_INT32, v); }
    bool visit_uint32(std::uint32_t v) override { return Scalar(RVV_UINT32, v); }
    bool visit_int64(std::int64_t v) override { return Scalar(RVV_INT64, v); }
    bool visit_uint64(std::uint64_t v) override { return Scalar(RVV_UINT64, v); }
    bool visit_double(double v) override { return Scalar(RVV_DOUBLE, std::bit_cast<std::uint64_t>(v)); }
    bool visit_bool(bool v) override { return Scalar(RVV_BOOL, static_cast<std::uint8_t>(v)); }

    bool visit_string(const std::string& text) override {
        Value(RVV_STRING);
        Text(text);
        return true;
    }
    bool visit_binary(const Rv_binary& binary) override {
        Value(RVV_BINARY);
        Bytes(binary.get_value());
        return true;
    }
    bool visit_date(const Rv_date& date) override { return Scalar(RVV_DATE, date.get_value()); }
    bool visit_file(const Rv_file& file) override {
        Value(RVV_FILE);
        Text(file.get_name());
        Bytes(file.get_contents());
        return true;
    }
    bool visit_header(const Rv_header& header) override {
        Value(RVV_HEADER);
        append_be(m_out, header.get_seq_no());
        append_be(m_out, static_cast<std::uint8_t>(header.get_discard_eligible()));
        return true;
    }
    bool visit_message(const Rv_message& value) override {
        Value(RVV_MESSAGE);
        const Message& message = value.get_message();
        Open(static_cast<int>(message.get_groups().size()), "message");
        Body(message);
        Close("message");
        return true;
    }

    bool begin_array(const Rv_array& /*array*/, int count) override {
        Value(RVV_ARRAY);
        if (count < 0) throw Rv_exception("array walk: negative count " + std::to_string(count));
        Count(static_cast<std::size_t>(count), "array");
        Open(count, "array");
        return true;
    }
    bool end_array(const Rv_array& /*array*/) override {
        Close("array");
        return true;
    }

    bool begin_struct(const Rv_struct& s) override {
        const RVV kind = s.get_value_type();
        Value(kind);
        if (kind == RVV_PRENAMED_STRUCT) {
            const auto& prenamed = static_cast<const Rv_prenamed_struct&>(s);
            Count(static_cast<std::size_t>(prenamed.get_name_count()), "name table");
            for (int i = 0; i < prenamed.get_name_count(); ++i) Text(prenamed.get_name(i));
        }
        Count(static_cast<std::size_t>(s.get_member_count()), "struct");
        Open(s.get_member_count(), "struct");
        m_frames.back().names = kind != RVV_PRENAMED_STRUCT;
        return true;
    }
    bool visit_member_name(const Rv_struct& /*s*/, int /*index*/, const std::string& name) override {
        if (m_frames.back().names) Text(name);
        return true;
    }
    bool end_struct(const Rv_struct& /*s*/) override {
        Close("struct");
        return true;
    }

private:
    struct Frame {
        int expected;
        int seen = 0;
        bool names = false;
    };

    void Walk(const Rv_value& value) {
        if (!value.accept(*this))
            throw Rv_exception("the walk of a " + std::string(rvv_name(value.get_value_type())) + " stopped");
    }

    // Every value counts as one element of the container it is in.
    void Value(std::int32_t kind) {
        if (!m_frames.empty()) ++m_frames.back().seen;
        append_be(m_out, static_cast<std::uint8_t>(kind));
    }

    template <typename T>
    bool Scalar(std::int32_t kind, T value) {
        Value(kind);
        append_be(m_out, value);
        return true;
    }

    void Open(int expected, const char* what) {
        if (m_frames.size() >= static_cast<std::size_t>(WIRE_MAX_DEPTH)) {
            throw Rv_wire_error(std::string(what) + " nested deeper than " + std::to_string(WIRE_MAX_DEPTH) + " levels",
                                m_out.size());
        }
        m_frames.push_back({expected});
    }

    void Close(const char* what) {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        if (frame.seen != frame.expected) {
            throw Rv_exception(std::string(what) + " walk gave " + std::to_string(frame.seen) + " of its " +
                               std::to_string(frame.expected) + " elements");
        }
    }

    void Count(std::size_t count, const char* what) {
        if (count > std::numeric_limits<std::uint32_t>::max()) {
            throw Rv_wire_error(std::string(what) + " too long for the wire", m_out.size());
        }
        append_be(m_out, static_cast<std::uint32_t>(count));
    }

    void Text(std::string_view text) {
        Count(text.size(), "text");
        m_out.insert(m_out.end(), text.begin(), text.end());
    }

    void Bytes(const std::vector<std::uint8_t>& bytes) {
        Count(bytes.size(), "binary");
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
    }

    std::vector<std::uint8_t>& m_out;
    // The open arrays, structs and nested messages.
    std::vector<Frame> m_frames;
};

// ---------------------------------------------------------------------------------------------------
// Decoding: every read checked against the bytes that remain.

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Offset() const noexcept { return m_pos; }
    std::size_t Remaining() const noexcept { return m_bytes.size() - m_pos; }

    void Need(std::size_t size, std::string_view what) const {
        if (Remaining() < size) {
            throw Rv_wire_error("truncated " + std::string(what) + ": needs " + std::to_string(size) + " bytes, " +
                                    std::to_string(Remaining()) + " left",
                                m_pos);
        }
    }

    std::uint8_t Peek(std::string_view what) const {
        Need(1, what);
        return m_bytes[m_pos];
    }

    template <typename T>
    T Read(std::string_view what) {
        Need(sizeof(T), what);
        const T value = read_be<T>(m_bytes.data() + m_pos);
        m_pos += sizeof(T);
        return value;
    }

    bool ReadBool(std::string_view what) {
        const std::size_t at = m_pos;
        const std::uint8_t byte = Read<std::uint8_t>(what);
        if (byte > 1) throw Rv_wire_error(std::string(what) + " is " + std::to_string(byte) + ", not 0 or 1", at);
        return byte == 1;
    }

    // A count of elements that take at least minSize bytes each.
    std::uint32_t ReadCount(std::string_view what, std::size_t minSize) {
        const std::size_t at = m_pos;
        const std::uint32_t count = Read<std::uint32_t>(std::string(what) + " count");
        if (count > Remaining() / minSize || count > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
            throw Rv_wire_error(std::string(what) + " count " + std::to_string(count) + " is more than the " +
                                    std::to_string(Remaining()) + " remaining bytes can hold",
                                at);
        }
        return count;
    }

    std::span<const std::uint8_t> ReadBytes(std::string_view what) {
        const std::uint32_t size = Read<std::uint32_t>(std::string(what) + " length");
        Need(size, what);
        const std::span<const std::uint8_t> bytes = m_bytes.subspan(m_pos, size);
        m_pos += size;
        return bytes;
    }

    std::string_view ReadText(std::string_view what) {
        const std::span<const std::uint8_t> bytes = ReadBytes(what);
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

class Decoder {
public:
    explicit Decoder(std::span<const std::uint8_t> bytes) : m_in(bytes) {}

    Message Decode() {
        m_in.Need(sizeof MAGIC + 1, "message start");
        for (std::uint8_t expected : MAGIC) {
            if (m_in.Read<std::uint8_t>("magic") != expected)
                throw Rv_wire_error("not a wynrpc message (bad magic)", 0);
        }
        const std::uint8_t version = m_in.Read<std::uint8_t>("version");
        if (version != WIRE_VERSION) {
            throw Rv_wire_error("unsupported wire version " + std::to_string(version), sizeof MAGIC);
        }
        Message message = Body(0);
        if (m_in.Remaining() != 0) {
            throw Rv_wire_error(std::to_string(m_in.Remaining()) + " trailing bytes after the message", m_in.Offset());
        }
        return message;
    }

private:
    // A message whose container is at level depth (0 at the top): its groups are at depth + 1.
    Message Body(int depth) {
        Message message;
        message.get_header().set_seq_no(m_in.Read<std::uint32_t>("header sequence number"));
        message.get_header().set_discard_eligible(m_in.ReadBool("header discard-eligible flag"));
        const auto type = m_in.Read<std::int32_t>("message type");
        message.set_request_name(m_in.ReadText("request name"));
        const auto faultCode = m_in.Read<std::int32_t>("fault code");
        message.set_fault(faultCode, m_in.ReadText("fault string"));
        message.set_msg_type(type);

        const std::uint32_t groups = m_in.ReadCount("group", MIN_GROUP_SIZE);
        bool first = true;
        std::int32_t previous = 0;
        for (std::uint32_t i = 0; i < groups; ++i) {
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
            m_in.Read<std::uint8_t>("group value kind");
            Enter(depth + 1, valueAt);
            StructMembers(message.get_or_add_group(group), depth + 1);
        }
        return message;
    }

    void Enter(int depth, std::size_t at) const {
        if (depth > WIRE_MAX_DEPTH) {
            throw Rv_wire_error("values nested deeper than " + std::to_string(WIRE_MAX_DEPTH) + " levels", at);
        }
    }

    // One name of a prenamed struct's table, which holds C strings: a NUL would cut it short.
    std::string TableName() {
        const std::size_t at = m_in.Offset();
        const std::string_view name = m_in.ReadText("table name");
        if (name.find('\0') != std::string_view::npos) {
            throw Rv_wire_error("table name holds a NUL byte", at);
        }
        return std::string(name);
    }

    // The members of a plain struct at level depth.
    void StructMembers(Rv_struct& s, int depth) {
        const std::uint32_t count = m_in.ReadCount("struct member", MIN_MEMBER_SIZE);
        std::unordered_set<std::string_view> names;
        names.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = m_in.Offset();
            const std::string_view name = m_in.ReadText("member name");
            if (!names.insert(name).second) {
                throw Rv_wire_error("duplicate member name \"" + std::string(name) + "\"", at);
            }
            detail::Rv_struct_access::append(s, name, Value(depth + 1));
        }
    }

    // One value; containers among them at level depth.
    std::unique_ptr<Rv_value> Value(int depth) {
        const std::size_t at = m_in.Offset();
        const std::uint8_t kind = m_in.Read<std::uint8_t>("value kind");
        switch (kind) {
            case RVV_INT8: return std::make_unique<Rv_int8>(m_in.Read<std::int8_t>("int8 value"));
            case RVV_UINT8: return std::make_unique<Rv_uint8>(m_in.Read<std::uint8_t>("uint8 value"));
            case RVV_INT16: return std::make_unique<Rv_int16>(m_in.Read<std::int16_t>("int16 value"));
            case RVV_UINT16: return std::make_unique<Rv_uint16>(m_in.Read<std::uint16_t>("uint16 value"));
            case RVV_INT32: return std::make_unique<Rv_int32>(m_in.Read<std::int32_t>("int32 value"));
            case RVV_UINT32: return std::make_unique<Rv_uint32>(m_in.Read<std::uint32_t>("uint32 value"));
            case RVV_INT64: return std::make_unique<Rv_int64>(m_in.Read<std::int64_t>("int64 value"));
            case RVV_UINT64: return std::make_unique<Rv_uint64>(m_in.Read<std::uint64_t>("uint64 value"));
            case RVV_DOUBLE:
                return std::make_unique<Rv_double>(std::bit_cast<double>(m_in.Read<std::uint64_t>("double value")));
            case RVV_BOOL: return std::make_unique<Rv_bool>(m_in.ReadBool("bool value"));
            case RVV_STRING: return std::make_unique<Rv_string>(m_in.ReadText("string"));
            case RVV_BINARY: {
                const std::span<const std::uint8_t> bytes = m_in.ReadBytes("binary");
                return std::make_unique<Rv_binary>(bytes.data(), bytes.size());
            }
            case RVV_DATE: return std::make_unique<Rv_date>(m_in.Read<std::int64_t>("date value"));
            case RVV_FILE: {
                const std::string_view name = m_in.ReadText("file name");
                const std::span<const std::uint8_t> contents = m_in.ReadBytes("file contents");
                return std::make_unique<Rv_file>(name, std::vector<std::uint8_t>(contents.begin(), contents.end()));
            }
            case RVV_ARRAY: {
                Enter(depth, at);
                const std::uint32_t count = m_in.ReadCount("array element", MIN_VALUE_SIZE);
                auto array = std::make_unique<Rv_array>();
                array->reserve(static_cast<int>(count));
                for (std::uint32_t i = 0; i < count; ++i) array->add_member_and_own(Value(depth + 1).release());
                return array;
            }
            case RVV_STRUCT: {
                Enter(depth, at);
                auto s = std::make_unique<Rv_struct>();
                StructMembers(*s, depth);
                return s;
            }
            case RVV_PRENAMED_STRUCT: {
                Enter(depth, at);
                const std::uint32_t nameCount = m_in.ReadCount("name table", MIN_NAME_SIZE);
                std::vector<std::string> names;
                names.reserve(nameCount);
                for (std::uint32_t i = 0; i < nameCount; ++i) names.emplace_back(TableName());
                const std::size_t countAt = m_in.Offset();
                const std::uint32_t count = m_in.ReadCount("prenamed struct member", MIN_VALUE_SIZE);
                if (count > nameCount) {
                    throw Rv_wire_error("prenamed struct has " + std::to_string(count) + " members but " +
                                            std::to_string(nameCount) + " names",
                                        countAt);
                }
                auto s = std::make_unique<Rv_prenamed_struct>();
                s->clear(std::move(names));
                for (std::uint32_t i = 0; i < count; ++i)
                    s->add_member_and_own(static_cast<int>(i), Value(depth + 1).release());
                return s;
            }
            case RVV_HEADER: {
                auto header = std::make_unique<Rv_header>();
                header->set_seq_no(m_in.Read<std::uint32_t>("header sequence number"));
                header->set_discard_eligible(m_in.ReadBool("header discard-eligible flag"));
                return header;
            }
            case RVV_MESSAGE: {
                Enter(depth, at);
                return std::make_unique<Rv_message>(Body(depth));
            }
            default: throw Rv_wire_error("unknown value kind " + std::to_string(kind), at);
        }
    }

    Reader m_in;
};

}  // namespace

std::vector<std::uint8_t> Encode(const Message& message) {
    std::vector<std::uint8_t> out(std::begin(MAGIC), std::end(MAGIC));
    out.push_back(WIRE_VERSION);
    Encoder encoder(out);
    encoder.Body(message);
    return out;
}

Message Decode(std::span<const std::uint8_t> bytes) { return Decoder(bytes).Decode(); }

}  // namespace wynrpc
