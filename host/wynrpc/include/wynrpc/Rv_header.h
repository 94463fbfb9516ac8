// Rv_header: the header of a message: the sequence number that the RPC manager gives a request at send
// time (the answer quotes it back), and the discard-eligible flag (a request, such as a periodic counters
// registration, whose answers may be dropped under load).
#pragma once

#include <cstdint>
#include <memory>

#include <wynrpc/Rv_value.h>

namespace wynrpc {

class Rv_header final : public Rv_value {
public:
    Rv_header() = default;

    std::uint32_t get_seq_no() const noexcept { return m_seqNo; }
    void set_seq_no(std::uint32_t seqNo) noexcept { m_seqNo = seqNo; }
    bool get_discard_eligible() const noexcept { return m_discardEligible; }
    void set_discard_eligible(bool discardEligible) noexcept { m_discardEligible = discardEligible; }

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_header>(*this); }
    bool equals(const Rv_value& other) const override;
    RVV get_value_type() const override { return RVV_HEADER; }
    bool accept(Rv_visitor& visitor) const override;

    Rv_header(const Rv_header&) = default;
    Rv_header& operator=(const Rv_header& other) noexcept {
        m_seqNo = other.m_seqNo;
        m_discardEligible = other.m_discardEligible;
        return *this;
    }

private:
    std::uint32_t m_seqNo = 0;
    bool m_discardEligible = false;
};

}  // namespace wynrpc
