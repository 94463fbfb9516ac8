// The port a network endpoint's traffic leaves and enters by: the object itself when it is a port; the
// port an object (an emulated device) names through the device-to-port relation; otherwise the port of
// its parent. Null for a null object or one with neither among its ancestors.
#pragma once

#include <core/CPort.h>
#include <framework/CScriptable.h>

namespace zel::l2l3 {

core::CPort* FindPortForEndPoint(const framework::CScriptable* object);

}  // namespace zel::l2l3
