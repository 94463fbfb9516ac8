// The scalar values: the ten simple kinds (Rv_int8 ... Rv_bool) and the text value Rv_string.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <wynrpc/Rv_value.h>
#include <wynrpc/Rv_visitor.h>

namespace wynrpc {

// Holds a single number, flag or text and hands it to the matching visit call of a visitor. One
// template serves the ten simple kinds, with the kind fixed at compile time, while texts have a
// class of their own. Both compare the kind first and the content second, and both return the
// visitor's answer unchanged, which tells the caller whether the walk goes on.
template <typename T, RVV Kind>
class Rv_simple final : public Rv_value {
public:
    using value_type = T;
    static constexpr RVV KIND = Kind;

    Rv_simple() = default;
    explicit Rv_simple(T value) : m_value(value) {}

    T get_value() const noexcept { return m_value; }
    void set_value(T value) noexcept { m_value = value; }

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_simple>(m_value); }

    // Doubles compare by their bits: a NaN equals itself, 0.0 differs from -0.0 (what goes on the wire).
    bool equals(const Rv_value& other) const override {
        // This check must precede the cast below, which is valid only because a kind stands for
        // one class. It also keeps kinds apart: an int32 5 does not equal a uint32 5.
        if (other.get_value_type() != Kind) return false;
        const T theirs = static_cast<const Rv_simple&>(other).m_value;
        if constexpr (Kind == RVV_DOUBLE) {
            // Both sides become 64-bit integers: 0.0 is all zero bits while -0.0 has the top bit
            // set, so they differ here although == on doubles would call them equal.
            return std::bit_cast<std::uint64_t>(m_value) == std::bit_cast<std::uint64_t>(theirs);
        } else {
            return m_value == theirs;
        }
    }

    RVV get_value_type() const override { return Kind; }

    bool accept(Rv_visitor& visitor) const override {
        // The branch is picked at compile time, so each instantiation contains one visit call. The
        // last else takes whatever kind is not named above it; a kind added to the aliases needs
        // its own branch, or its value would be converted to bool.
        if constexpr (Kind == RVV_INT8)
            return visitor.visit_int8(m_value);
        else if constexpr (Kind == RVV_UINT8)
            return visitor.visit_uint8(m_value);
        else if constexpr (Kind == RVV_INT16)
            return visitor.visit_int16(m_value);
        else if constexpr (Kind == RVV_UINT16)
            return visitor.visit_uint16(m_value);
        else if constexpr (Kind == RVV_INT32)
            return visitor.visit_int32(m_value);
        else if constexpr (Kind == RVV_UINT32)
            return visitor.visit_uint32(m_value);
        else if constexpr (Kind == RVV_INT64)
            return visitor.visit_int64(m_value);
        else if constexpr (Kind == RVV_UINT64)
            return visitor.visit_uint64(m_value);
        else if constexpr (Kind == RVV_DOUBLE)
            return visitor.visit_double(m_value);
        else
            return visitor.visit_bool(m_value);
    }

private:
    // The braces make a default-constructed value 0, 0.0 or false rather than indeterminate.
    T m_value{};
};

using Rv_int8 = Rv_simple<std::int8_t, RVV_INT8>;
using Rv_uint8 = Rv_simple<std::uint8_t, RVV_UINT8>;
using Rv_int16 = Rv_simple<std::int16_t, RVV_INT16>;
using Rv_uint16 = Rv_simple<std::uint16_t, RVV_UINT16>;
using Rv_int32 = Rv_simple<std::int32_t, RVV_INT32>;
using Rv_uint32 = Rv_simple<std::uint32_t, RVV_UINT32>;
using Rv_int64 = Rv_simple<std::int64_t, RVV_INT64>;
using Rv_uint64 = Rv_simple<std::uint64_t, RVV_UINT64>;
using Rv_double = Rv_simple<double, RVV_DOUBLE>;
using Rv_bool = Rv_simple<bool, RVV_BOOL>;

class Rv_string final : public Rv_value {
public:
    Rv_string() = default;
    // Copies the characters by length, so a NUL inside the text is kept and the view may end after
    // the call.
    explicit Rv_string(std::string_view value) : m_value(value) {}

    const std::string& get_value() const noexcept { return m_value; }
    void set_value(std::string_view value) { m_value = value; }

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_string>(m_value); }
    bool equals(const Rv_value& other) const override {
        // The kind is tested first, so the cast is not reached for another class.
        return other.get_value_type() == RVV_STRING && static_cast<const Rv_string&>(other).m_value == m_value;
    }
    RVV get_value_type() const override { return RVV_STRING; }
    bool accept(Rv_visitor& visitor) const override { return visitor.visit_string(m_value); }

private:
    std::string m_value;
};

}  // namespace wynrpc
