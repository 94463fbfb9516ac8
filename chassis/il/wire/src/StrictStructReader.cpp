/*
 * Applies strict member order to a struct already held in memory, throwing a WireFormatError on
 * the first difference. A cursor, m_next, runs over the members by position: Next checks a name
 * and moves the cursor, while NextName only looks. Callers ask for members in their exact order
 * and end with Finish, which fails if the cursor has not reached the last one.
 */
#include <ilwire/StrictStructReader.h>

#include <ilwire/WireFormatError.h>

#include <algorithm>
#include <type_traits>

namespace chassis::il::wire {

StrictStructReader::StrictStructReader(const wynrpc::Rv_struct& source, std::string what, wynrpc::RVV kind)
    : m_source(source), m_what(std::move(what)) {
    if (source.get_value_type() != kind) {
        // The parameter what has been moved from by now, so the message uses m_what.
        throw WireFormatError(m_what + ": a " + wynrpc::rvv_name(source.get_value_type()) + " where a " +
                              wynrpc::rvv_name(kind) + " belongs");
    }
}

// Members are matched by position, not searched for: with members "a", "b", asking for "b" first
// throws at position 0. The cursor moves only after both checks pass.
std::string_view StrictStructReader::Next(std::string_view name) {
    if (m_next >= m_source.get_member_count()) {
        throw WireFormatError(m_what + ": member \"" + std::string(name) + "\" missing at position " +
                              std::to_string(m_next));
    }
    const std::string_view actual = m_source.get_member_name(m_next);
    if (actual != name) {
        throw WireFormatError(m_what + ": member \"" + std::string(actual) + "\" at position " +
                              std::to_string(m_next) + " where \"" + std::string(name) + "\" belongs");
    }
    ++m_next;
    return actual;
}

// Lets a caller choose by name; the member stays unread, so a following Next must ask for this
// same name.
std::string_view StrictStructReader::NextName() const {
    if (m_next >= m_source.get_member_count()) {
        throw WireFormatError(m_what + ": no member at position " + std::to_string(m_next));
    }
    return m_source.get_member_name(m_next);
}

template <typename T>
std::vector<T> StrictStructReader::Numbers(std::string_view name) {
    const wynrpc::Rv_array& array = Array(name);
    std::vector<T> values(static_cast<std::size_t>(array.get_member_count()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i);
        // The getter follows the element type, and a T other than the two narrow ones is read as
        // uint32.
        if constexpr (std::is_same_v<T, std::uint8_t>)
            values[i] = array.get_member_uint8(index);
        else if constexpr (std::is_same_v<T, std::uint16_t>)
            values[i] = array.get_member_uint16(index);
        else
            values[i] = array.get_member_uint32(index);
    }
    return values;
}

template std::vector<std::uint8_t> StrictStructReader::Numbers(std::string_view);
template std::vector<std::uint16_t> StrictStructReader::Numbers(std::string_view);
template std::vector<std::uint32_t> StrictStructReader::Numbers(std::string_view);

std::size_t StrictStructReader::U8sInto(std::string_view name, std::span<std::uint8_t> values) {
    const std::vector<std::uint8_t> bytes = U8s(name);
    // Copies only on an exact fit: 4 bytes for a span of 6 leave the span as it was, and the
    // returned 4 tells the caller so.
    if (bytes.size() == values.size()) std::copy(bytes.begin(), bytes.end(), values.begin());
    return bytes.size();
}

void StrictStructReader::Finish() const {
    // With 3 members and the cursor at 2, the error names the member at position 2, the first one
    // not read.
    if (m_next < m_source.get_member_count()) {
        throw WireFormatError(m_what + ": unexpected member \"" + std::string(m_source.get_member_name(m_next)) +
                              "\" at position " + std::to_string(m_next));
    }
}

}  // namespace chassis::il::wire
