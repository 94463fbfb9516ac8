// Fills a prenamed struct member after member: installs the struct's name table, then each Add or Own
// adds the next member by index, so the order of the calls is the wire order of the table's names.
#pragma once

#include <wynrpc/Rv_prenamed_struct.h>

namespace il_values {

class StructWriter {
public:
    StructWriter(wynrpc::Rv_prenamed_struct* target, const char* const* names) : m_target(target) {
        target->clear(names);
    }

    // A scalar member of exactly T's kind (bool, u8, u16, i16, u32, i32 or a text).
    template <typename T>
    StructWriter& Add(const T& value) {
        m_target->add_member(m_next++, value);
        return *this;
    }
    // A nested value, which the struct owns from then on.
    StructWriter& Own(wynrpc::Rv_value* value) {
        m_target->add_member_and_own(m_next++, value);
        return *this;
    }
    wynrpc::Rv_prenamed_struct* Done() const { return m_target; }

private:
    wynrpc::Rv_prenamed_struct* m_target;
    int m_next = 0;
};

}  // namespace il_values
