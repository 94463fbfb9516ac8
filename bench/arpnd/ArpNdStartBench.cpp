// ARP/ND start to all resolved on the large scenario (64 ports, every device with its own gateway, the
// device under test answering at once), cut to 1k, 16k and 128k interfaces. The scenario is built and
// applied outside the timed region, afresh for every iteration, so that every run starts from nothing
// resolved; timed is one ArpNdStartCommand run until all are resolved.
#include "arpnd/CHostProject.h"
#include "arpnd/CScenarioReader.h"
#include "support/StartToResolved.h"

#include <core/CApplyToILCommand.h>
#include <framework/CPluginLoader.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace zel;

[[maybe_unused]] const std::int32_t g_registered = framework::CPluginLoader::Instance().Load(ARP_PLUGIN_PATH);

// The large scenario with every port's device and neighbour blocks cut to perPort members.
arpnd::Scenario LargeScenario(std::uint32_t perPort) {
    std::ifstream in(ARPND_LARGE_SCENARIO);
    nlohmann::json document = nlohmann::json::parse(in);
    for (auto& port : document.at("ports"))
        for (auto& neighbour : port.at("neighbours")) neighbour["count"] = perPort;
    for (auto& device : document.at("devices")) device["count"] = perPort;
    return arpnd::CScenarioReader::Read(document.dump(), ARPND_LARGE_SCENARIO);
}

void StartToResolved(benchmark::State& state) {
    const auto ports = static_cast<std::uint32_t>(LargeScenario(1).ports.size());
    const auto interfaces = static_cast<std::uint32_t>(state.range(0));
    const arpnd::Scenario scenario = LargeScenario(interfaces / ports);
    bench::MeasureStartToResolved(state, [&scenario] {
        auto project = std::make_shared<arpnd::CHostProject>(scenario);
        core::CApplyToILCommand::ApplyConfiguration();
        return bench::PreparedStart{project, static_cast<double>(project->Interfaces().size())};
    });
}

BENCHMARK(StartToResolved)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 17)->Unit(benchmark::kMillisecond);

}  // namespace
