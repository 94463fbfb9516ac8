// Wall-clock time for the demonstration: the clock reads startMs plus the time elapsed since it was
// made, and AdvanceTo sleeps until then. Starting from the previous clock's reading keeps time monotonic
// when a host switches clocks.
#pragma once

#include <framework/IClock.h>

#include <chrono>

namespace zel::framework {

class CRealClock : public IClock {
public:
    explicit CRealClock(std::uint64_t startMs = 0);

    std::uint64_t NowMs() const override;
    void AdvanceTo(std::uint64_t ms) override;

private:
    std::uint64_t m_startMs;
    std::chrono::steady_clock::time_point m_origin;
};

}  // namespace zel::framework
