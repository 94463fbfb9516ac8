// The host's registry of clear-results handlers: whom to call when the user clears results.
//
// Registration copies the given delegate set's members into the registry's own set (an equal delegate
// registered twice is kept once). ClearResults calls every handler with the handles being cleared, over
// a snapshot, skipping any handler that a previous one unregistered. An exception from a handler passes
// to the caller. A set holding an empty delegate is refused with CZelRunTimeError. Not thread-safe, like
// everything in the host.
#pragma once

#include <fastdelegate/FastDelegate.h>
#include <framework/BaseTypes.h>
#include <framework/Delegate.h>

#include <vector>

namespace zel::core {

class CClearResultHandlerRegistry {
public:
    using Handler = fastdelegate::FastDelegate1<const std::vector<framework::StcHandle>&>;
    using Handlers = framework::Delegate<Handler>;

    static CClearResultHandlerRegistry& Instance();

    void RegisterClearResultHandler(const Handlers& handlers);
    void UnregisterClearResultHandler(const Handlers& handlers);
    const Handlers& GetHandlers() const { return m_handlers; }

    void ClearResults(const std::vector<framework::StcHandle>& handles) const;

private:
    Handlers m_handlers;
};

}  // namespace zel::core
