// The simulated chassis at scale, on one port whose device under test answers at once:
// - OnePortOfDevices: N devices, each with its own gateway; the chassis's heap per interface (what the
//   engine, its notifier and the device under test hold once all are resolved).
// - SharedGatewayWithoutUnsolicited: N devices behind one gateway, unsolicited replies off, so each
//   answer resolves only the interface it answers; the time to all resolved.
// The heap figure is what malloc holds in use once all are resolved, less what it held before.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "chassis/il/CSimulatedPort.h"

namespace zel::chassis {
namespace {

class NullObserver : public ILearningObserver {
public:
    void OnStateNotification(const StateNotice&) override {}
    void OnStatsNotification(const StatsNotice&) override {}
};

constexpr std::uint32_t DEVICES_AT = 0x0A010001u;  // 10.1.0.1
constexpr std::uint32_t GATEWAYS_AT = 0x0A800001u;  // 10.128.0.1
constexpr std::uint32_t NOTIFIER_ID = 1;
constexpr std::uint32_t NOTIFIER_INTERVAL_MS = 100;
const common::CMacAddress GATEWAY_MAC("02:10:92:00:00:01");

std::vector<InterfaceStack> Devices(std::uint32_t count) {
    std::vector<InterfaceStack> stacks(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        stacks[i].mac = common::CMacAddress(common::CMacAddress::Bytes_t{
            0x02, 0x10, 0x92, static_cast<std::uint8_t>(0x10 + (i >> 16)), static_cast<std::uint8_t>(i >> 8),
            static_cast<std::uint8_t>(i)});
        stacks[i].address = common::CIpAddress(DEVICES_AT + i);
    }
    return stacks;
}

struct Run {
    std::uint64_t resolved = 0;
    std::size_t retainedBytes = 0;
};

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Configures the devices, learns each one's gateway (the gateway of device i is gateways[i]) with a
// state notifier watching them all, and runs until every one is resolved.
Run Resolve(std::uint32_t count, bool sharedGateway) {
    const std::size_t before = HeapInUse();
    Run run;
    {
        CDut dut;
        NullObserver observer;
        CSimulatedPort port(dut, observer);
        LearningConfig config = DefaultLearningConfig();
        config.arp.ratePps = 0;
        port.Engine().SetLearningParams(config, 0);
        const std::vector<std::uint32_t> handles = port.Engine().ConfigInterfaces(Devices(count));
        std::vector<LearningTarget> targets;
        targets.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const common::CIpAddress gateway(GATEWAYS_AT + (sharedGateway ? 0 : i));
            if (!sharedGateway || i == 0) {
                CNeighbourScript script;
                script.mac = GATEWAY_MAC;
                dut.SetNeighbour({}, gateway, script);
            }
            targets.push_back(LearningTarget{handles[i], gateway});
        }
        port.Engine().StartLearning({}, targets, true, NOTIFIER_ID, NOTIFIER_INTERVAL_MS, 0);
        port.RunUntil(NOTIFIER_INTERVAL_MS);
        for (std::uint32_t handle : handles) {
            run.resolved += port.Engine().CurrentState(false, handle).state == LearningState::Successful ? 1 : 0;
        }
        run.retainedBytes = HeapInUse() - before;
    }
    return run;
}

void Report(benchmark::State& state, const Run& run, std::uint32_t count) {
    if (run.resolved != count) {
        state.SkipWithError("not every interface was resolved");
    }
    state.counters["bytes_per_interface"] = benchmark::Counter(static_cast<double>(run.retainedBytes) / count);
    state.counters["per_interface"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OnePortOfDevices(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    Run run;
    for (auto _ : state) {
        run = Resolve(count, false);
    }
    Report(state, run, count);
}

void BM_SharedGatewayWithoutUnsolicited(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    Run run;
    for (auto _ : state) {
        run = Resolve(count, true);
    }
    Report(state, run, count);
}

BENCHMARK(BM_OnePortOfDevices)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedGatewayWithoutUnsolicited)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zel::chassis
