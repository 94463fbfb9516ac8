// A list of handles that most of its owners leave empty (the jobs following an item): it takes a
// pointer's room in its owner and allocates only while it holds any.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace zel::arp {

class SparseHandleList {
public:
    using value_type = std::uint32_t;
    using const_iterator = const std::uint32_t*;

    const_iterator begin() const { return m_handles ? m_handles->data() : nullptr; }
    const_iterator end() const { return m_handles ? m_handles->data() + m_handles->size() : nullptr; }

    void AddOnce(std::uint32_t handle) {
        if (!m_handles) m_handles = std::make_unique<std::vector<std::uint32_t>>();
        if (std::find(m_handles->begin(), m_handles->end(), handle) == m_handles->end())
            m_handles->push_back(handle);
    }
    void RemoveFirst(std::uint32_t handle) {
        if (!m_handles) return;
        const auto found = std::find(m_handles->begin(), m_handles->end(), handle);
        if (found != m_handles->end()) m_handles->erase(found);
        if (m_handles->empty()) m_handles.reset();
    }

private:
    std::unique_ptr<std::vector<std::uint32_t>> m_handles;
};

}  // namespace zel::arp
