// The host's registry of apply handlers: the on-apply and the post-apply lists, in registration order.
//
// The registry does not own its handlers. A handler leaves it when unregistered or destroyed; a registry
// destroyed first detaches the handlers still in it, so neither side is left pointing at the other.
// Registering a null handler, or one already in a registry, raises CZelRunTimeError. Calling the handlers
// during an apply is the apply's work and not modelled here. Not thread-safe, like everything in the host.
#pragma once

#include <core/ApplyObjectHandler.h>

#include <vector>

namespace zel::core {

class ApplyToILHandlerRegistry {
public:
    using Handlers = std::vector<ApplyObjectHandler*>;

    static ApplyToILHandlerRegistry& Instance();

    ApplyToILHandlerRegistry() = default;
    ~ApplyToILHandlerRegistry();
    ApplyToILHandlerRegistry(const ApplyToILHandlerRegistry&) = delete;
    ApplyToILHandlerRegistry& operator=(const ApplyToILHandlerRegistry&) = delete;

    void RegisterOnApplyObjectHandler(ApplyObjectHandler* handler);
    void RegisterPostApplyObjectHandler(ApplyObjectHandler* handler);
    // Removes the handler from whichever list holds it; false when this registry does not hold it.
    bool UnregisterObjectHandler(ApplyObjectHandler* handler);

    const Handlers& GetOnApplyObjectHandlers() const { return m_onApply; }
    const Handlers& GetPostApplyObjectHandlers() const { return m_postApply; }

private:
    void Register(Handlers& list, ApplyObjectHandler* handler);

    Handlers m_onApply;
    Handlers m_postApply;
};

}  // namespace zel::core
