#include <wynrpc/Rv_file.h>

#include <wynrpc/Rv_visitor.h>

namespace wynrpc {

// Files are equal when both name and contents match; the kind is checked first because the
// static_cast relies on it.
bool Rv_file::equals(const Rv_value& other) const {
    if (other.get_value_type() != RVV_FILE) return false;
    const auto& file = static_cast<const Rv_file&>(other);
    return file.m_name == m_name && file.m_contents == m_contents;
}

bool Rv_file::accept(Rv_visitor& visitor) const { return visitor.visit_file(*this); }

}  // namespace wynrpc
