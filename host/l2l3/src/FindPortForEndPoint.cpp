/*
 * Climbs from an object through its parents to the nearest port. At each level the object itself
 * is tested before its device-port relation; a null object, or a chain without a port, gives null.
 */
#include <l2l3/FindPortForEndPoint.h>

#include <core/CEmulatedDevice.h>

namespace zel::l2l3 {

core::CPort* FindPortForEndPoint(const framework::CScriptable* object) {
    for (const framework::CScriptable* at = object; at; at = at->GetParent()) {
        if (at->IsTypeOf(core::CPort::CLASS_ID)) return const_cast<core::CPort*>(static_cast<const core::CPort*>(at));
        if (auto* port = at->GetObject(core::CPort::CLASS_ID, {0, core::CEmulatedDevice::RELATION_DEVICE_PORT}))
            return static_cast<core::CPort*>(port);
    }
    return nullptr;
}

}  // namespace zel::l2l3
