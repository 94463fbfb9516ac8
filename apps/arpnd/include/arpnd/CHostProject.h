// The host project of a scenario: its ports (with their PHYs and link states), emulated devices with
// their interface stacks, stream blocks and ArpNdConfig and L2LearningConfig settings, built under the
// active project, and every port connected to its own simulated chassis port with the device under test
// the scenario describes. It talks to the plug-in's objects by class and property name only.
//
// On destruction it takes the ports offline and applies (so the learning records go while the chassis
// still answers), disconnects the chassis, deletes what it made, applies again and puts the
// configuration settings it changed back, so a process can build one scenario after another.
#pragma once

#include "arpnd/Scenario.h"

#include <chassis/il/CSimulatedChassis.h>
#include <core/CEmulatedDevice.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CPort.h>
#include <framework/CScriptable.h>
#include <framework/HandleRuns.h>
#include <stack/CInterfaceStackBuilder.h>

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zel::l2l3 {
class CStreamBlock;
}

namespace zel::arpnd {

class CHostProject {
public:
    struct PortEntry {
        std::string name;
        core::CPort* port;
    };
    // One per IP layer, so kept to 12 B: the layer, its names and its gateway are the project's, found
    // through IpLayer, DeviceName, PortOf and Gateway.
    struct InterfaceEntry {
        framework::StcHandle ipLayer;
        framework::StcHandle device;
        // The port's place in Ports(), below MAX_PORTS.
        std::uint32_t port : 19;
        // Where the device under test is asked for the gateway: the device's VLAN (0: untagged), at
        // most MAX_VLAN.
        std::uint32_t vlan : 12;
        std::uint32_t ipv6 : 1;
    };
    static_assert(sizeof(InterfaceEntry) <= 12, "an interface entry outgrew its 12 B");
    static constexpr std::size_t MAX_PORTS = std::size_t{1} << 19;
    static constexpr std::uint16_t MAX_VLAN = (1u << 12) - 1;
    struct StreamBlockEntry {
        std::string name;
        std::string port;
        // A run may delete the block: it is found through LiveBlock(handle).
        framework::StcHandle handle;
    };

    // CScenarioError when the host refuses a setting; then nothing of the scenario is left behind.
    explicit CHostProject(const Scenario& scenario);
    ~CHostProject();
    CHostProject(const CHostProject&) = delete;
    CHostProject& operator=(const CHostProject&) = delete;

    const std::vector<PortEntry>& Ports() const noexcept { return m_ports; }
    const std::vector<InterfaceEntry>& Interfaces() const noexcept { return m_interfaces; }
    // CZelRunTimeError once the device is gone.
    std::string DeviceName(const InterfaceEntry& entry) const { return Made(entry.device).GetName(); }
    // CZelRunTimeError once the layer is gone.
    framework::CScriptable& IpLayer(const InterfaceEntry& entry) const { return Made(entry.ipLayer); }
    // Calls visit with the interface's IP layer as its class, core::CIpv4If or core::CIpv6If, as the
    // stack builder made it.
    template <typename Visit>
    decltype(auto) VisitIpLayer(const InterfaceEntry& entry, const Visit& visit) const {
        framework::CScriptable& layer = IpLayer(entry);
        return entry.ipv6 ? visit(static_cast<const core::CIpv6If&>(layer))
                          : visit(static_cast<const core::CIpv4If&>(layer));
    }
    // The gateway the IP layer was given.
    chassis::AnyIpAddress Gateway(const InterfaceEntry& entry) const;
    const PortEntry& PortOf(const InterfaceEntry& entry) const { return m_ports[entry.port]; }
    const std::vector<StreamBlockEntry>& StreamBlocks() const noexcept { return m_streamBlocks; }
    // The stream block of that handle; null once it is deleted, though it stays in the registry until
    // the next safe point.
    static l2l3::CStreamBlock* LiveBlock(framework::StcHandle handle);
    // The object handles that the names stand for (a device block stands for all its devices).
    std::vector<std::uint32_t> Handles(const std::vector<std::string>& names) const;
    // Drops the index of the objects' names once the commands have found theirs; a name looked up
    // later makes it again from the objects left.
    void ReleaseNames();
    // The port of that name (std::out_of_range for another name).
    core::CPort& PortNamed(const std::string& name) const { return *m_ports[m_portPlaces.at(name)].port; }
    // The port of that name; null for another name.
    core::CPort* FindPort(const std::string& name) const;
    bool IsStreamBlock(const std::string& name) const;
    // The device's IPv4 or IPv6 interface (std::out_of_range for none).
    const InterfaceEntry& Interface(const std::string& device, bool ipv6) const;
    // The scenario's name of the port of that handle; "handle <n>" for another handle.
    std::string PortName(framework::StcHandle handle) const;
    // The device under test's switch between the ports, each on it under its port's handle.
    chassis::CSwitchFabric& Fabric() const noexcept { return m_chassis->Fabric(); }
    // The script of a neighbour of the device under test behind a port, to change it, and a copy of it
    // (std::out_of_range for none); what the neighbour saw (none for none).
    chassis::CNeighbourScript& NeighbourScript(const std::string& port, std::uint16_t vlan,
                                         const chassis::AnyIpAddress& address) const;
    chassis::CNeighbourScript Script(const std::string& port, std::uint16_t vlan,
                                     const chassis::AnyIpAddress& address) const;
    std::optional<chassis::CNeighbourTraffic> Traffic(const std::string& port, std::uint16_t vlan,
                                                      const chassis::AnyIpAddress& address) const;
    // Every port writes the frames it sends and receives to DIR/<port name>.pcap from now on.
    void CaptureTo(const std::string& directory);

private:
    using DeviceSpecs = std::map<std::string, const Device*>;

    // The devices the stream blocks send from, by name.
    static DeviceSpecs StreamSources(const Scenario& scenario);

    void Build(const Scenario& scenario);
    void AddPort(const Port& spec);
    void AddDevice(const Device& spec);
    // What the reader refuses in a device and its interface entries could not hold.
    static void CheckDevice(const Device& spec);
    l2l3::CStreamBlock& AddStreamBlock(const StreamBlock& spec, const Device& source);
    static void AddModifiers(framework::CScriptable& block, const StreamBlock& spec, const std::string& file);
    // Sets the project's configuration object of that class.
    void Configure(const std::string& file, const std::string& className, const std::vector<Setting>& settings);
    void Connect(const Scenario& scenario, const DeviceSpecs& devices);
    void TearDown() noexcept;
    framework::CScriptable& Remember(framework::CScriptable& object, const std::string& name);
    // Puts the objects remembered from that place on among those before, which are in order.
    void IndexNamesFrom(std::size_t first) const;
    // The index made again from the objects left, whole or not at all.
    void IndexMadeNames() const;
    // The handles of the ports, devices and stream blocks made, once built.
    std::vector<framework::StcHandle> MadeHandles() const;
    // The handle of the object made under that name, once indexed: NULL_STCHANDLE for none, and
    // CZelRunTimeError for none from HandleNamed.
    framework::StcHandle FindNamed(const std::string& name) const;
    framework::StcHandle HandleNamed(const std::string& name) const;
    static framework::CScriptable& Config(const std::string& className);
    // The object of a handle the project made; CZelRunTimeError once it is gone.
    static framework::CScriptable& Made(framework::StcHandle handle);
    // Deletes the object of a handle the project made, if it is not gone.
    static void Delete(framework::StcHandle handle);

    std::unique_ptr<chassis::CSimulatedChassis> m_chassis;
    stack::CInterfaceStackBuilder m_stacks;
    std::vector<PortEntry> m_ports;
    std::vector<InterfaceEntry> m_interfaces;
    std::vector<StreamBlockEntry> m_streamBlocks;
    // Each object made, by its name's hash: put in order as the devices and then the stream blocks are
    // made, so that finding one compares numbers, and names (the objects' own) only where the hashes
    // are equal. A run finds few objects by name, if any: ReleaseNames drops the index, made again
    // from the objects left when a name is next looked up.
    struct NamedHandle {
        std::uint32_t hash;
        framework::StcHandle handle;

        // Among equal hashes the first made, of the lower handle, comes first.
        auto operator<=>(const NamedHandle&) const = default;
    };
    mutable std::vector<NamedHandle> m_named;
    // How many of m_named are in order, and found.
    mutable std::size_t m_indexed = 0;
    bool m_built = false;
    // The devices of each device block of more than one, in order.
    std::map<std::string, framework::HandleRuns> m_blockHandles;
    // Each port's place in m_ports, by name.
    std::map<std::string, std::uint32_t> m_portPlaces;
    std::map<std::string, std::uint32_t> m_blockCounts;
    // A configuration setting as it was before the scenario changed it.
    struct PreviousSetting {
        std::string config;
        std::string name;
        std::string text;
    };
    std::vector<PreviousSetting> m_previousSettings;
};

}  // namespace zel::arpnd
