/*
 * Two dates are equal when both are RVV_DATE with the same m_msec; a visitor gets visit_date.
 */
#include <wynrpc/Rv_date.h>

#include <wynrpc/Rv_visitor.h>

namespace wynrpc {

bool Rv_date::equals(const Rv_value& other) const {
    return other.get_value_type() == RVV_DATE && static_cast<const Rv_date&>(other).m_msec == m_msec;
}

bool Rv_date::accept(Rv_visitor& visitor) const { return visitor.visit_date(*this); }

}  // namespace wynrpc
