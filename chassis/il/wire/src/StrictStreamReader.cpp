/*
 * Reads structs straight off a wire stream and throws a WireFormatError when a member's kind, name
 * or place differs from what the caller asked for. A reader opens its struct on construction,
 * hands out members in wire order, and closes the struct in Finish, which also rejects leftovers.
 * Nested readers share the parent's stream, so one has to be read to its end and finished before
 * the parent goes on. A caller that must see a name before choosing how to read calls NextName
 * first, and TakenMember then settles the held name.
 */
#include <ilwire/StrictStreamReader.h>

#include <ilwire/WireFormatError.h>

#include <algorithm>
#include <type_traits>

namespace chassis::il::wire {

StrictStreamReader::StrictStreamReader(wynrpc::WireStream& in, std::string_view what, wynrpc::RVV kind)
    : StrictStreamReader(in, nullptr, what, kind) {}

// The caller vouches for the kind, as Union does by asking Member for RVV_STRUCT, so the struct is
// opened without a check.
StrictStreamReader::StrictStreamReader(wynrpc::WireStream& in, std::string_view what, KindTaken /*taken*/)
    : m_in(in), m_name(what) {
    m_in.open();
}

// Keeps the parent's address for error paths, so the parent must outlive this reader and must not
// be moved meanwhile.
StrictStreamReader::StrictStreamReader(const StrictStreamReader& parent, std::string_view name)
    : m_in(parent.m_in), m_parent(&parent), m_name(name) {
    m_in.open();
}

StrictStreamReader::StrictStreamReader(wynrpc::WireStream& in, const StrictStreamReader* parent, std::string_view name,
                                       wynrpc::RVV kind)
    : m_in(in), m_parent(parent), m_name(name) {
    // The check needs the struct to be still the next value, so it precedes open; when it throws,
    // nothing has been opened.
    Expect(kind);
    m_in.open();
}

std::string StrictStreamReader::What() const {
    // Recurses to the outermost reader and joins the names on the way back: "port" inside "config"
    // gives "config.port".
    return m_parent == nullptr ? std::string(m_name) : m_parent->What() + "." + std::string(m_name);
}

void StrictStreamReader::Expect(wynrpc::RVV kind, std::string_view member) const {
    CheckKind(m_in.next_kind(), kind, member);
}

void StrictStreamReader::ThrowOtherKind(wynrpc::RVV actual, wynrpc::RVV kind, std::string_view member) const {
    const std::string where = member.empty() ? What() : What() + "." + std::string(member);
    throw WireFormatError(where + ": a " + wynrpc::rvv_name(actual) + " where a " + wynrpc::rvv_name(kind) +
                          " belongs");
}

void StrictStreamReader::ThrowMissing(std::string_view name) const {
    throw WireFormatError(What() + ": member \"" + std::string(name) + "\" missing at position " +
                          std::to_string(m_next));
}

void StrictStreamReader::ThrowRenamed(std::string_view actual, std::string_view name) const {
    throw WireFormatError(What() + ": member \"" + std::string(actual) + "\" at position " + std::to_string(m_next) +
                          " where \"" + std::string(name) + "\" belongs");
}

StrictStreamReader StrictStreamReader::Nested(std::string_view name) {
    Member(name, wynrpc::RVV_PRENAMED_STRUCT);
    return {*this, name};
}

StrictStreamReader StrictStreamReader::Union(std::string_view name) {
    Member(name, wynrpc::RVV_STRUCT);
    return {m_in, name, KindTaken{}};
}

// Reads a name ahead of its value and holds it for TakenMember. m_next stays put, since the member
// itself is not yet consumed.
std::string_view StrictStreamReader::NextName() {
    if (m_in.left() == 0) throw WireFormatError(What() + ": no member at position " + std::to_string(m_next));
    m_takenName = m_in.member_name();
    m_nameTaken = true;
    // Its name read, the member is no longer one the table's names know.
    m_known = std::min(m_known, m_next);
    return m_takenName;
}

// Compares the name held by NextName instead of reading another from the stream, then returns the
// kind of the value that follows for the caller to judge.
wynrpc::RVV StrictStreamReader::TakenMember(std::string_view name) {
    m_nameTaken = false;
    if (m_takenName != name) ThrowRenamed(m_takenName, name);
    return m_in.next_kind();
}

std::optional<StrictStreamReader> StrictStreamReader::NestedUnlessBytes(std::string_view name, MemberNames names,
                                                                      std::span<std::uint8_t> bytes) {
    Member(name, wynrpc::RVV_PRENAMED_STRUCT);
    // True means the whole struct went into bytes and nothing is left to open; otherwise the same
    // struct gets a nested reader.
    if (m_in.read_byte_struct(names, bytes)) return std::nullopt;
    return StrictStreamReader(*this, name);
}

StrictStreamReader::List StrictStreamReader::OpenList(std::string_view name) {
    Member(name, wynrpc::RVV_ARRAY);
    // The flag records whether a frame was opened: an empty array is consumed right here and has
    // none.
    if (m_in.read_empty_array()) return {0, false};
    return {m_in.open(), true};
}

// values must be exactly as long as the opened list, or the stream would not stand at the list's
// end afterwards.
template <typename T>
void StrictStreamReader::ReadElements(std::string_view name, std::span<T> values) {
    constexpr wynrpc::RVV kind = std::is_same_v<T, std::uint8_t>    ? wynrpc::RVV_UINT8
                                 : std::is_same_v<T, std::uint16_t> ? wynrpc::RVV_UINT16
                                                                    : wynrpc::RVV_UINT32;
    // An empty list, read whole by OpenList, has no frame of its own to read from.
    if (values.empty()) return;
    // An array whose head gives its elements' kind once is read at once; any other element by element,
    // each kind checked.
    if (m_in.element_kind() == kind) {
        if constexpr (kind == wynrpc::RVV_UINT8)
            m_in.read_uint8s(values);
        else if constexpr (kind == wynrpc::RVV_UINT16)
            m_in.read_uint16s(values);
        else
            m_in.read_uint32s(values);
    } else {
        for (T& value : values) {
            Expect(kind, name);
            if constexpr (kind == wynrpc::RVV_UINT8)
                value = m_in.read_uint8();
            else if constexpr (kind == wynrpc::RVV_UINT16)
                value = m_in.read_uint16();
            else
                value = m_in.read_uint32();
        }
    }
}

template <typename T>
std::vector<T> StrictStreamReader::Numbers(std::string_view name) {
    const List list = OpenList(name);
    std::vector<T> values(list.count);
    // T is spelled out because it cannot be deduced through the conversion from vector to span.
    ReadElements<T>(name, values);
    CloseList(list);
    return values;
}

// Returns the list's own length, which the caller compares with the span's. With a span of 6 and a
// list of 4 it returns 4 and leaves the span untouched.
std::size_t StrictStreamReader::U8sInto(std::string_view name, std::span<std::uint8_t> values) {
    const List list = OpenList(name);
    if (list.count == values.size()) {
        ReadElements(name, values);
    } else {
        // A list of another length is still read, into a scratch vector, so that its kinds are
        // checked and the stream moves past it.
        std::vector<std::uint8_t> others(list.count);
        ReadElements<std::uint8_t>(name, others);
    }
    CloseList(list);
    return list.count;
}

// The template's body is visible in this source file alone, so other files can link against just
// these three element types.
template std::vector<std::uint8_t> StrictStreamReader::Numbers(std::string_view);
template std::vector<std::uint16_t> StrictStreamReader::Numbers(std::string_view);
template std::vector<std::uint32_t> StrictStreamReader::Numbers(std::string_view);

void StrictStreamReader::Finish() {
    if (m_in.left() > 0) {
        throw WireFormatError(What() + ": unexpected member \"" + std::string(m_in.member_name()) + "\" at position " +
                              std::to_string(m_next));
    }
    // Pairs with the open in the constructor and is not reached when a member is left over.
    m_in.close();
}

}  // namespace chassis::il::wire
