// ARP/ND start to all resolved on null ILs: 64 ports of IPv4 devices (1k to 128k interfaces), each
// port's IL answering the start at once with one notification that resolves every interface. The
// configuration is built and applied outside the timed region, afresh for every iteration; timed is
// one ArpNdStartCommand run until all are resolved. The same start on 8 ports shows what a port's own
// messages weigh when each port has 128 interfaces or more.
#include "support/DeviceConfiguration.h"
#include "support/StartToResolved.h"

#include <framework/CPluginLoader.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

using namespace zel;
using bench::DeviceConfiguration;

[[maybe_unused]] const std::int32_t g_registered = framework::CPluginLoader::Instance().Load(ARP_PLUGIN_PATH);

void StartOnPorts(benchmark::State& state, int ports) {
    const int perPort = static_cast<int>(state.range(0)) / ports;
    bench::MeasureStartToResolved(state, [ports, perPort] {
        auto configuration = std::make_shared<DeviceConfiguration>(ports, perPort, 0);
        DeviceConfiguration::Apply();
        configuration->PrepareStarts();
        return bench::PreparedStart{configuration, configuration->InterfaceCount()};
    });
}

void StartToResolved(benchmark::State& state) { StartOnPorts(state, 64); }
void StartToResolvedOnEightPorts(benchmark::State& state) { StartOnPorts(state, 8); }

BENCHMARK(StartToResolved)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17)->Unit(benchmark::kMillisecond);
BENCHMARK(StartToResolvedOnEightPorts)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17)->Unit(benchmark::kMillisecond);

}  // namespace
