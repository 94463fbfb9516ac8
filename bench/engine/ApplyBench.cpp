// Applying the configuration to the IL through the learning database: ports of devices with one IPv4
// interface each (over Ethernet II) and port-level stream blocks, every port answering as the IL
// would. FirstApply configures everything; ChangedApply applies again after 1% of the devices changed
// their gateway, UnchangedApply with nothing changed. Each reports the time per interface.
#include "support/IlLikeAnswers.h"
#include "support/ProjectBuilder.h"

#include <core/CApplyToILCommand.h>
#include <core/CIpv4If.h>
#include <framework/CPluginLoader.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zel;

// The plug-in is loaded as the host loads it, before any project exists, so that a project gets its
// ArpNdConfig and every apply reaches the learning database.
[[maybe_unused]] const std::int32_t g_registered = framework::CPluginLoader::Instance().Load(ARP_PLUGIN_PATH);

class Configuration {
public:
    Configuration(int ports, int devicesPerPort, int blocksPerPort) {
        for (int p = 0; p < ports; ++p) {
            core::CPort& port = m_builder.AddPort("//10.0.0.1/1/" + std::to_string(p + 1));
            testsupport::AnswerLikeTheIl(m_builder.Peer(port), m_nextIlHandle);
            m_ports.push_back(&port);
            for (int d = 0; d < devicesPerPort; ++d) AddDevice(port, static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(d));
            for (int b = 0; b < blocksPerPort; ++b) m_builder.AddStreamBlock(port);
        }
    }
    ~Configuration() {
        // The records leave the learning database with their ports.
        for (core::CPort* port : m_ports) port->MarkDelete(true, true);
        Apply();
    }

    static void Apply() { core::CApplyToILCommand::ApplyConfiguration(); }
    void ChangeEveryHundredthGateway(std::uint32_t round) {
        for (std::size_t i = 0; i < m_interfaces.size(); i += 100)
            m_interfaces[i]->SetGateway(common::CIpAddress(0xC6120000u | round));
    }
    double InterfaceCount() const { return static_cast<double>(m_interfaces.size()); }
    // What the ports received, to show that an apply did its work.
    double RequestCount() const {
        std::size_t requests = 0;
        for (const core::CPort* port : m_ports) requests += m_builder.Peer(*port).GetRequests().size();
        return static_cast<double>(requests);
    }

private:
    void AddDevice(core::CPort& port, std::uint32_t p, std::uint32_t d) {
        const std::array<std::uint8_t, 6> mac = {0x02, 0x10, 0x92, static_cast<std::uint8_t>(p),
                                                 static_cast<std::uint8_t>(d >> 8), static_cast<std::uint8_t>(d)};
        core::CEmulatedDevice& device = m_builder.AddDevice(port);
        m_interfaces.push_back(&m_builder.AddIpv4Stack(device, common::CIpAddress(0x0A000000u | (p << 16) | d),
                                                       common::CIpAddress(0x0A000001u | (p << 16)),
                                                       common::CMacAddress::FromBytes(mac.data())));
    }

    testsupport::ProjectBuilder m_builder;
    std::uint32_t m_nextIlHandle = 1;
    std::vector<core::CPort*> m_ports;
    std::vector<core::CIpv4If*> m_interfaces;
};

benchmark::Counter PerInterface(double interfaces) {
    return benchmark::Counter(interfaces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void FirstApply(benchmark::State& state) {
    double interfaces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto configuration = std::make_unique<Configuration>(
            static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
        state.ResumeTiming();
        Configuration::Apply();
        state.PauseTiming();
        interfaces = configuration->InterfaceCount();
        state.counters["requests"] = configuration->RequestCount();
        configuration.reset();
        state.ResumeTiming();
    }
    state.counters["s_per_interface"] = PerInterface(interfaces);
}

// Applies again, after 1% of the devices changed their gateway when change is set.
void ApplyAgain(benchmark::State& state, bool change) {
    Configuration configuration(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                static_cast<int>(state.range(2)));
    Configuration::Apply();
    std::uint32_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (change) configuration.ChangeEveryHundredthGateway(++round);
        state.ResumeTiming();
        Configuration::Apply();
    }
    state.counters["s_per_interface"] = PerInterface(configuration.InterfaceCount());
    state.counters["requests"] = configuration.RequestCount();
}

void ChangedApply(benchmark::State& state) { ApplyAgain(state, true); }
void UnchangedApply(benchmark::State& state) { ApplyAgain(state, false); }

// {ports, devices per port, stream blocks per port}
BENCHMARK(FirstApply)->Args({8, 256, 32})->Args({8, 512, 32})->Args({64, 2048, 256})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangedApply)->Args({8, 256, 32})->Args({64, 2048, 256})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(UnchangedApply)->Args({8, 256, 32})->Args({64, 2048, 256})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
