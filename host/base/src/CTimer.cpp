/*
 * Accumulates CClock time over any number of stretches between a start and a stop.
 */
#include <framework/CTimer.h>

#include <framework/CClock.h>

namespace zel::framework {

void CTimer::Reset() {
    m_accumulatedMs = 0;
    m_running = false;
}

void CTimer::Start() {
    if (m_running) return;
    m_startedAtMs = CClock::NowMs();
    m_running = true;
}

void CTimer::Stop() {
    // Taken while m_running is still set: cleared first, the current stretch would be lost.
    m_accumulatedMs = GetElapsedMilliseconds();
    m_running = false;
}

std::uint64_t CTimer::GetElapsedMilliseconds() const {
    return m_accumulatedMs + (m_running ? CClock::NowMs() - m_startedAtMs : 0);
}

}  // namespace zel::framework
