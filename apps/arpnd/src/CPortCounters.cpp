/*
 * Subscribes to the ArpNdResults counters of the ports in the active project and copies their
 * values into the run report. The subscription lasts as long as the object, so it must exist
 * before the traffic whose counts are wanted.
 */
#include "arpnd/CPortCounters.h"

#include <core/CPort.h>
#include <core/CResultModule.h>
#include <framework/CMetaClass.h>
#include <framework/CMetaClassManager.h>
#include <framework/CProject.h>
#include <framework/CTaskManager.h>
#include <framework/CZelRunTimeError.h>

#include <string>
#include <vector>

namespace zel::arpnd {
namespace {

const char* const kResultClass = "ArpNdResults";

core::ResultType CountersOfPorts() {
    // The class is looked up by name at run time, so a missing plug-in shows up here as a clear
    // error.
    const framework::CMetaClass* results = framework::CMetaClassManager::Instance().GetClass(kResultClass);
    if (!results) throw framework::CZelRunTimeError("the plug-in has no class ArpNdResults");
    return {core::CPort::CLASS_ID, results->GetClassId()};
}

std::vector<PortCounter> ReadCounters(const core::CPort& port) {
    std::vector<PortCounter> counters;
    const framework::CScriptable* results = port.GetObject(kResultClass);
    // A port without a results object still gets an entry in the report, with no counters in it.
    if (!results) return counters;
    for (const auto* property : results->GetMetaClass().GetProperties()) {
        const std::string& name = property->GetMetaInfo().name;
        // Property values arrive as text; one that does not start with a number makes stoul throw.
        counters.push_back({name, static_cast<std::uint32_t>(std::stoul(results->Get(name)))});
    }
    return counters;
}

}  // namespace

CPortCounters::CPortCounters(const CHostProject& project)
    : m_project(project),
      m_subscription(core::CResultModule::Instance().Subscribe(
          CountersOfPorts(), {framework::CProject::GetCurrentActiveInstance().GetObjectHandle()})) {}

CPortCounters::~CPortCounters() { core::CResultModule::Instance().Unsubscribe(m_subscription); }

void CPortCounters::Collect(RunReport& report) const {
    // Yielding for one notification interval gives the latest counter updates time to arrive
    // before they are read.
    framework::CTaskManager::Instance().CtmYield(NOTIFICATION_INTERVAL_MS);
    for (const CHostProject::PortEntry& entry : m_project.Ports())
        report.counters[entry.name] = ReadCounters(*entry.port);
}

}  // namespace zel::arpnd
