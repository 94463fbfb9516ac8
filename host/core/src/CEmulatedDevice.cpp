/*
 * Represents an emulated device whose port, interfaces and sub-devices are held as relations to
 * other objects instead of as members. Each setter and its getter must use the same relation id,
 * or the getter would not find what was stored.
 */
#include <core/CEmulatedDevice.h>

#include <core/CPort.h>
#include <framework/HostClass.h>
#include <framework/ScriptableCast.h>

namespace zel::core {

framework::CScriptable* CEmulatedDevice::Create() { return new CEmulatedDevice; }

const framework::CMetaClass& CEmulatedDevice::GetMetaClassStatic() {
    // Built on the first call, so another static initialiser may ask for this metaclass before the
    // registration below has run.
    static const framework::HostClass hostClass(CLASS_ID, "EmulatedDevice", CScriptable::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CEmulatedDevice::GetMetaClass() const { return GetMetaClassStatic(); }

void CEmulatedDevice::SetPort(CPort& port) { SetObject(port, {0, RELATION_DEVICE_PORT}); }

CPort* CEmulatedDevice::GetPort() const {
    return framework::ScriptableCast<CPort>(GetObject(CPort::CLASS_ID, {0, RELATION_DEVICE_PORT}));
}

void CEmulatedDevice::AddInterface(framework::CScriptable& networkInterface) {
    // Any scriptable is accepted here; the caller of GetInterfaces narrows the result by class id.
    AddObject(networkInterface, {0, RELATION_DEVICE_INTERFACES});
}

void CEmulatedDevice::GetInterfaces(framework::ScriptableVec& interfaces, framework::ClassId classId) const {
    GetObjects(interfaces, classId, {0, RELATION_DEVICE_INTERFACES});
}

void CEmulatedDevice::AddSubDevice(CEmulatedDevice& device) { AddObject(device, {0, RELATION_SUB_DEVICES}); }

void CEmulatedDevice::GetSubDevices(framework::ScriptableVec& devices) const {
    // Sub-devices are of this same class, so only the relation tells them apart from other linked
    // devices.
    GetObjects(devices, CLASS_ID, {0, RELATION_SUB_DEVICES});
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCEmulatedDevice = CEmulatedDevice::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
