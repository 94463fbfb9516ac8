#include "PortChanges.h"

#include <core/CEmulatedDevice.h>
#include <core/CNetworkInterface.h>
#include <core/CPort.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory_resource>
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
            m_devices.push_back(&object);
        else if (object.IsTypeOf(core::CNetworkInterface::CLASS_ID))
            AddDevicesAbove(object);
    }

    // Each device once, behind each of its ports.
    PortChangeMap Take() {
        std::sort(m_devices.begin(), m_devices.end(), std::less<>{});
        m_devices.erase(std::unique(m_devices.begin(), m_devices.end()), m_devices.end());
        for (CScriptable* device : m_devices) {
            m_linked.clear();
            device->GetObjects(m_linked, core::CPort::CLASS_ID, kDeviceToPort);
            for (const CScriptable* port : m_linked) m_changes[port->GetObjectHandle()].devices.push_back(device);
        }
        return std::move(m_changes);
    }

private:
    void AddStreamBlock(CScriptable& streamBlock) {
        const CScriptable* port = streamBlock.GetParent();
        if (port && port->IsTypeOf(core::CPort::CLASS_ID))
            m_changes[port->GetObjectHandle()].streamBlocks.push_back(&streamBlock);
    }

    // A layer's change reaches every interface stacked on it, up to the devices that hold them.
    void AddDevicesAbove(CScriptable& layer) {
        m_waiting.assign(1, &layer);
        while (!m_waiting.empty()) {
            CScriptable* current = m_waiting.back();
            m_waiting.pop_back();
            if (!m_layers.insert(current).second) continue;
            current->GetObjects(m_devices, core::CEmulatedDevice::CLASS_ID, kInterfaceToDevice);
            current->GetObjects(m_waiting, core::CNetworkInterface::CLASS_ID, kLayerToUpper);
        }
    }

    PortChangeMap m_changes;
    // Listed as found, a device maybe more than once.
    ScriptableVec m_devices;
    // The layers walked, their nodes from room freed at once with the collector: a changed apply has
    // a few.
    std::array<std::byte, 2048> m_room;
    std::pmr::monotonic_buffer_resource m_memory{m_room.data(), m_room.size()};
    std::pmr::unordered_set<const CScriptable*> m_layers{&m_memory};
    // Room kept from one object to the next.
    ScriptableVec m_waiting;
    ScriptableVec m_linked;
};

bool HasNoDevicesBehind(const CScriptable& device) {
    return device.GetObject(core::CEmulatedDevice::CLASS_ID, kDeviceToDevices) == nullptr;
}

}  // namespace

bool IsLearningDevice(const CScriptable& device, const CScriptable& port) {
    if (device.IsDeleted() || !device.IsTypeOf(core::CEmulatedDevice::CLASS_ID) || !HasNoDevicesBehind(device))
        return false;
    // Most devices are behind one port, which the first link answers for without a list.
    if (device.GetObject(core::CPort::CLASS_ID, kDeviceToPort) == &port) return true;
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
