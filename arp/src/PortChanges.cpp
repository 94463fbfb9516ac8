#include "PortChanges.h"

#include <core/CEmulatedDevice.h>
#include <core/CNetworkInterface.h>
#include <core/CPort.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace zel::arp {
namespace {

using framework::CScriptable;
using framework::RelationType;
using framework::ScriptableVec;

constexpr RelationType kDeviceToPort{0, core::CEmulatedDevice::RELATION_DEVICE_PORT};
constexpr RelationType kPortToDevice{1, core::CEmulatedDevice::RELATION_DEVICE_PORT};
constexpr RelationType kDeviceToDevices{0, core::CEmulatedDevice::RELATION_SUB_DEVICES};
constexpr RelationType kInterfaceToDevice{1, core::CNetworkInterface::RELATION_DEVICE_INTERFACES};
constexpr RelationType kLayerToUpper{1, core::CNetworkInterface::RELATION_STACKED_ON};

class Collector {
public:
    void Add(CScriptable& object) {
        if (object.IsTypeOf(l2l3::CStreamBlock::CLASS_ID))
            AddStreamBlock(object);
        else if (object.IsTypeOf(core::CEmulatedDevice::CLASS_ID))
            AddDevice(object);
        else if (object.IsTypeOf(core::CNetworkInterface::CLASS_ID))
            AddDevicesAbove(object);
    }
    PortChangeMap Take() { return std::move(m_changes); }

private:
    void AddStreamBlock(CScriptable& streamBlock) {
        const CScriptable* port = streamBlock.GetParent();
        if (port && port->IsTypeOf(core::CPort::CLASS_ID))
            m_changes[port->GetObjectHandle()].streamBlocks.push_back(&streamBlock);
    }

    // Behind each of its ports.
    void AddDevice(CScriptable& device) {
        if (!m_devices.insert(&device).second) return;
        ScriptableVec ports;
        device.GetObjects(ports, core::CPort::CLASS_ID, kDeviceToPort);
        for (const CScriptable* port : ports) m_changes[port->GetObjectHandle()].devices.push_back(&device);
    }

    // A layer's change reaches every interface stacked on it, up to the devices that hold them.
    void AddDevicesAbove(CScriptable& layer) {
        std::vector<CScriptable*> waiting{&layer};
        while (!waiting.empty()) {
            CScriptable* current = waiting.back();
            waiting.pop_back();
            if (!m_layers.insert(current).second) continue;
            ScriptableVec linked;
            current->GetObjects(linked, core::CEmulatedDevice::CLASS_ID, kInterfaceToDevice);
            for (CScriptable* device : linked) AddDevice(*device);
            linked.clear();
            current->GetObjects(linked, core::CNetworkInterface::CLASS_ID, kLayerToUpper);
            waiting.insert(waiting.end(), linked.begin(), linked.end());
        }
    }

    PortChangeMap m_changes;
    std::unordered_set<const CScriptable*> m_devices;
    std::unordered_set<const CScriptable*> m_layers;
};

bool HasNoDevicesBehind(const CScriptable& device) {
    return device.GetObject(core::CEmulatedDevice::CLASS_ID, kDeviceToDevices) == nullptr;
}

}  // namespace

bool IsLearningDevice(const CScriptable& device, const CScriptable& port) {
    if (device.IsDeleted() || !device.IsTypeOf(core::CEmulatedDevice::CLASS_ID) || !HasNoDevicesBehind(device))
        return false;
    ScriptableVec ports;
    device.GetObjects(ports, core::CPort::CLASS_ID, kDeviceToPort);
    return std::find(ports.begin(), ports.end(), &port) != ports.end();
}

bool HasLearningDevice(const CScriptable& port) {
    // Asked at every apply: the first device answers for most ports.
    const CScriptable* first = port.GetObject(core::CEmulatedDevice::CLASS_ID, kPortToDevice);
    if (!first || HasNoDevicesBehind(*first)) return first != nullptr;
    ScriptableVec devices;
    port.GetObjects(devices, core::CEmulatedDevice::CLASS_ID, kPortToDevice);
    return std::any_of(devices.begin(), devices.end(), [](const CScriptable* device) { return HasNoDevicesBehind(*device); });
}

PortChangeMap CollectPortChanges() {
    ScriptableVec changed;
    CScriptable::GetChangedSinceApply(changed, 0);
    Collector collector;
    for (CScriptable* object : changed) collector.Add(*object);
    return collector.Take();
}

}  // namespace zel::arp
