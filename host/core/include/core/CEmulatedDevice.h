// core::CEmulatedDevice ("EmulatedDevice"): an emulated host or router behind a port, owning a stack of
// network interfaces.
//
// Its relations: the port it sits behind (device-port, direction 0 from the device, 1 from the port),
// its IP interfaces (device-interfaces, direction 0 from the device) and the devices behind it
// (sub-devices, direction 0 from the device). Routing, protocols and address pools are left out.
#pragma once

#include <framework/CScriptable.h>

namespace zel::core {

class CPort;

class CEmulatedDevice : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01004000;
    static constexpr framework::RelationId RELATION_DEVICE_PORT = 0x01000003;
    static constexpr framework::RelationId RELATION_DEVICE_INTERFACES = 0x01000004;
    static constexpr framework::RelationId RELATION_SUB_DEVICES = 0x0100000C;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    // Binds the device to port, in place of the port it was bound to.
    void SetPort(CPort& port);
    // Null while the device is bound to no port.
    CPort* GetPort() const;

    void AddInterface(framework::CScriptable& networkInterface);
    // The device's interfaces of classId (0: all), in the order added.
    void GetInterfaces(framework::ScriptableVec& interfaces, framework::ClassId classId = 0) const;

    void AddSubDevice(CEmulatedDevice& device);
    void GetSubDevices(framework::ScriptableVec& devices) const;

protected:
    CEmulatedDevice() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
