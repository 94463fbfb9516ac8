/*
 * Hands out a message's values one at a time in wire order, holding the caller to that order. Two
 * things carry the state: m_kind, the kind of a value begun but not yet read (-1 for none), and
 * m_frames, the structs and arrays now open. A group or a kind read sets m_kind; a read of that
 * kind clears it, or open turns it into a frame, which close removes once its values are read.
 * Wrong calls throw Rv_exception, wrong bytes Rv_wire_error. After the last group, finish checks
 * that the message ends there.
 */
#include <wynrpc/WireStream.h>

#include <wynrpc/Rv_exception.h>

#include <algorithm>
#include <string>

#include "WireInput.h"

namespace wynrpc {

namespace {

// The errors of the reads done per value, out of their way.
[[noreturn]] void ThrowMisuse(const char* what) { throw Rv_exception(std::string("wire stream: ") + what); }

[[noreturn]] void ThrowUnknownKind(std::int32_t kind, std::size_t at) {
    throw Rv_wire_error("unknown value kind " + std::to_string(kind), at);
}

// A negative comes means that no value is begun, so there is no kind to name.
[[noreturn]] void ThrowOtherKind(RVV kind, std::int32_t comes) {
    throw Rv_exception(std::string("wire stream: a ") + rvv_name(kind) + " read where a " +
                       (comes < 0 ? "kind" : rvv_name(comes)) + " comes");
}

}  // namespace

using detail::MIN_GROUP_SIZE;
using detail::MIN_MEMBER_SIZE;
using detail::MIN_PAYLOAD_SIZE;
using detail::MIN_VALUE_SIZE;

// Reads everything before the first group, so a bad start fails here. The fault code and string
// are read only to get past them.
WireStream::WireStream(std::span<const std::uint8_t> bytes) : m_in(std::make_unique<detail::WireInput>(bytes)) {
    m_in->Start();
    const detail::Reader::BodyHead head = m_in->ReadBodyHead();
    m_seqNo = head.seqNo;
    m_type = head.type;
    m_requestName = head.requestName;
    m_in->Read<std::int32_t>("fault code");
    m_in->ReadText("fault string");
    // A group takes at least 3 bytes, so a count of 5 with 14 bytes left is refused.
    m_groupsLeft = m_in->ReadCount("group", MIN_GROUP_SIZE);
}

WireStream::~WireStream() = default;

std::size_t WireStream::offset() const { return m_in->Offset(); }

// Begins the next group's struct, which the caller must then open; nullopt once all groups are
// read.
std::optional<std::int32_t> WireStream::next_group() {
    if (!m_frames.empty() || m_kind >= 0) throw Rv_exception("wire stream: next group inside a value");
    if (m_groupsLeft == 0) return std::nullopt;
    --m_groupsLeft;
    const std::size_t at = m_in->Offset();
    const auto group = m_in->Read<std::int32_t>("group number");
    // A repeated number is refused too: after group 3, both 2 and 3 throw.
    if (m_previousGroup && group <= *m_previousGroup) {
        throw Rv_wire_error("group " + std::to_string(group) + " after group " + std::to_string(*m_previousGroup) +
                                ": groups must ascend",
                            at);
    }
    m_previousGroup = group;
    const std::size_t valueAt = m_in->Offset();
    const auto kind = m_in->ReadFixed<std::uint8_t>("group value kind");
    if (kind != RVV_STRUCT) {
        throw Rv_wire_error("group " + std::to_string(group) + " holds kind " + rvv_name(kind) + ", not a struct",
                            valueAt);
    }
    m_kind = RVV_STRUCT;
    return group;
}

void WireStream::ThrowOutside(const char* operation) {
    throw Rv_exception(std::string("wire stream: ") + operation + " outside a struct or array");
}

// A plain struct's name index is read from the bytes; a prenamed struct's comes from its table and
// takes no bytes. Each call moves on by one name while left stays as it is, so call it once for
// each member, before its kind.
inline std::string_view WireStream::MemberName() {
    Frame& frame = Top("member name");
    if (!frame.isStruct || frame.left == 0 || m_kind >= 0) {
        ThrowMisuse("no member name comes here");
    }
    if (frame.table < 0) return m_in->Name(m_in->ReadName());
    return m_in->Name(m_in->TableNames(static_cast<std::uint32_t>(frame.table))[frame.member++]);
}

inline RVV WireStream::NextKind() {
    Frame& frame = Top("next kind");
    if (frame.left == 0 || m_kind >= 0) ThrowMisuse("no value comes here");
    --frame.left;
    const std::size_t at = m_in->Offset();
    // An array of one kind gives it once, in its head; struct members and the elements of mixed
    // arrays each have a kind byte.
    m_kind = frame.elementKind >= 0 ? frame.elementKind : m_in->ReadFixed<std::uint8_t>("value kind");
    // This also catches an unknown kind from an array's head, which open keeps unchecked.
    if (m_kind > RVV_LAST) ThrowUnknownKind(m_kind, at);
    if (frame.firstKind < 0) frame.firstKind = m_kind;
    frame.mixed = frame.mixed || frame.firstKind != m_kind;
    return static_cast<RVV>(m_kind);
}

std::string_view WireStream::member_name() { return MemberName(); }

RVV WireStream::next_kind() { return NextKind(); }

// On another name the kind is left unread, for the caller to get with next_kind.
WireStream::MemberHead WireStream::next_member(std::string_view expected) {
    const std::string_view name = MemberName();
    if (name != expected) return {name, std::nullopt};
    return {name, NextKind()};
}

// The number of leading names that the open struct's table shares with expected: A, B, D against
// A, B, C gives 2. The result is kept for each table under the address and size of expected, not
// its text, so that array must stay in place and unchanged while the stream is used.
std::uint32_t WireStream::known_names(std::span<const std::string_view> expected) {
    const Frame& frame = Top("known names");
    if (frame.table < 0) return 0;
    const auto table = static_cast<std::uint32_t>(frame.table);
    if (m_known.empty()) m_known.resize(m_in->TableCount());
    KnownNames& known = m_known[table];
    if (known.expected != expected.data() || known.size != expected.size()) {
        const std::span<const std::uint32_t> names = m_in->TableNames(table);
        std::uint32_t matching = 0;
        while (matching < names.size() && matching < expected.size() &&
               m_in->Name(names[matching]) == expected[matching]) {
            ++matching;
        }
        known = {expected.data(), expected.size(), matching};
    }
    return known.matching;
}

// For members within the count from known_names: the name is not looked up, but frame.member still
// moves on, so that a later MemberName gets the right one.
RVV WireStream::next_known_member() {
    Frame& frame = Top("next known member");
    if (frame.table < 0 || frame.left == 0 || m_kind >= 0) ThrowMisuse("no member name comes here");
    ++frame.member;
    return NextKind();
}

// Reads a prenamed struct whose one member is a uint8 array in a single step, without frames. On
// false nothing has been consumed and the value is still pending, so the caller can open it as
// usual.
bool WireStream::read_byte_struct(std::span<const std::string_view> names, std::span<std::uint8_t> bytes) {
    // Table, member count, the member's kind, element count and kind, each one byte, then the bytes.
    constexpr std::size_t HEAD = 5;
    // The 2 stands for the struct and its array, which keeps the depth limit the same as with two
    // calls of open. Sizes from 0x80 need a longer count, and an empty array has no kind byte, so
    // neither fits this head.
    if (m_kind != RVV_PRENAMED_STRUCT || m_frames.size() + 2 > static_cast<std::size_t>(WIRE_MAX_DEPTH) ||
        bytes.empty() || bytes.size() >= 0x80) {
        return false;
    }
    const std::span<const std::uint8_t> ahead = m_in->Ahead(HEAD + bytes.size());
    if (ahead.size() < HEAD + bytes.size() || ahead[0] >= 0x80 || ahead[0] >= m_known.size() || ahead[1] != 1 ||
        ahead[2] != RVV_ARRAY || ahead[3] != bytes.size() || ahead[4] != RVV_UINT8) {
        return false;
    }
    const KnownNames& known = m_known[ahead[0]];
    // A match above 0 means that known_names saw this table in an open struct, so ReadTable has
    // already marked it and its names as used and can be skipped here. It also means that the one
    // member has the first expected name.
    if (known.expected != names.data() || known.size != names.size() || known.matching == 0) return false;
    std::copy(ahead.begin() + HEAD, ahead.end(), bytes.begin());
    m_in->ReadRaw(ahead.size(), "byte struct");
    m_kind = -1;
    return true;
}

inline void WireStream::Take(RVV kind) {
    if (m_kind != kind) ThrowOtherKind(kind, m_kind);
    m_kind = -1;
}

// Wider numbers are varints, zigzag if signed: an int16 of -3 comes as 5. A uint8 is its plain
// byte.
template <typename T>
T WireStream::Number(RVV kind, std::string_view what) {
    Take(kind);
    return m_in->Read<T>(what);
}

bool WireStream::read_bool() {
    Take(RVV_BOOL);
    return m_in->ReadBool("bool value");
}
std::uint8_t WireStream::read_uint8() { return Number<std::uint8_t>(RVV_UINT8, "uint8 value"); }
std::uint16_t WireStream::read_uint16() { return Number<std::uint16_t>(RVV_UINT16, "uint16 value"); }
std::int16_t WireStream::read_int16() { return Number<std::int16_t>(RVV_INT16, "int16 value"); }
std::uint32_t WireStream::read_uint32() { return Number<std::uint32_t>(RVV_UINT32, "uint32 value"); }
std::int32_t WireStream::read_int32() { return Number<std::int32_t>(RVV_INT32, "int32 value"); }
// The view points into the message's bytes, which must outlive it.
std::string_view WireStream::read_string() {
    Take(RVV_STRING);
    return m_in->ReadText("string");
}

// Gives nullopt in a struct, in an empty or mixed array, and for an unknown kind, which next_kind
// reports.
std::optional<RVV> WireStream::element_kind() const {
    if (m_frames.empty() || m_frames.back().elementKind < 0 || m_frames.back().elementKind > RVV_LAST) {
        return std::nullopt;
    }
    return static_cast<RVV>(m_frames.back().elementKind);
}

// Reads all the elements left, without a next_kind for each: with 2 of 5 already read, values must
// hold exactly 3. An empty array has no element kind, so it is refused even for an empty span.
template <typename T>
void WireStream::Numbers(RVV kind, std::string_view what, std::span<T> values) {
    Frame& frame = Top("number array read");
    if (frame.elementKind != kind || m_kind >= 0 || values.size() != frame.left) {
        throw Rv_exception(std::string("wire stream: not ") + std::to_string(values.size()) + " " +
                           rvv_name(kind) + " elements left here");
    }
    for (T& value : values) {
        value = m_in->Read<T>(what);
        --frame.left;
    }
}

void WireStream::read_uint8s(std::span<std::uint8_t> values) { Numbers(RVV_UINT8, "uint8 value", values); }
void WireStream::read_uint16s(std::span<std::uint16_t> values) { Numbers(RVV_UINT16, "uint16 value", values); }
void WireStream::read_uint32s(std::span<std::uint32_t> values) { Numbers(RVV_UINT32, "uint32 value", values); }

bool WireStream::read_empty_array() {
    // An array nested too deep is left to open, which throws the error for it.
    if (m_kind != RVV_ARRAY || m_frames.size() >= static_cast<std::size_t>(WIRE_MAX_DEPTH)) return false;
    const std::span<const std::uint8_t> count = m_in->Ahead(1);
    if (count.empty() || count[0] != 0) return false;
    m_in->ReadRaw(1, "array element count");
    m_kind = -1;
    return true;
}

std::uint32_t WireStream::open() {
    const std::size_t at = m_in->Offset();
    if (m_frames.size() >= static_cast<std::size_t>(WIRE_MAX_DEPTH)) {
        throw Rv_wire_error("values nested deeper than " + std::to_string(WIRE_MAX_DEPTH) + " levels", at);
    }
    Frame frame;
    if (m_kind == RVV_ARRAY) {
        frame.left = m_in->ReadCount("array element", MIN_PAYLOAD_SIZE);
        // An empty array ends with its count; no kind byte follows.
        if (frame.left > 0) {
            frame.at = m_in->Offset();
            const auto kind = m_in->ReadFixed<std::uint8_t>("array element kind");
            if (kind != WIRE_MIXED_ARRAY) frame.elementKind = kind;
        }
    } else if (m_kind == RVV_PRENAMED_STRUCT) {
        frame.table = m_in->ReadTable();
        const std::size_t names = m_in->TableNames(static_cast<std::uint32_t>(frame.table)).size();
        const std::size_t countAt = m_in->Offset();
        frame.left = m_in->ReadCount("prenamed struct member", MIN_VALUE_SIZE);
        // Fewer members than names are allowed: 2 members with a table of 4 names take the first
        // two.
        if (frame.left > names) {
            throw Rv_wire_error("prenamed struct has " + std::to_string(frame.left) + " members but " +
                                    std::to_string(names) + " names",
                                countAt);
        }
    } else if (m_kind == RVV_STRUCT) {
        frame.left = m_in->ReadCount("struct member", MIN_MEMBER_SIZE);
    } else {
        throw Rv_exception(std::string("wire stream: open of a ") +
                           (m_kind < 0 ? "value not begun" : rvv_name(m_kind)));
    }
    frame.isStruct = m_kind != RVV_ARRAY;
    m_kind = -1;
    m_frames.push_back(frame);
    return frame.left;
}

void WireStream::close() {
    const Frame& frame = Top("close");
    // left falls when a kind is read, not its value, so m_kind shows whether the last value is
    // still unread.
    if (frame.left != 0 || m_kind >= 0) {
        throw Rv_exception("wire stream: close with " + std::to_string(frame.left) + " values left");
    }
    // Two int32 elements must come as an int32 array, not as a mixed one. An empty array passes,
    // as its firstKind was never set.
    if (!frame.isStruct && frame.elementKind < 0 && frame.firstKind >= 0 && !frame.mixed) {
        throw Rv_wire_error(std::string("array marked mixed holds only ") + rvv_name(frame.firstKind) + " elements",
                            frame.at);
    }
    m_frames.pop_back();
}

void WireStream::finish() {
    if (!m_frames.empty() || m_kind >= 0) throw Rv_exception("wire stream: finish inside a value");
    // Checked before End, which would otherwise blame names or tables that only the unread groups
    // use.
    if (m_groupsLeft != 0) {
        throw Rv_wire_error(std::to_string(m_groupsLeft) + " groups left after the last one read", m_in->Offset());
    }
    m_in->End();
}

}  // namespace wynrpc
