// Rv_slot: where a struct or an array keeps one value. A number or a bool lives in the slot itself, so a
// tree of many numbers costs no heap node per number; any other value is held through an owning pointer
// (a text too: held in place it would make every slot as large as a string), or, for a value made in an
// arena (Rv_arena.h), destroyed in place without freeing its room.
// A reference from get() stays valid until the container holding the slot grows or is cleared.
#pragma once

#include <concepts>
#include <memory>
#include <utility>
#include <variant>

#include <wynrpc/Rv_scalar.h>
#include <wynrpc/Rv_value.h>

namespace wynrpc {

class Rv_slot {
public:
    template <std::derived_from<Rv_value> Inline>
    explicit Rv_slot(Inline value) : m_value(std::in_place_type<Inline>, std::move(value)) {}
    // Implicit, so that a maker of owned values returns them as slots. The containers refuse null first.
    template <std::derived_from<Rv_value> Value>
    Rv_slot(std::unique_ptr<Value> value) : m_value(Owned(std::move(value))) {}

    // A value made in an arena that outlives the slot.
    template <std::derived_from<Rv_value> Value>
    static Rv_slot in_arena(Value* value) {
        return Rv_slot(Placed(value));
    }

    const Rv_value& get() const noexcept {
        return std::visit([](const auto& held) -> const Rv_value& { return Deref(held); }, m_value);
    }
    // The value to change in place (a number or a bool in the slot itself).
    Rv_value& get() noexcept { return const_cast<Rv_value&>(std::as_const(*this).get()); }

    // A deep copy.
    Rv_slot clone() const {
        return std::visit([](const auto& held) { return Copy(held); }, m_value);
    }

private:
    struct Destroy_in_place {
        void operator()(Rv_value* value) const noexcept { value->~Rv_value(); }
    };
    using Owned = std::unique_ptr<Rv_value>;
    using Placed = std::unique_ptr<Rv_value, Destroy_in_place>;

    explicit Rv_slot(Placed value) : m_value(std::move(value)) {}

    static const Rv_value& Deref(const Owned& owned) noexcept { return *owned; }
    static const Rv_value& Deref(const Placed& placed) noexcept { return *placed; }
    static const Rv_value& Deref(const Rv_value& value) noexcept { return value; }
    static Rv_slot Copy(const Owned& owned) { return Rv_slot(owned->clone()); }
    // A copy of a value in an arena is the heap's.
    static Rv_slot Copy(const Placed& placed) { return Rv_slot(placed->clone()); }
    template <std::derived_from<Rv_value> Inline>
    static Rv_slot Copy(const Inline& value) {
        return Rv_slot(value);
    }

    std::variant<Owned, Placed, Rv_int8, Rv_uint8, Rv_int16, Rv_uint16, Rv_int32, Rv_uint32, Rv_int64, Rv_uint64, Rv_double,
                 Rv_bool>
        m_value;
};

}  // namespace wynrpc
