// ARP/ND start to all resolved on null ILs: 64 ports of IPv4 devices (1k to 128k interfaces), each
// port's IL answering the start at once with one notification that resolves every interface. The
// configuration is built and applied outside the timed region, afresh for every iteration; timed is
// one ArpNdStartCommand run until all are resolved. Reports the time per resolved interface.
#include "support/DeviceConfiguration.h"

#include <framework/BLLLoggerFactory.h>
#include <framework/CCommand.h>
#include <framework/CPluginLoader.h>
#include <framework/CScriptableCreator.h>
#include <framework/ScriptableCast.h>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace zel;
using bench::DeviceConfiguration;

[[maybe_unused]] const std::int32_t g_registered = framework::CPluginLoader::Instance().Load(ARP_PLUGIN_PATH);

constexpr int kPorts = 64;

void StartToResolved(benchmark::State& state) {
    // Progress lines stay out of the measurement.
    auto& logs = *framework::BLLLoggerFactory::GetInstance();
    const auto sinks = logs.SetSinks({});
    double interfaces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            DeviceConfiguration configuration(kPorts, static_cast<int>(state.range(0)) / kPorts, 0);
            DeviceConfiguration::Apply();
            configuration.PrepareStarts();
            interfaces = configuration.InterfaceCount();
            auto* command =
                framework::ScriptableCast<framework::CCommand>(framework::CScriptableCreator::Create("ArpNdStartCommand"));
            state.ResumeTiming();
            command->Execute(false);
            state.PauseTiming();
            if (command->Get("ArpNdState") != "SUCCESSFUL") state.SkipWithError("not every interface resolved");
            command->MarkDelete(true, true);
        }
        state.ResumeTiming();
    }
    logs.SetSinks(sinks);
    state.counters["interfaces"] = interfaces;
    state.counters["per_interface"] = benchmark::Counter(
        interfaces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(StartToResolved)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17)->Unit(benchmark::kMillisecond);

}  // namespace
