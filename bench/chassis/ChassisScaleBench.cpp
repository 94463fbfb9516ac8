// The simulated chassis at scale, on one port whose device under test answers at once:
// - OwnGateways: N devices, each with its own gateway.
// - SharedGatewayWithoutUnsolicited: N devices behind one gateway, unsolicited replies off, so each
//   answer resolves only the interface it answers.
// Each reports the time to all resolved and the chassis's heap per interface (what the engine, its
// notifier and the device under test hold once all are resolved).
// The heap figure is what malloc holds in use once all are resolved, less what it held before, with
// malloc's threshold for mapping a block apart raised above the largest vector so that its arena holds,
// and counts, every block.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "BenchPort.h"

namespace zel::chassis {
namespace {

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

// The largest threshold malloc takes; a fixed one also stops it rising with the blocks freed.
constexpr int MMAP_THRESHOLD = 32 * 1024 * 1024;

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Configures the devices, learns their gateways (device i's own, or the first one for all) with a state
// notifier watching them all, and runs one notification interval, by which every one is resolved.
Run Resolve(std::uint32_t count, bool sharedGateway) {
    const std::size_t before = HeapInUse();
    Run run;
    {
        BenchPort bench;
        CDut& dut = bench.dut;
        CSimulatedPort& port = bench.port;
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

void BM_OnePortOfDevices(benchmark::State& state, bool sharedGateway) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    if (mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD) != 1) {
        state.SkipWithError("malloc refused the threshold for mapping blocks apart");
        return;
    }
    Run run;
    for (auto _ : state) {
        run = Resolve(count, sharedGateway);
    }
    Report(state, run, count);
}

BENCHMARK_CAPTURE(BM_OnePortOfDevices, OwnGateways, false)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OnePortOfDevices, SharedGatewayWithoutUnsolicited, true)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zel::chassis
