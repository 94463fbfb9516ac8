// A learning database that holds what the test puts into it: per port, per device the interfaces
// (configured unless their IL value is 0), and the stream blocks, each with its IL value and current
// notifier; and the notifier registrations that ARP/ND starts make.
#pragma once

#include "ILearningDb.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zel::arp::test {

// Answers learning database queries from maps that the test fills through the Add methods, with
// items grouped by port and, for interfaces, by device. Queries append to the caller's lists
// without clearing them, and report an unknown port by returning false. Notifier registrations are
// kept apart from the ports, in the order they were made, so a test can compare them with what it
// expects.
class FakeLearningDb : public ILearningDb {
public:
    struct Item {
        std::uint32_t handle = 0;
        // For an interface, 0 means not configured; for a stream block this is the value handed
        // out as its stream index.
        std::uint32_t ilValue = 0;
        std::uint32_t notifier = 0;
        // Interfaces only.
        std::uint32_t ipLayer = 0;
    };
    struct Registration {
        std::uint32_t port = 0;
        std::uint32_t notifier = 0;
        HandleVec streamBlocks;
        HandleVec interfaces;
        // Handle lists compare element by element, so {1, 2} and {2, 1} make different
        // registrations.
        friend bool operator==(const Registration&, const Registration&) = default;
    };

    // Subscripting creates an empty port when there is none and leaves an existing one as it is.
    // An empty port is still known, so port-wide queries on it return true and append nothing.
    void AddPort(std::uint32_t port) { m_ports[port]; }
    // Port and device are created on first use, so AddPort is not needed before it. Handles are
    // not checked for duplicates.
    void AddInterface(std::uint32_t port, std::uint32_t device, Item item) {
        m_ports[port].devices[device].push_back(item);
    }
    void AddStreamBlock(std::uint32_t port, Item item) { m_ports[port].streamBlocks.push_back(item); }
    // Registrations made for the port stay recorded; only its devices and stream blocks go.
    void RemovePort(std::uint32_t port) { m_ports.erase(port); }
    const std::vector<Registration>& Registrations() const { return m_registrations; }

    bool HasPort(std::uint32_t port) const override { return m_ports.count(port) != 0; }
    bool GetInterfacesOnPort(std::uint32_t port, InterfaceLists& lists) const override {
        const auto found = m_ports.find(port);
        if (found == m_ports.end()) return false;
        // The map yields devices by ascending handle, whatever order they were added in:
        // interfaces of device 3 come before those of device 7.
        for (const auto& [device, items] : found->second.devices) AppendInterfaces(items, lists);
        return true;
    }
    bool GetInterfacesOnDevice(std::uint32_t port, std::uint32_t device, InterfaceLists& lists) const override {
        const auto found = m_ports.find(port);
        if (found == m_ports.end()) return false;
        const auto items = found->second.devices.find(device);
        // An unknown device on a known port also fails, whereas the port-wide query succeeds even
        // with no devices.
        if (items == found->second.devices.end()) return false;
        AppendInterfaces(items->second, lists);
        return true;
    }
    bool GetAllStreamBlocksOnPort(std::uint32_t port, HandleVec& streamBlocks, HandleVec& streamIndexes,
                                  HandleVec& notifiers) const override {
        const auto found = m_ports.find(port);
        if (found == m_ports.end()) return false;
        Append(found->second.streamBlocks, streamBlocks, streamIndexes, notifiers);
        return true;
    }
    bool GetStreamBlockOnPort(std::uint32_t port, std::uint32_t streamBlock, std::uint32_t& streamIndex,
                              std::uint32_t& notifier) const override {
        const auto found = m_ports.find(port);
        if (found == m_ports.end()) return false;
        // The first item with the handle wins, and without a match both output arguments keep
        // their old values.
        for (const Item& item : found->second.streamBlocks) {
            if (item.handle != streamBlock) continue;
            streamIndex = item.ilValue;
            notifier = item.notifier;
            return true;
        }
        return false;
    }
    void RegisterStateNotification(std::uint32_t port, std::uint32_t notifier, const HandleVec& streamBlocks,
                                   const HandleVec& interfaces) override {
        // Nothing is merged or checked against the known ports: registering the same port and
        // notifier twice leaves two entries.
        m_registrations.push_back({port, notifier, streamBlocks, interfaces});
    }
    void UnRegisterStateNotification(std::uint32_t port, std::uint32_t notifier) override {
        // Removes every entry matching both port and notifier, and does nothing if there is none.
        std::erase_if(m_registrations,
                      [&](const Registration& r) { return r.port == port && r.notifier == notifier; });
    }

private:
    struct PortItems {
        std::map<std::uint32_t, std::vector<Item>> devices;
        std::vector<Item> streamBlocks;
    };

    static void AppendInterfaces(const std::vector<Item>& items, InterfaceLists& lists) {
        for (const Item& item : items) {
            // An item with handle 5, IL value 0 and IP layer 9 adds 5 and 9 to the unconfigured
            // pair of lists, and its notifier is dropped. Other items add one element to each of
            // the four configured lists, which keeps equal positions describing the same
            // interface.
            if (item.ilValue == 0) {
                lists.unconfigured.push_back(item.handle);
                lists.unconfiguredIpLayers.push_back(item.ipLayer);
                continue;
            }
            lists.interfaces.push_back(item.handle);
            lists.ilHandles.push_back(item.ilValue);
            lists.notifiers.push_back(item.notifier);
            lists.ipLayers.push_back(item.ipLayer);
        }
    }
    // Unlike interfaces, stream blocks with IL value 0 are not set apart.
    static void Append(const std::vector<Item>& items, HandleVec& handles, HandleVec& ilValues, HandleVec& notifiers) {
        for (const Item& item : items) {
            handles.push_back(item.handle);
            ilValues.push_back(item.ilValue);
            notifiers.push_back(item.notifier);
        }
    }

    std::map<std::uint32_t, PortItems> m_ports;
    std::vector<Registration> m_registrations;
};

}  // namespace zel::arp::test
