// Holder of the host's one clock. A virtual clock until a host installs another one (CRealClock for a
// demonstration, a test's own clock); install before anything is scheduled, since scheduled work keeps
// the times of the clock it was scheduled on.
#pragma once

#include <framework/IClock.h>

#include <memory>

namespace zel::framework {

class CClock {
public:
    static IClock& Get();
    // Returns the clock installed before. A null clock is refused with CZelRunTimeError.
    static std::shared_ptr<IClock> Install(std::shared_ptr<IClock> clock);
    static std::uint64_t NowMs() { return Get().NowMs(); }
};

}  // namespace zel::framework
