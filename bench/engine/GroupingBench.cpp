// Grouping a command's handle list by port: 64 ports, each with its devices of one interface in the
// learning database; the list names every device and then every port again, so that each port's entry
// takes one call per device and the ports' second pass finds every interface already present.
#include "FakeLearningDb.h"

#include "ILearningDb.h"
#include "LearningCommonUtils.h"

#include <core/CEmulatedDevice.h>
#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/CMetaProperty.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/VectorProperty.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <vector>

namespace {

using namespace zel;

constexpr int kPorts = 64;

// Keeps handles only; the ports and devices themselves belong to the framework, which is why
// FreeAll is needed besides leaving scope.
struct Configuration {
    arp::test::FakeLearningDb db;
    std::vector<std::uint32_t> handles;
};

void Build(Configuration& config, int devicesPerPort) {
    framework::CProject& project = framework::CProject::GetCurrentActiveInstance();
    std::uint32_t ilHandle = 1;
    std::vector<std::uint32_t> ports;
    for (int p = 0; p < kPorts; ++p) {
        framework::CScriptable* port = framework::CScriptableCreator::Create(core::CPort::CLASS_ID, &project, false);
        ports.push_back(port->GetObjectHandle());
        for (int d = 0; d < devicesPerPort; ++d) {
            framework::CScriptable* device =
                framework::CScriptableCreator::Create(core::CEmulatedDevice::CLASS_ID, &project, false);
            device->AddObject(*port, {0, 0x01000003});
            // The interface exists only as a record in the fake database. Its handle is the
            // device's moved up by 0x10000000 to keep the two apart, and ilHandle runs on across
            // ports: with 32 devices each, the first port gets 1 to 32 and the second 33 to 64.
            config.db.AddInterface(port->GetObjectHandle(), device->GetObjectHandle(),
                                   {device->GetObjectHandle() + 0x10000000, ilHandle++, 0});
            config.handles.push_back(device->GetObjectHandle());
        }
    }
    config.handles.insert(config.handles.end(), ports.begin(), ports.end());
}

// Deletes every registered object, so that the next run, with another device count, does not build
// on top of this one's ports and devices.
void FreeAll() {
    framework::CHandleRegistry::Instance().ForEach([](framework::CScriptable& object) { object.MarkDelete(true, false); });
    framework::CScriptable::MarkAllApplied();
    framework::CSafePoint::Collect();
}

const framework::CMetaProperty& HandleListMeta() {
    // Static because the property list built from it is given its address. The empty name marks
    // the first call, so the description is filled in once.
    static framework::CMetaProperty meta;
    if (meta.GetName().empty()) {
        framework::MetaPropertyInfo info;
        info.name = "HandleList";
        info.typeCode = framework::MetaPropertyInfo::TYPE_HANDLE;
        info.maxOccurs = framework::MetaPropertyInfo::UNBOUNDED;
        meta.SetMetaInfo(info);
    }
    return meta;
}

void BM_GroupInterfacesByPort(benchmark::State& state) {
    const int devicesPerPort = static_cast<int>(state.range(0));
    Configuration config;
    Build(config, devicesPerPort);
    // The installed pointer refers to a local object, so it has to be withdrawn before config goes
    // out of scope.
    arp::ILearningDb::Install(&config.db);
    framework::VectorProperty<std::uint32_t> list(0, &HandleListMeta());
    list.SetVector(config.handles);
    for (auto _ : state) {
        // A new map in every iteration keeps the work equal; a map filled by the previous one
        // would already hold every interface during the device pass.
        arp::PortLearningHandleMap out;
        std::ostringstream reasons;
        const bool grouped = arp::CLearningCommonUtils::GroupZelHandleCollectionByPort(list, out, nullptr, nullptr, reasons);
        // Keeps the compiler from dropping the grouping as unused work.
        benchmark::DoNotOptimize(grouped);
        benchmark::DoNotOptimize(out);
    }
    arp::ILearningDb::Install(nullptr);
    FreeAll();
    const std::int64_t interfaces = std::int64_t{kPorts} * devicesPerPort;
    // An interface counts once per iteration although the list reaches it twice, through its
    // device and through its port.
    state.SetItemsProcessed(state.iterations() * interfaces);
    state.counters["interfaces"] = static_cast<double>(interfaces);
    state.counters["per_interface"] = benchmark::Counter(static_cast<double>(interfaces) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs 32, 64, 256, 1024 and 2048 devices per port, which is 2048 to 131072 interfaces over the 64
// ports.
BENCHMARK(BM_GroupInterfacesByPort)->RangeMultiplier(4)->Range(32, 2048)->Unit(benchmark::kMillisecond);

}  // namespace
