// The simulated chassis of a host project: for every host port connected to it, one simulated port
// (its learning endpoint, installed as the port's transport) with its own device under test answering
// its ARP and ND, all of them joined by one switch fabric that carries the ports' traffic between them.
// The port's generator gets the simulated port's traffic port (CSimulatedTrafficPort); disconnecting
// the port ends its generator.
//
// A connection is keyed by the port's object handle and lives as long as the port's transport: the
// port holds the endpoint and its device under test, the chassis only looks them up, so a port freed
// while connected takes its simulated side along and the chassis never touches a freed port. Leaves out
// the chassis itself (slots, modules, port locations). Each port keeps the fabric alive, so the chassis
// may go before its ports. Not thread-safe.
#pragma once

#include <core/CPort.h>

#include <cstdint>
#include <map>
#include <memory>

#include "chassis/dut/CDut.h"
#include "chassis/dut/CSwitchFabric.h"
#include "chassis/il/CChassisConnectionError.h"
#include "chassis/il/CLearningEndpoint.h"
#include "chassis/il/CSimulatedTrafficPort.h"

namespace zel::chassis {

class CSimulatedChassis {
public:
    CSimulatedChassis();
    // Disconnects every port that still exists.
    ~CSimulatedChassis();
    CSimulatedChassis(const CSimulatedChassis&) = delete;
    CSimulatedChassis& operator=(const CSimulatedChassis&) = delete;

    // Installs a new endpoint with a new device under test as the port's transport;
    // CChassisConnectionError when the port is connected already.
    CLearningEndpoint& Connect(core::CPort& port);
    // Clears the port's transport, which frees its endpoint and device under test;
    // CChassisConnectionError when the port is not connected.
    void Disconnect(core::CPort& port);
    // False too when the port's transport was replaced since it was connected.
    bool IsConnected(const core::CPort& port) const;
    // CChassisConnectionError when the port is not connected.
    CLearningEndpoint& Endpoint(const core::CPort& port);
    CDut& Dut(const core::CPort& port);
    // The switch between the connected ports, each on it under its object handle.
    CSwitchFabric& Fabric() noexcept { return *m_fabric; }

private:
    struct Station;

    std::shared_ptr<Station> Find(const core::CPort& port) const;
    Station& Require(const core::CPort& port) const;

    std::shared_ptr<CSwitchFabric> m_fabric;
    std::map<std::uint32_t, std::weak_ptr<Station>> m_stations;
};

}  // namespace zel::chassis
