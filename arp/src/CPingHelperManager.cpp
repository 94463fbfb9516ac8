/*
 * Keeps a process-wide map from device handle to running helper, and turns the helpers' status
 * reports into the status shown in each port's report. Stopping only passes the request to the
 * helper; removing the map entry is a separate call, which may come back into this object while
 * StopPing is still looping.
 */
#include "CPingHelperManager.h"

#include "CPingHelper.h"
#include "model/CPingReport.h"
#include "model/ReportProperties.h"

#include <framework/CHandleRegistry.h>

namespace zel::arp {

CPingHelperManager& CPingHelperManager::Instance() {
    static CPingHelperManager manager;
    return manager;
}

bool CPingHelperManager::AddHelperToDb(std::uint32_t device, CPingHelper* helper) {
    // emplace leaves an existing entry untouched, and second tells whether the new one went in.
    return m_helpers.emplace(device, helper).second;
}

bool CPingHelperManager::RemoveHelperFromDb(std::uint32_t device) { return m_helpers.erase(device) != 0; }

void CPingHelperManager::StopPing(std::uint32_t device) {
    if (device != 0) {
        if (const auto found = m_helpers.find(device); found != m_helpers.end()) found->second->StopPing();
        return;
    }
    // A stopped helper may leave the map, and be deleted, at once: step on before stopping it.
    for (auto next = m_helpers.begin(); next != m_helpers.end();) {
        // Erasing from a std::map invalidates only iterators to the erased element, so next stays
        // usable when this helper's entry goes.
        CPingHelper* helper = (next++)->second;
        helper->StopPing();
    }
}

void CPingHelperManager::ForgetFreedPorts() {
    const framework::CHandleRegistry& registry = framework::CHandleRegistry::Instance();
    std::erase_if(m_portPingCounts, [&](const auto& entry) { return registry.Find(entry.first) == nullptr; });
}

void CPingHelperManager::UpdatePingStatusForPort(std::uint32_t port, std::uint8_t status) {
    ForgetFreedPorts();
    std::uint8_t shown = status;
    if (const auto found = m_portPingCounts.find(port); found != m_portPingCounts.end()) {
        // The entry stays when its count returns to 0, so later reports are still shown as given:
        // INPROGRESS then IDLE leaves 0, and a following FAILURE shows 3. Without any earlier
        // INPROGRESS the same FAILURE shows 0.
        if (status == ReportStatus::INPROGRESS) ++found->second;
        if (status == ReportStatus::IDLE) --found->second;
    } else if (status == ReportStatus::INPROGRESS) {
        m_portPingCounts.emplace(port, 1);
    } else {
        // A port on which no ping was ever in progress stays IDLE.
        shown = ReportStatus::IDLE;
    }
    framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(port);
    auto* report = object ? dynamic_cast<CPingReport*>(object->GetObject(CPingReport::CLASS_ID)) : nullptr;
    // The property is written only on a change, so repeated equal reports do not set it again.
    if (report && report->GetPingStatus() != shown) report->SetPingStatus(shown);
}

}  // namespace zel::arp
