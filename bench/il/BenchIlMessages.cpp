// Writing and reading the two largest learning_1 requests, StartLearning and ConfigInterfaces, for a
// port with 10k interfaces: the plug-in's writer with the encoding done at send time, and the decoding
// with the chassis's reader of decoded values or its streaming reader of the bytes. Reported as interfaces and bytes of
// encoded message per second, with the encoded bytes per interface.
#include "il/Learning1Messages.h"

#include <ilwire/LearningRequestReader.h>

#include <wynrpc/WireCodec.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

namespace {

// The length of both the entry list and the stack list. Count also divides by it, so the reported
// rates are per interface only while the builders and Count use the same number.
constexpr std::uint32_t kInterfaces = 10000;

// Gives the entries handles counted from 1 and alternating address kinds, 0 and 1. Only the low
// byte of i reaches the address, so it repeats after 256 entries: i = 257 gives handle 258, kind 1
// and first address byte 1.
std::vector<learning_1_bll::IfListEntry_t> Entries() {
    std::vector<learning_1_bll::IfListEntry_t> entries(kInterfaces);
    for (std::uint32_t i = 0; i < kInterfaces; ++i) {
        entries[i].ifHandle = i + 1;
        entries[i].targetAddress.kind = i % 2;
        entries[i].targetAddress.address[0] = static_cast<std::uint8_t>(i);
    }
    return entries;
}

// IPv4 over Ethernet, and over a VLAN, as an emulated device's interface usually is.
InterfaceStackList Stacks(bool vlan) {
    IFSETUP_1_bll::NetworkInterfaceStack_t stack;
    stack.ifDescriptors = {{IFSETUP_1_bll::IFTYPE_IPV4, 0}, {IFSETUP_1_bll::IFTYPE_ETHII, 0}};
    stack.Ipv4InterfaceList.resize(1);
    stack.EthIIInterfaceList.resize(1);
    if (vlan) {
        // Inserted after the first element, so that the order becomes IPv4, VLAN, Ethernet II,
        // from the top layer down. Each descriptor type also gets one element in the list of its
        // own type.
        stack.ifDescriptors.insert(stack.ifDescriptors.begin() + 1, {IFSETUP_1_bll::IFTYPE_VLAN, 0});
        stack.VlanInterfaceList.resize(1);
        stack.VlanInterfaceList[0].IdList = {100};
    }
    // Copies of one stack: the interfaces differ in nothing, so the encoded size grows evenly with
    // their number.
    return InterfaceStackList(kInterfaces, stack);
}

const std::vector<std::uint32_t> kStreams{1, 2, 3};

wynrpc::Message StartLearning() {
    // Built on the first call and kept, so that later calls in BM_Write's loop spend their time on
    // the message and not on its input.
    static const std::vector<learning_1_bll::IfListEntry_t> entries = Entries();
    wynrpc::Message m;
    BuildStartLearningRequest(m, kStreams, entries, false, 2, 1000, true);
    return m;
}

template <bool Vlan>
wynrpc::Message ConfigInterfaces() {
    // Each instantiation has its own static, so the lists with and without the VLAN exist side by
    // side.
    static const InterfaceStackList stacks = Stacks(Vlan);
    wynrpc::Message m;
    BuildLearningConfigInterfacesRequest(m, stacks, true);
    return m;
}

// Takes the size of one message and must be called after the timing loop, when iterations() is
// final. With 450000 bytes a message, bytes_per_interface is 450000 / 10000 = 45.
void Count(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kInterfaces));
    state.counters["bytes_per_interface"] = static_cast<double>(bytes) / kInterfaces;
}

template <wynrpc::Message (*Write)()>
void BM_Write(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Building the message and encoding it are timed together, with the allocation and release
        // of the result, since both live within one iteration.
        const std::vector<std::uint8_t> encoded = wynrpc::Encode(Write());
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    Count(state, bytes);
}

// Decoding into values, then the chassis's reader of values.
template <auto ReadValues>
auto DecodeRead(std::span<const std::uint8_t> bytes) {
    return ReadValues(wynrpc::Decode(bytes));
}

// Encodes once before the loop, so that only reading is timed. Read is either a DecodeRead
// instantiation or a streaming reader; both take a span, to which the vector converts.
template <wynrpc::Message (*Write)(), auto Read>
void BM_Read(benchmark::State& state) {
    const std::vector<std::uint8_t> encoded = wynrpc::Encode(Write());
    for (auto _ : state) {
        auto request = Read(encoded);
        benchmark::DoNotOptimize(request);
    }
    Count(state, encoded.size());
}

using ReadStacks = std::vector<chassis::il::wire::InterfaceStack> (*)(const wynrpc::Message&);
using StreamStacks = std::vector<chassis::il::wire::InterfaceStack> (*)(std::span<const std::uint8_t>);
// The reader's name is overloaded, and an overload set cannot be deduced for an auto template
// parameter. The pointer type selects the overload: by Message for decoded values, by span for the
// streaming reader.
constexpr ReadStacks kReadStacks = chassis::il::wire::ReadConfigInterfacesRequest;
constexpr StreamStacks kStreamStacks = chassis::il::wire::ReadConfigInterfacesRequest;
using ReadStart = chassis::il::wire::StartLearningRequest (*)(const wynrpc::Message&);
using StreamStart = chassis::il::wire::StartLearningRequest (*)(std::span<const std::uint8_t>);
constexpr ReadStart kReadStart = chassis::il::wire::ReadStartLearningRequest;
constexpr StreamStart kStreamStart = chassis::il::wire::ReadStartLearningRequest;

BENCHMARK(BM_Write<StartLearning>)->Name("StartLearning/write_encode")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<StartLearning, DecodeRead<kReadStart>>)
    ->Name("StartLearning/decode_read")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<StartLearning, kStreamStart>)->Name("StartLearning/stream_read")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<ConfigInterfaces<true>>)->Name("ConfigInterfaces/write_encode")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<ConfigInterfaces<true>, DecodeRead<kReadStacks>>)
    ->Name("ConfigInterfaces/decode_read")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<ConfigInterfaces<true>, kStreamStacks>)
    ->Name("ConfigInterfaces/stream_read")
    ->Unit(benchmark::kMillisecond);
// Only writing is measured without the VLAN. Set against ConfigInterfaces/write_encode, it shows
// what the VLAN layer adds.
BENCHMARK(BM_Write<ConfigInterfaces<false>>)
    ->Name("ConfigInterfaces/ipv4_over_ethernet/write_encode")
    ->Unit(benchmark::kMillisecond);

}  // namespace
