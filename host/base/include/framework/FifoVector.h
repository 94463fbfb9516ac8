// framework::FifoVector: a first-in first-out queue of small values (numbers, indexes) in one vector
// that keeps its room. Taking from the front moves a mark; the room taken is used again once the queue is
// empty, or once it is at least half of a full vector. So a queue that fills and drains over and over
// takes no heap block as a deque does, and a value is reached by its place from the front in one step
// where a deque takes two.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace zel::framework {

template <typename T>
class FifoVector {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    // Copied, never moved: what a move left would keep its mark.
    FifoVector() = default;
    FifoVector(const FifoVector&) = default;
    FifoVector& operator=(const FifoVector&) = default;

    bool empty() const noexcept { return m_front == m_values.size(); }
    std::size_t size() const noexcept { return m_values.size() - m_front; }
    const_iterator begin() const noexcept { return m_values.begin() + static_cast<std::ptrdiff_t>(m_front); }
    const_iterator end() const noexcept { return m_values.end(); }

    // The queue must not be empty (also for pop_front).
    const T& front() const { return m_values[m_front]; }
    T& operator[](std::size_t place) { return m_values[m_front + place]; }
    const T& operator[](std::size_t place) const { return m_values[m_front + place]; }

    // By value: dropping the room taken may move what a reference into the queue names.
    void push_back(T value) {
        if (m_values.size() == m_values.capacity() && m_front * 2 >= m_values.size()) DropTaken();
        m_values.push_back(std::move(value));
    }
    void pop_front() {
        if (++m_front == m_values.size()) DropTaken();
    }

private:
    // Moves no more values than were taken since the last drop.
    void DropTaken() {
        m_values.erase(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(m_front));
        m_front = 0;
    }

    std::vector<T> m_values;
    std::size_t m_front = 0;
};

}  // namespace zel::framework
