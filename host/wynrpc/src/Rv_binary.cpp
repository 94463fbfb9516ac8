/*
 * Two binaries are equal when both are RVV_BINARY and their bytes match; a visitor gets
 * visit_binary.
 */
#include <wynrpc/Rv_binary.h>

#include <wynrpc/Rv_visitor.h>

namespace wynrpc {

bool Rv_binary::equals(const Rv_value& other) const {
    return other.get_value_type() == RVV_BINARY && static_cast<const Rv_binary&>(other).m_bytes == m_bytes;
}

bool Rv_binary::accept(Rv_visitor& visitor) const { return visitor.visit_binary(*this); }

}  // namespace wynrpc
