// framework::CTimer: a stopwatch on the host's clock (CClock), so that a virtual clock makes its
// readings exact. Stopped until started; Reset clears the time measured and stops it.
#pragma once

#include <cstdint>

namespace zel::framework {

class CTimer {
public:
    void Reset();
    void Start();
    void Stop();
    bool IsRunning() const { return m_running; }
    std::uint64_t GetElapsedMilliseconds() const;
    double GetElapsedSeconds() const { return static_cast<double>(GetElapsedMilliseconds()) / 1000.0; }

private:
    std::uint64_t m_accumulatedMs = 0;
    std::uint64_t m_startedAtMs = 0;
    bool m_running = false;
};

}  // namespace zel::framework
