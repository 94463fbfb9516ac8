// A read-only array over a caller's elements: it copies nothing, so the caller's storage must outlive
// the array (and the message it is put in) and stay unchanged meanwhile. A clone refers to the same
// storage; a writer may point the array at other elements.
#pragma once

#include "Rv_read_only_array.h"

#include <iterator>
#include <memory>
#include <type_traits>

namespace wynrpc {

template <typename Iterator>
class Rv_backed_array final : public Rv_read_only_array {
public:
    Rv_backed_array(Iterator begin, int count, RVV kind) : Rv_read_only_array(kind), m_begin(begin), m_count(checked_count(count)) {}

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_backed_array>(*this); }
    int get_member_count() const override { return m_count; }

    // Refers to count other elements from begin, of the same kind.
    void assign(Iterator begin, int count) {
        m_count = checked_count(count);
        m_begin = begin;
    }

    Rv_backed_array(const Rv_backed_array&) = default;

protected:
    std::uint64_t stored_element(int index) const override {
        return static_cast<std::uint64_t>(*std::next(m_begin, index));
    }
    bool write_run(Rv_wire_writer& wire) const override {
        if constexpr (std::contiguous_iterator<Iterator>) {
            using Element = std::remove_cv_t<std::iter_value_t<Iterator>>;
            return write_run_of<Element>(wire, std::to_address(m_begin), m_count);
        } else {
            return false;
        }
    }

private:
    Iterator m_begin;
    int m_count;
};

}  // namespace wynrpc
