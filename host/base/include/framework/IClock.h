// The one clock of the host: milliseconds since the host started, never going back.
//
// Everything that waits (CTaskManager::CtmYield, CTimer, the RPC manager's time-outs, the chassis) reads
// the clock that CClock holds. AdvanceTo is how a waiter lets time pass: a virtual clock jumps, a real
// one sleeps.
#pragma once

#include <cstdint>

namespace zel::framework {

class IClock {
public:
    virtual ~IClock() = default;

    virtual std::uint64_t NowMs() const = 0;
    // Returns once the clock reads at least ms; a time already past returns at once.
    virtual void AdvanceTo(std::uint64_t ms) = 0;
};

}  // namespace zel::framework
