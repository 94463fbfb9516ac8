/*
 * Two headers are equal when both are RVV_HEADER and agree in sequence number and discard
 * eligibility; a visitor gets visit_header.
 */
#include <wynrpc/Rv_header.h>

#include <wynrpc/Rv_visitor.h>

namespace wynrpc {

bool Rv_header::equals(const Rv_value& other) const {
    if (other.get_value_type() != RVV_HEADER) return false;
    const auto& header = static_cast<const Rv_header&>(other);
    return header.m_seqNo == m_seqNo && header.m_discardEligible == m_discardEligible;
}

bool Rv_header::accept(Rv_visitor& visitor) const { return visitor.visit_header(*this); }

}  // namespace wynrpc
