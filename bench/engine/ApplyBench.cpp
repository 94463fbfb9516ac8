// Applying the configuration to the IL through the learning database: ports of IPv4 devices and
// port-level stream blocks on null ILs. FirstApply configures everything; ChangedApply applies again
// after 1% of the devices changed their gateway, UnchangedApply with nothing changed. Each reports the
// time per interface; FirstApply also the heap the learning database holds per interface once applied
// (what the heap shrinks by when the ports go offline and their records leave).
#include "support/DeviceConfiguration.h"

#include <framework/CPluginLoader.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>

namespace {

using namespace zel;
using bench::DeviceConfiguration;

// The plug-in is loaded as the host loads it, before any project exists.
[[maybe_unused]] const std::int32_t g_registered = framework::CPluginLoader::Instance().Load(ARP_PLUGIN_PATH);

benchmark::Counter PerInterface(double interfaces) {
    return benchmark::Counter(interfaces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

double HeapInUse() { return static_cast<double>(mallinfo2().uordblks); }

double RecordBytesPerInterface(DeviceConfiguration& configuration) {
    const double applied = HeapInUse();
    configuration.TakePortsOffline();
    return (applied - HeapInUse()) / configuration.InterfaceCount();
}

std::unique_ptr<DeviceConfiguration> MakeConfiguration(const benchmark::State& state) {
    return std::make_unique<DeviceConfiguration>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                                 static_cast<int>(state.range(2)));
}

void FirstApply(benchmark::State& state) {
    double interfaces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto configuration = MakeConfiguration(state);
        state.ResumeTiming();
        DeviceConfiguration::Apply();
        state.PauseTiming();
        interfaces = configuration->InterfaceCount();
        state.counters["requests"] = configuration->RequestCount();
        state.counters["db_bytes_per_interface"] = RecordBytesPerInterface(*configuration);
        configuration.reset();
        state.ResumeTiming();
    }
    state.counters["s_per_interface"] = PerInterface(interfaces);
}

// Applies again, after 1% of the devices changed their gateway when change is set.
void ApplyAgain(benchmark::State& state, bool change) {
    const auto configuration = MakeConfiguration(state);
    DeviceConfiguration::Apply();
    std::uint32_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (change) configuration->ChangeEveryHundredthGateway(++round);
        state.ResumeTiming();
        DeviceConfiguration::Apply();
    }
    state.counters["s_per_interface"] = PerInterface(configuration->InterfaceCount());
    state.counters["requests"] = configuration->RequestCount();
}

void ChangedApply(benchmark::State& state) { ApplyAgain(state, true); }
void UnchangedApply(benchmark::State& state) { ApplyAgain(state, false); }

// {ports, devices per port, stream blocks per port}
BENCHMARK(FirstApply)->Args({8, 256, 32})->Args({8, 512, 32})->Args({64, 2048, 256})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangedApply)->Args({8, 256, 32})->Args({64, 2048, 256})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(UnchangedApply)->Args({8, 256, 32})->Args({64, 2048, 256})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
