/*
 * Builds the ports, devices and stream blocks through the project builder and keeps pointers to
 * the ports and interfaces, so that later calls can change them without a search. Changes reach
 * the ILs only through Apply. A start benchmark calls Apply, then PrepareStarts, then runs its
 * start.
 */
#include "support/DeviceConfiguration.h"

#include <core/CApplyToILCommand.h>

#include <array>
#include <string>

namespace zel::bench {

DeviceConfiguration::DeviceConfiguration(int ports, int devicesPerPort, int blocksPerPort) {
    testsupport::ProjectBuilder::PortOptions options;
    options.withPeer = false;
    for (int p = 0; p < ports; ++p) {
        core::CPort& port = m_builder.AddPort("//10.0.0.1/1/" + std::to_string(p + 1), options);
        // One IL handle per device suffices, as AddDevice gives each device a single interface.
        m_ils.push_back(NullIl::Attach(port, static_cast<std::uint32_t>(devicesPerPort)));
        m_ports.push_back(&port);
        for (int d = 0; d < devicesPerPort; ++d) AddDevice(port, static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(d));
        for (int b = 0; b < blocksPerPort; ++b) m_builder.AddStreamBlock(port);
    }
}

DeviceConfiguration::~DeviceConfiguration() {
    // Marking alone sends nothing; the Apply after the loop carries the deletions out for all
    // ports together.
    for (core::CPort* port : m_ports) port->MarkDelete(true, true);
    Apply();
}

void DeviceConfiguration::Apply() { core::CApplyToILCommand::ApplyConfiguration(); }

void DeviceConfiguration::PrepareStarts() {
    for (const auto& il : m_ils) il->Prepare();
}

void DeviceConfiguration::ChangeEveryHundredthGateway(std::uint32_t round) {
    for (std::size_t i = 0; i < m_interfaces.size(); i += 100)
        m_interfaces[i]->SetGateway(common::CIpAddress(0xC6120000u | round));
}

void DeviceConfiguration::TakePortsOffline() {
    for (core::CPort* port : m_ports) port->SetOnline(false);
}

double DeviceConfiguration::RequestCount() const {
    std::size_t requests = 0;
    for (const auto& il : m_ils) requests += il->RequestCount();
    return static_cast<double>(requests);
}

void DeviceConfiguration::AddDevice(core::CPort& port, std::uint32_t p, std::uint32_t d) {
    const std::array<std::uint8_t, 6> mac = {0x02, 0x10, 0x92, static_cast<std::uint8_t>(p),
                                             static_cast<std::uint8_t>(d >> 8), static_cast<std::uint8_t>(d)};
    core::CEmulatedDevice& device = m_builder.AddDevice(port);
    m_interfaces.push_back(&m_builder.AddIpv4Stack(device, common::CIpAddress(0x0A000000u | (p << 16) | d),
                                                   common::CIpAddress(0x0A000001u | (p << 16)),
                                                   common::CMacAddress::FromBytes(mac.data())));
}

}  // namespace zel::bench
