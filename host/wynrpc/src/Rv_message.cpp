/*
 * Two message values are equal when both are RVV_MESSAGE and their m_message compare equal; a
 * visitor gets visit_message.
 */
#include <wynrpc/Rv_message.h>

#include <wynrpc/Rv_visitor.h>

namespace wynrpc {

bool Rv_message::equals(const Rv_value& other) const {
    return other.get_value_type() == RVV_MESSAGE && static_cast<const Rv_message&>(other).m_message == m_message;
}

bool Rv_message::accept(Rv_visitor& visitor) const { return visitor.visit_message(*this); }

}  // namespace wynrpc
