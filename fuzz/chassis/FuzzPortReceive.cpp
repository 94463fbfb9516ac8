// A simulated port in the middle of learning and pinging fed arbitrary frames: as from its device under
// test (its ping processes first, then its learning engine, which resolves, answers, counts and
// notifies) and as from the switch fabric (its analyzer). Each run starts from the same port: two
// interface blocks learning their gateways, a ping and a ping6 running, a stats notifier ticking.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "ChassisFixtures.h"
#include "FuzzPieces.h"
#include "chassis/frames/CFrameError.h"
#include "chassis/il/CSimulatedPort.h"

namespace {

using namespace zel::chassis;

class NullObserver : public ILearningObserver, public IFrameSink {
public:
    void OnStateNotification(const StateNotice&) override {}
    void OnStatsNotification(const StatsNotice&) override {}
    void Deliver(std::uint64_t, std::span<const std::uint8_t>) override {}
};

constexpr std::uint32_t PORT = 1;
constexpr std::uint32_t PEER = 2;
// Past every retry and time-out of the fixture and its pings' last replies; a few notifications each.
constexpr std::uint64_t SETTLE_MS = 1500;
constexpr std::uint32_t NOTIFY_EVERY_MS = 500;

LearningConfig Permissive() {
    LearningConfig config;
    config.arp.dupGatewayDetection = config.nd.dupGatewayDetection = true;
    config.arp.allowGratuitousRequests = true;
    config.arp.allowUnsolicitedReplies = config.nd.allowUnsolicitedReplies = true;
    config.arp.retryTimeoutMsec = config.nd.nsRetryTimeoutMsec = 100;
    return config;
}

void StartActivity(CSimulatedPort& port) {
    CLearningEngine& engine = port.Engine();
    const std::vector<std::uint32_t> handles = engine.ConfigInterfaces(zel::fuzz::FixtureStacks());
    port.ToolInterfaces().Add(zel::fuzz::FixtureStacks());
    engine.SetLearningParams(Permissive(), 0);
    const std::vector<AnyIpAddress> gateways = zel::fuzz::FixtureGateways();
    std::vector<LearningTarget> targets;
    for (std::size_t i = 0; i < handles.size(); ++i) targets.push_back(LearningTarget{handles[i], gateways[i]});
    engine.StartLearning({}, targets, true, 1, NOTIFY_EVERY_MS, 0);
    engine.RequestStatsNotification(2, NOTIFY_EVERY_MS, 0);
    port.Commands().Start("ping -c 3 -i 0.2 -I eth1.100 10.0.0.1", true, 3, 0);
    port.Commands().Start("ping6 -c 3 -i 0.2 -I eth2.100 2001:db8::1", true, 4, 0);
}

// What the port does with a frame from its device under test.
void FromDut(CSimulatedPort& port, std::span<const std::uint8_t> bytes, std::uint64_t nowMs) {
    try {
        if (port.Commands().Receive(CFrame::Deserialize(bytes), nowMs)) {
            return;
        }
    } catch (const CFrameError&) {
    }
    port.Engine().Receive(bytes, nowMs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CDut& dut = zel::fuzz::FreshDut();
    NullObserver observer;
    CSimulatedPort port(dut, observer);
    auto fabric = std::make_shared<CSwitchFabric>();
    port.JoinFabric(fabric, PORT);
    fabric->Attach(PEER, observer);
    StartActivity(port);
    port.RunUntil(1);
    for (const std::span<const std::uint8_t> frame : zel::fuzz::Pieces(data, size, zel::fuzz::MAX_FRAMES_INPUT)) {
        const std::uint64_t nowMs = port.NowMs() + 1;
        FromDut(port, frame, nowMs);
        fabric->Forward(PEER, frame, nowMs);
        port.RunUntil(nowMs);
    }
    port.RunUntil(port.NowMs() + SETTLE_MS);
    return 0;
}
