// A read-only array holding its own copy of count elements taken from begin, so the message no longer
// depends on the caller's storage. Unlike Rv_backed_array it leaves reserve to the base array.
#pragma once

#include "Rv_read_only_array.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace wynrpc {

template <typename Element, typename Iterator>
class Rv_copy_backed_array final : public Rv_read_only_array {
public:
    Rv_copy_backed_array(Iterator begin, int count, RVV kind)
        : Rv_read_only_array(kind), m_elements(begin, std::next(begin, checked_count(count))) {}

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_copy_backed_array>(*this); }
    int get_member_count() const override { return static_cast<int>(m_elements.size()); }
    void reserve(int count) override { Rv_array::reserve(count); }

    // Holds a copy of count other elements from begin, of the same kind, in the room it has.
    void assign(Iterator begin, int count) { m_elements.assign(begin, std::next(begin, checked_count(count))); }

    Rv_copy_backed_array(const Rv_copy_backed_array&) = default;

protected:
    std::uint64_t stored_element(int index) const override {
        return static_cast<std::uint64_t>(m_elements[static_cast<std::size_t>(index)]);
    }
    bool write_run(Rv_wire_writer& wire) const override {
        return write_run_of(wire, m_elements.data(), get_member_count());
    }

private:
    std::vector<Element> m_elements;
};

}  // namespace wynrpc
