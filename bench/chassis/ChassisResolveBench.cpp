// Resolves N interfaces on one simulated port whose device under test answers at once, and reports the
// simulation's frames per second (requests sent plus replies received).
#include <benchmark/benchmark.h>

#include "BenchPort.h"

namespace zel::chassis {
namespace {

common::CIpAddress Nth(std::uint32_t base, std::uint32_t i) { return common::CIpAddress(base + i); }

void BM_ResolveInterfacesOnOnePort(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchPort bench;
        CDut& dut = bench.dut;
        CSimulatedPort& port = bench.port;
        std::vector<InterfaceStack> stacks(count);
        std::vector<LearningTarget> targets(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The low four bytes spell i, so every interface has its own MAC: i = 99999 (0x1869F)
            // gives 00:10:00:01:86:9f.
            stacks[i].mac = common::CMacAddress(common::CMacAddress::Bytes_t{
                0x00, 0x10, static_cast<std::uint8_t>(i >> 24), static_cast<std::uint8_t>(i >> 16),
                static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)});
            // VLAN ids run from 1 to 4000 and then wrap, which keeps them inside the 12-bit range:
            // i = 3999 gets 4000 and i = 4000 gets 1 again.
            stacks[i].vlans = {CVlanTag{CVlanTag::TPID_8021Q, 0, false, static_cast<std::uint16_t>(1 + i % 4000)}};
            stacks[i].address = Nth(0x0A000000u, i);
            CNeighbourScript gateway;
            gateway.mac = common::CMacAddress("00:00:5e:00:01:01");
            dut.SetNeighbour({stacks[i].vlans.front().vlanId}, Nth(0x0B000000u, i), gateway);
            // Interface i is addressed as handle i + 1, which relies on a new engine numbering its
            // interfaces from 1 in the order of stacks; the handles ConfigInterfaces returns are
            // not read here.
            targets[i] = LearningTarget{i + 1, Nth(0x0B000000u, i)};
        }
        port.Engine().ConfigInterfaces(stacks);
        state.ResumeTiming();

        port.Engine().StartLearning({}, targets, false, 0, 1000, 0);
        port.RunUntil(1);
        frames += port.FramesSent() + port.FramesReceived();
        // One reply per interface is expected, so any other count marks the run as failed instead
        // of reporting a misleading time.
        if (port.Engine().Counters().rxArpReplies != count) {
            state.SkipWithError("not every interface was resolved");
        }
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // The inverted rate is time per interface: 1000 interfaces over 10 iterations in 0.05 s are
    // 200000 per second, shown as 5 microseconds.
    state.counters["per_interface"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ResolveInterfacesOnOnePort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zel::chassis
