#include <ilwire/StrictStructReader.h>

#include <ilwire/WireFormatError.h>

namespace chassis::il::wire {

StrictStructReader::StrictStructReader(const wynrpc::Rv_struct& source, std::string what, wynrpc::RVV kind)
    : m_source(source), m_what(std::move(what)) {
    if (source.get_value_type() != kind) {
        throw WireFormatError(m_what + ": a " + wynrpc::rvv_name(source.get_value_type()) + " where a " +
                              wynrpc::rvv_name(kind) + " belongs");
    }
}

std::string_view StrictStructReader::Next(std::string_view name) {
    if (m_next >= m_source.get_member_count()) {
        throw WireFormatError(m_what + ": member \"" + std::string(name) + "\" missing at position " +
                              std::to_string(m_next));
    }
    const std::string& actual = m_source.get_member_name(m_next);
    if (actual != name) {
        throw WireFormatError(m_what + ": member \"" + actual + "\" at position " + std::to_string(m_next) +
                              " where \"" + std::string(name) + "\" belongs");
    }
    ++m_next;
    return actual;
}

void StrictStructReader::Finish() const {
    if (m_next < m_source.get_member_count()) {
        throw WireFormatError(m_what + ": unexpected member \"" + m_source.get_member_name(m_next) + "\" at position " +
                              std::to_string(m_next));
    }
}

}  // namespace chassis::il::wire
