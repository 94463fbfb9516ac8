#include "chassis/il/CSimulatedChassis.h"

#include <string>

namespace zel::chassis {

// The device under test is declared first: the endpoint refers to it and goes first.
struct CSimulatedChassis::Station {
    explicit Station(core::CPort& connected) : port(connected), endpoint(connected, dut) {}

    core::CPort& port;
    CDut dut;
    CLearningEndpoint endpoint;
};

CSimulatedChassis::CSimulatedChassis() : m_fabric(std::make_shared<CSwitchFabric>()) {}

CSimulatedChassis::~CSimulatedChassis() {
    for (const auto& [handle, weak] : m_stations) {
        if (const std::shared_ptr<Station> station = weak.lock()) {
            core::CPort& port = station->port;
            if (port.GetTransport() == &station->endpoint) {
                port.SetTransport(nullptr);
            }
        }
    }
}

std::shared_ptr<CSimulatedChassis::Station> CSimulatedChassis::Find(const core::CPort& port) const {
    const auto found = m_stations.find(port.GetObjectHandle());
    if (found == m_stations.end()) {
        return nullptr;
    }
    std::shared_ptr<Station> station = found->second.lock();
    if (!station || &station->port != &port || port.GetTransport() != &station->endpoint) {
        return nullptr;
    }
    return station;
}

CSimulatedChassis::Station& CSimulatedChassis::Require(const core::CPort& port) const {
    const std::shared_ptr<Station> station = Find(port);
    if (!station) {
        throw CChassisConnectionError("port " + std::to_string(port.GetObjectHandle()) + " is not connected");
    }
    // The port holds the station while it is connected.
    return *station;
}

CLearningEndpoint& CSimulatedChassis::Connect(core::CPort& port) {
    if (Find(port)) {
        throw CChassisConnectionError("port " + std::to_string(port.GetObjectHandle()) + " is connected already");
    }
    auto station = std::make_shared<Station>(port);
    station->endpoint.Port().JoinFabric(m_fabric, port.GetObjectHandle());
    port.SetTransport(std::shared_ptr<core::IRpcTransport>(station, &station->endpoint));
    m_stations[port.GetObjectHandle()] = station;
    return station->endpoint;
}

void CSimulatedChassis::Disconnect(core::CPort& port) {
    Require(port);
    port.SetTransport(nullptr);
    m_stations.erase(port.GetObjectHandle());
}

bool CSimulatedChassis::IsConnected(const core::CPort& port) const { return Find(port) != nullptr; }

CLearningEndpoint& CSimulatedChassis::Endpoint(const core::CPort& port) { return Require(port).endpoint; }

CDut& CSimulatedChassis::Dut(const core::CPort& port) { return Require(port).dut; }

}  // namespace zel::chassis
