// The traffic port of a simulated port: sends the host port's stream blocks on the port's generator
// (CStreamDefinitionMaker) and keeps the host's traffic results current as frames go: a block's
// transmit results (made when the block first sends), per receiving port its receive results, and the
// port's analyzer results, each counting frames. It ends the host generator once the port has sent
// what the generator's configuration asks, and stops the port's traffic the moment the host port goes
// offline. Not thread-safe.
#pragma once

#include <core/CPort.h>
#include <l2l3/ITrafficPort.h>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "chassis/il/CLearningEndpoint.h"
#include "chassis/il/ITrafficObserver.h"

namespace zel::l2l3 {
class CGenerator;
}

namespace zel::chassis {

class CSimulatedTrafficPort : public l2l3::ITrafficPort, private ITrafficObserver {
public:
    // Observes the endpoint's port until destroyed; port and endpoint must outlive it.
    CSimulatedTrafficPort(core::CPort& port, CLearningEndpoint& endpoint);
    ~CSimulatedTrafficPort() override;
    CSimulatedTrafficPort(const CSimulatedTrafficPort&) = delete;
    CSimulatedTrafficPort& operator=(const CSimulatedTrafficPort&) = delete;

    // CZelRunTimeError, nothing changed, for a port offline or a block the port cannot send.
    void Start(const std::vector<l2l3::CStreamBlock*>& blocks) override;
    void Stop() override { m_endpoint.StopTraffic(); }
    bool IsTransmitting() override { return m_endpoint.IsTransmitting(); }

private:
    void OnStreamFrameSent(std::uint32_t streamId) override;
    void OnFrameCounted(std::optional<std::uint32_t> streamId) override;
    void OnCaughtUp() override;
    void OnOnlineChanged(framework::CScriptable* port, framework::PropId id);

    l2l3::CGenerator& Generator() const;
    std::vector<StreamDefinition> Streams(const std::vector<l2l3::CStreamBlock*>& blocks) const;

    core::CPort& m_port;
    CLearningEndpoint& m_endpoint;
    std::set<std::uint32_t> m_defined;
    framework::CScriptable::PropertyChangeDelegate m_onlineChanged;
};

}  // namespace zel::chassis
