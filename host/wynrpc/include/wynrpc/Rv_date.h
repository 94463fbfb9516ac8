// Rv_date: a point in time, milliseconds since 1970-01-01T00:00:00Z (negative before).
#pragma once

#include <cstdint>
#include <memory>

#include <wynrpc/Rv_value.h>

namespace wynrpc {

// Wraps one signed 64-bit count that is set at construction and has no setter, so a different time
// needs a new value.
class Rv_date final : public Rv_value {
public:
    Rv_date() = default;
    explicit Rv_date(std::int64_t msecSinceEpoch) : m_msec(msecSinceEpoch) {}

    std::int64_t get_value() const noexcept { return m_msec; }

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_date>(m_msec); }
    bool equals(const Rv_value& other) const override;
    RVV get_value_type() const override { return RVV_DATE; }
    bool accept(Rv_visitor& visitor) const override;

private:
    // A default-constructed date is therefore the epoch itself, not an unset marker.
    std::int64_t m_msec = 0;
};

}  // namespace wynrpc
