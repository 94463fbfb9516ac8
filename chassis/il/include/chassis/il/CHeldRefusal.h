// The first refusal (CIlRequestError) among the entries of a list being read, held until the list is
// read whole, so that what the reader itself refuses on the way, later in the list, comes first.
#pragma once

#include <exception>

#include "chassis/il/CIlRequestError.h"

namespace zel::chassis {

class CHeldRefusal {
public:
    // Runs check unless an entry before it was refused: whether it ran and was not refused.
    template <typename Check>
    bool Passes(Check check) {
        if (m_refusal) return false;
        try {
            check();
            return true;
        } catch (const CIlRequestError&) {
            m_refusal = std::current_exception();
            return false;
        }
    }
    // Throws the refusal held, if any.
    void Raise() const {
        if (m_refusal) std::rethrow_exception(m_refusal);
    }

private:
    std::exception_ptr m_refusal;
};

}  // namespace zel::chassis
