// Writing and reading the two largest learning_1 requests, StartLearning and ConfigInterfaces, for a
// port with 10k interfaces: the plug-in's writer with the encoding done at send time, and the decoding
// with the chassis's reader. Reported as bytes of encoded message per second.
#include "il/Learning1Messages.h"

#include <ilwire/LearningRequestReader.h>

#include <wynrpc/WireCodec.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kInterfaces = 10000;

std::vector<learning_1_bll::IfListEntry_t> Entries() {
    std::vector<learning_1_bll::IfListEntry_t> entries(kInterfaces);
    for (std::uint32_t i = 0; i < kInterfaces; ++i) {
        entries[i].ifHandle = i + 1;
        entries[i].targetAddress.kind = i % 2;
        entries[i].targetAddress.address[0] = static_cast<std::uint8_t>(i);
    }
    return entries;
}

// IPv4 over VLAN over Ethernet, as an emulated device's interface usually is.
InterfaceStackList Stacks() {
    IFSETUP_1_bll::NetworkInterfaceStack_t stack;
    stack.ifDescriptors = {{IFSETUP_1_bll::IFTYPE_IPV4, 0}, {IFSETUP_1_bll::IFTYPE_VLAN, 0}, {IFSETUP_1_bll::IFTYPE_ETHII, 0}};
    stack.Ipv4InterfaceList.resize(1);
    stack.VlanInterfaceList.resize(1);
    stack.VlanInterfaceList[0].IdList = {100};
    stack.EthIIInterfaceList.resize(1);
    return InterfaceStackList(kInterfaces, stack);
}

const std::vector<std::uint32_t> kStreams{1, 2, 3};

wynrpc::Message StartLearning() {
    static const std::vector<learning_1_bll::IfListEntry_t> entries = Entries();
    wynrpc::Message m;
    BuildStartLearningRequest(m, kStreams, entries, false, 2, 1000, true);
    return m;
}

wynrpc::Message ConfigInterfaces() {
    static const InterfaceStackList stacks = Stacks();
    wynrpc::Message m;
    BuildLearningConfigInterfacesRequest(m, stacks, true);
    return m;
}

template <wynrpc::Message (*Write)()>
void BM_Write(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> encoded = wynrpc::Encode(Write());
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["interfaces"] = kInterfaces;
}

template <wynrpc::Message (*Write)(), auto Read>
void BM_Read(benchmark::State& state) {
    const std::vector<std::uint8_t> encoded = wynrpc::Encode(Write());
    for (auto _ : state) {
        auto request = Read(wynrpc::Decode(encoded));
        benchmark::DoNotOptimize(request);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
    state.counters["interfaces"] = kInterfaces;
}

BENCHMARK(BM_Write<StartLearning>)->Name("StartLearning/write_encode")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<StartLearning, chassis::il::wire::ReadStartLearningRequest>)
    ->Name("StartLearning/decode_read")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<ConfigInterfaces>)->Name("ConfigInterfaces/write_encode")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<ConfigInterfaces, chassis::il::wire::ReadConfigInterfacesRequest>)
    ->Name("ConfigInterfaces/decode_read")
    ->Unit(benchmark::kMillisecond);

}  // namespace
