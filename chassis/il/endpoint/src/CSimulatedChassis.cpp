/*
 * Gives a port a station that bundles a simulated device, a learning endpoint and a traffic port,
 * and hands out shared pointers into it. The port's transport and, where the port has a generator,
 * that generator's traffic port keep the station alive, while the map here holds weak references.
 * Lookups go through Find, which also checks that the port still uses the station's endpoint, so a
 * port whose transport was replaced counts as not connected.
 */
#include "chassis/il/CSimulatedChassis.h"

#include <l2l3/CGenerator.h>

#include <string>

namespace zel::chassis {

// The device under test is declared first: the endpoint refers to it and goes first, after the
// traffic port that observes it.
struct CSimulatedChassis::Station {
    explicit Station(core::CPort& connected)
        : port(connected), endpoint(connected, dut), traffic(connected, endpoint) {}

    core::CPort& port;
    CDut dut;
    CLearningEndpoint endpoint;
    CSimulatedTrafficPort traffic;
};

namespace {

// The port's traffic goes with its connection: its generator is not left running.
void Release(core::CPort& port) {
    port.SetTransport(nullptr);
    if (l2l3::CGenerator* generator = l2l3::CGenerator::OfPort(port)) generator->OnTrafficEnded();
}

}  // namespace

CSimulatedChassis::CSimulatedChassis() : m_fabric(std::make_shared<CSwitchFabric>()) {}

CSimulatedChassis::~CSimulatedChassis() {
    for (const auto& [handle, weak] : m_stations) {
        if (const std::shared_ptr<Station> station = weak.lock()) {
            core::CPort& port = station->port;
            // A port that has since been given another transport is left alone.
            if (port.GetTransport() == &station->endpoint) {
                Release(port);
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
    // The handle alone does not decide: the entry must belong to this very port object and still
    // be its transport.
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
    // The pointer leads to the endpoint but counts references on the whole station, so device,
    // endpoint and traffic port live and end together.
    port.SetTransport(std::shared_ptr<core::IRpcTransport>(station, &station->endpoint));
    if (l2l3::CGenerator* generator = l2l3::CGenerator::OfPort(port))
        generator->SetTrafficPort(std::shared_ptr<l2l3::ITrafficPort>(station, &station->traffic));
    // Assignment rather than insertion, so an expired entry left under this handle is replaced.
    m_stations[port.GetObjectHandle()] = station;
    return station->endpoint;
}

void CSimulatedChassis::Disconnect(core::CPort& port) {
    Require(port);
    Release(port);
    m_stations.erase(port.GetObjectHandle());
}

bool CSimulatedChassis::IsConnected(const core::CPort& port) const { return Find(port) != nullptr; }

CLearningEndpoint& CSimulatedChassis::Endpoint(const core::CPort& port) { return Require(port).endpoint; }

CDut& CSimulatedChassis::Dut(const core::CPort& port) { return Require(port).dut; }

}  // namespace zel::chassis
