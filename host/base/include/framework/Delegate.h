// A set of fast delegates, invoked together.
//
// Invocation works on a copy of the set, so a callee may add or remove members of the very set being
// invoked: exactly the members present when the invocation began are called, in set order.
#pragma once

#include <fastdelegate/FastDelegate.h>

#include <set>
#include <utility>

namespace zel::framework {

template <typename FD>
class Delegate {
public:
    Delegate() = default;
    explicit Delegate(const FD& fd) { m_members.insert(fd); }

    void Add(const FD& fd) { m_members.insert(fd); }
    void Remove(const FD& fd) { m_members.erase(fd); }
    Delegate& operator+=(const FD& fd) { Add(fd); return *this; }
    Delegate& operator-=(const FD& fd) { Remove(fd); return *this; }
    Delegate& operator+=(const Delegate& other) {
        m_members.insert(other.m_members.begin(), other.m_members.end());
        return *this;
    }
    Delegate& operator-=(const Delegate& other) {
        for (const auto& fd : other.m_members) m_members.erase(fd);
        return *this;
    }

    bool Contains(const FD& fd) const { return m_members.count(fd) != 0; }
    bool empty() const { return m_members.empty(); }
    std::size_t size() const { return m_members.size(); }
    const std::set<FD>& Members() const { return m_members; }

    template <typename... A>
    void operator()(A&&... args) const {
        const std::set<FD> snapshot = m_members;
        for (const auto& fd : snapshot) fd(args...);
    }

private:
    std::set<FD> m_members;
};

}  // namespace zel::framework
