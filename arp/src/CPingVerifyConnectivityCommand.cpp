/*
 * Checks that the gateways of the chosen devices answer, and turns the outcome into pass or fail.
 * OnInit puts a default into the device list, CollectObjects expands the list into objects, and
 * DoPassFailRun starts a ping for each emulated device among them and waits for all that started.
 */
#include "CPingVerifyConnectivityCommand.h"

#include "LearningCommonUtils.h"
#include "LearningNiUtils.h"
#include "PingCommandLog.h"

#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/LogLevel.h>

namespace zel::arp {

using ping_command_log::Both;

bool CPingVerifyConnectivityCommand::OnInit() {
    // Makes the active project the initial entry, before any handles are chosen.
    GetDeviceList().Add(framework::CProject::GetCurrentActiveInstance().GetObjectHandle());
    return true;
}

framework::ScriptableVec CPingVerifyConnectivityCommand::CollectObjects() {
    framework::ScriptableVec objects;
    const auto appendDevicesOf = [&objects](const framework::CScriptable* port) {
        framework::ScriptableVec devices;
        CLearningCommonUtils::FindDevicesByPort(dynamic_cast<const core::CPort*>(port), devices);
        objects.insert(objects.end(), devices.begin(), devices.end());
    };
    // A reference to the property itself, so the default branch works on the command's own
    // DeviceList and not on a copy.
    Collection<std::uint32_t>& list = GetDeviceList();
    if (CLearningCommonUtils::IsDefaultHndInput(list)) {
        CLearningCommonUtils::GetAllActivePortsUnderProject(list);
        framework::ScriptableVec ports;
        CLearningCommonUtils::PortVecFromHandleCollection(list, ports);
        for (const framework::CScriptable* port : ports) appendDevicesOf(port);
        return objects;
    }
    for (std::uint32_t handle : list.GetVector()) {
        framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(handle);
        // A handle without an object is left out and does not fail the check.
        if (!object) continue;
        objects.push_back(object);
        if (object->IsTypeOf(core::CPort::CLASS_ID)) appendDevicesOf(object);
    }
    return objects;
}

bool CPingVerifyConnectivityCommand::DoPassFailRun() {
    // Every ping goes to its interface's gateway.
    const bool allStarted = m_helpers.StartAll(CollectObjects(), {.interval = GetTimeInterval(),
                                                                  .frameCount = GetFrameCount(),
                                                                  .ipv4Dst = CLearningNiUtils::m_zeroIp,
                                                                  .ipv6Dst = CLearningNiUtils::m_zeroIp6,
                                                                  .autoTerminate = false});
    // Nothing to ping and no failed start counts as a pass, without a success message.
    if (allStarted && m_helpers.IsEmpty()) return true;
    // WaitForAll must come first: if a failed start short-circuited it, the helpers already
    // started would never be deleted, as they do not terminate on their own here.
    const bool failed = m_helpers.WaitForAll() || !allStarted;
    if (failed) {
        Both(framework::LOG_ERROR, "Some of the host were not reached");
        return false;
    }
    Both(framework::LOG_INFO, "Ping Successful for all hosts");
    return true;
}

}  // namespace zel::arp
