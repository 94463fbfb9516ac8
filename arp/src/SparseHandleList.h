// A list of handles that most of its owners leave empty or hold one in (the jobs following an item):
// one handle is held in place, and only a second one moves the list into a vector of its own, so
// following an item by one job allocates nothing.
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

    const_iterator begin() const { return m_more ? m_more->data() : &m_one; }
    const_iterator end() const { return m_more ? m_more->data() + m_more->size() : &m_one + (m_holdsOne ? 1 : 0); }

    void AddOnce(std::uint32_t handle) {
        if (std::find(begin(), end(), handle) != end()) return;
        if (m_more) {
            m_more->push_back(handle);
        } else if (m_holdsOne) {
            m_more = std::make_unique<std::vector<std::uint32_t>>(std::initializer_list<std::uint32_t>{m_one, handle});
            m_holdsOne = false;
        } else {
            m_one = handle;
            m_holdsOne = true;
        }
    }
    void RemoveFirst(std::uint32_t handle) {
        if (!m_more) {
            if (m_holdsOne && m_one == handle) m_holdsOne = false;
            return;
        }
        const auto found = std::find(m_more->begin(), m_more->end(), handle);
        if (found != m_more->end()) m_more->erase(found);
        if (m_more->empty()) m_more.reset();
    }

private:
    // Every handle held once there are two or more; null otherwise.
    std::unique_ptr<std::vector<std::uint32_t>> m_more;
    std::uint32_t m_one = 0;
    bool m_holdsOne = false;
};

}  // namespace zel::arp
