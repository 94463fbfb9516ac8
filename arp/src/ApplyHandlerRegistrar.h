// A static object that registers an apply handler with the host for the life of the library.
#pragma once

#include <core/ApplyObjectHandler.h>
#include <core/ApplyToILHandlerRegistry.h>

#include <string>

namespace zel::arp {

class ApplyHandlerRegistrar : public core::ApplyObjectHandler {
public:
    using Handler = fastdelegate::FastDelegate1<core::ApplyContext&>;

    // postApply selects the host's post-apply list instead of the on-apply list; a null registry means
    // the host's own.
    ApplyHandlerRegistrar(const std::string& name, const std::string& secondName, bool postApply,
                          framework::ClassId classId, Handler handler,
                          core::ApplyToILHandlerRegistry* registry = nullptr);
};

}  // namespace zel::arp
