/*
 * Tells the time in milliseconds, counted from a chosen start value by a steady clock, so changes
 * to the system time do not move it.
 */
#include <framework/CRealClock.h>

#include <thread>

namespace zel::framework {

CRealClock::CRealClock(std::uint64_t startMs) : m_startMs(startMs), m_origin(std::chrono::steady_clock::now()) {}

std::uint64_t CRealClock::NowMs() const {
    const auto elapsed = std::chrono::steady_clock::now() - m_origin;
    return m_startMs +
           static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void CRealClock::AdvanceTo(std::uint64_t ms) {
    // Times up to the start have already passed, and the unsigned subtraction below would wrap for
    // earlier ones.
    if (ms <= m_startMs) return;
    // With a start of 1000, a call with 1500 sleeps until 500 ms after construction and returns at
    // once if that moment is past.
    std::this_thread::sleep_until(m_origin + std::chrono::milliseconds(ms - m_startMs));
}

}  // namespace zel::framework
