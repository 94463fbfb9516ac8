// A benchmark's configuration on null ILs: ports of devices with one IPv4 interface each (over
// Ethernet II, one gateway per port) and port-level stream blocks. The plug-in must be
// loaded before one is made, so that its project has an ArpNdConfig and its apply reaches the plug-in.
// On destruction the ports are deleted and applied, so that the plug-in's records leave with them.
#pragma once

#include "support/NullIl.h"
#include "support/ProjectBuilder.h"

#include <core/CIpv4If.h>
#include <core/CPort.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zel::bench {

class DeviceConfiguration {
public:
    DeviceConfiguration(int ports, int devicesPerPort, int blocksPerPort);
    ~DeviceConfiguration();
    DeviceConfiguration(const DeviceConfiguration&) = delete;
    DeviceConfiguration& operator=(const DeviceConfiguration&) = delete;

    static void Apply();
    // After the first apply: each port's IL encodes the notification that answers its start.
    void PrepareStarts();
    void ChangeEveryHundredthGateway(std::uint32_t round);
    // A port going offline loses its learning record at once.
    void TakePortsOffline();
    double InterfaceCount() const { return static_cast<double>(m_interfaces.size()); }
    // What the ports received, to show that an apply did its work.
    double RequestCount() const;

private:
    void AddDevice(core::CPort& port, std::uint32_t p, std::uint32_t d);

    testsupport::ProjectBuilder m_builder;
    std::vector<core::CPort*> m_ports;
    std::vector<std::shared_ptr<NullIl>> m_ils;
    std::vector<core::CIpv4If*> m_interfaces;
};

}  // namespace zel::bench
