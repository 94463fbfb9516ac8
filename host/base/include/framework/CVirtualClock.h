// A clock that moves only when told to: AdvanceTo jumps to the time asked for and never sleeps, so tests
// and benchmarks run at full speed and in a repeatable order.
#pragma once

#include <framework/IClock.h>

namespace zel::framework {

class CVirtualClock : public IClock {
public:
    explicit CVirtualClock(std::uint64_t startMs = 0) : m_nowMs(startMs) {}

    std::uint64_t NowMs() const override { return m_nowMs; }
    void AdvanceTo(std::uint64_t ms) override;

private:
    std::uint64_t m_nowMs;
};

}  // namespace zel::framework
