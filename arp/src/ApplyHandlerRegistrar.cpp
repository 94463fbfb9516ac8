/*
 * Passes its arguments to the base handler, then enters the object under construction, by its own
 * address, in one of the registry's two lists; so the object must not move or die while
 * registered.
 */
#include "ApplyHandlerRegistrar.h"

namespace zel::arp {

ApplyHandlerRegistrar::ApplyHandlerRegistrar(const std::string& name, const std::string& secondName,
                                             bool postApply, framework::ClassId classId, Handler handler,
                                             core::ApplyToILHandlerRegistry* registry)
    : core::ApplyObjectHandler(name, secondName, classId, handler, false) {
    core::ApplyToILHandlerRegistry& target = registry ? *registry : core::ApplyToILHandlerRegistry::Instance();
    if (postApply)
        target.RegisterPostApplyObjectHandler(this);
    else
        target.RegisterOnApplyObjectHandler(this);
}

}  // namespace zel::arp
