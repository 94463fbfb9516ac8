// A port named by its handle, as the counters code keeps ports: null once the port is gone.
#pragma once

#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/ScriptableCast.h>

namespace zel::arp {

inline core::CPort* FindLivePort(framework::StcHandle handle) {
    auto* port = framework::ScriptableCast<core::CPort>(framework::CHandleRegistry::Instance().Find(handle));
    return port && !port->IsDeleted() ? port : nullptr;
}

}  // namespace zel::arp
