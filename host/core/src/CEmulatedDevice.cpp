#include <core/CEmulatedDevice.h>

#include <framework/HostClass.h>

namespace zel::core {

framework::CScriptable* CEmulatedDevice::Create() { return new CEmulatedDevice; }

const framework::CMetaClass& CEmulatedDevice::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "EmulatedDevice", CScriptable::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CEmulatedDevice::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCEmulatedDevice = CEmulatedDevice::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
