// A wrapping 32-bit counter that hands out identifiers that are never 0 and never one still in use.
#pragma once

#include <cstdint>

namespace zel::arp {

class CIdCounter {
public:
    // The first id handed out is last + 1 (or 1 after the largest value).
    explicit CIdCounter(std::uint32_t last) : m_last(last) {}

    // inUse is any map or set keyed by id.
    template <typename InUse>
    std::uint32_t Next(const InUse& inUse) {
        do {
            if (++m_last == 0) m_last = 1;
        } while (inUse.count(m_last) != 0);
        return m_last;
    }

private:
    std::uint32_t m_last;
};

}  // namespace zel::arp
