// A read-only array over a caller's vector of u32, built as the plug-in builds its Rv_backed_array: the
// base's protected constructor without a value container, the elements in its own fields, every element
// operation overridden. Only what the tests need is refused or served.
#pragma once

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_visitor.h>

#include <memory>
#include <vector>

namespace wynrpc_test {

class U32BackedArray final : public wynrpc::Rv_array {
public:
    explicit U32BackedArray(const std::vector<std::uint32_t>& values)
        : Rv_array(no_container_t{}), m_values(&values) {}

    std::unique_ptr<wynrpc::Rv_value> clone() const override { return std::make_unique<U32BackedArray>(*m_values); }
    bool equals(const wynrpc::Rv_value&) const override { return false; }

    bool accept(wynrpc::Rv_visitor& visitor) const override {
        if (!visitor.begin_array(*this, get_member_count())) return false;
        for (std::uint32_t v : *m_values) {
            if (!visitor.visit_uint32(v)) return false;
        }
        return visitor.end_array(*this);
    }

    void clear() override { throw wynrpc::Rv_exception("clear() is not supported by backed arrays"); }
    void add_member_and_own(wynrpc::Rv_value* value) override {
        delete value;
        throw wynrpc::Rv_exception("add_member_and_own() is not supported by backed arrays");
    }

    int get_member_count() const override { return static_cast<int>(m_values->size()); }
    wynrpc::RVV get_member_value_type(int index) const override {
        Check(index, wynrpc::RVV_UINT32);
        return wynrpc::RVV_UINT32;
    }
    std::uint32_t get_member_uint32(int index) const override {
        Check(index, wynrpc::RVV_UINT32);
        return (*m_values)[static_cast<std::size_t>(index)];
    }
    std::uint16_t get_member_uint16(int index) const override {
        Check(index, wynrpc::RVV_UINT16);
        return 0;
    }

private:
    void Check(int index, wynrpc::RVV kind) const {
        if (kind != wynrpc::RVV_UINT32) throw wynrpc::Rv_type_mismatch_exception(wynrpc::RVV_UINT32, kind);
        if (index < 0 || index >= get_member_count()) {
            throw wynrpc::Rv_out_of_range_exception(index, 0, get_member_count() - 1);
        }
    }

    // The caller's vector, which outlives the array.
    const std::vector<std::uint32_t>* m_values;
};

}  // namespace wynrpc_test
