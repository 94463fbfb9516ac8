/*
 * Holds the one process-wide clock, a virtual one until Install swaps another in and hands back
 * the clock it replaced.
 */
#include <framework/CClock.h>

#include <framework/CVirtualClock.h>
#include <framework/CZelRunTimeError.h>

#include <utility>

namespace zel::framework {
namespace {

std::shared_ptr<IClock>& Current() {
    static std::shared_ptr<IClock> clock = std::make_shared<CVirtualClock>();
    return clock;
}

}  // namespace

// The reference is good only while the clock lives; after an Install that depends on who keeps the
// returned pointer.
IClock& CClock::Get() { return *Current(); }

// Null is refused because Get dereferences the current clock unchecked.
std::shared_ptr<IClock> CClock::Install(std::shared_ptr<IClock> clock) {
    if (!clock) throw CZelRunTimeError("Cannot install a null clock");
    return std::exchange(Current(), std::move(clock));
}

}  // namespace zel::framework
