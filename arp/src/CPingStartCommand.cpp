/*
 * Resolves the device handles to objects, dropping those the registry does not know, and starts
 * the pings.
 */
#include "CPingStartCommand.h"

#include <framework/CHandleRegistry.h>

namespace zel::arp {

void CPingStartCommand::DoRun() {
    framework::ScriptableVec objects;
    for (std::uint32_t handle : GetDeviceList().GetVector())
        if (framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(handle))
            objects.push_back(object);
    const bool wait = GetWaitForPingToFinish();
    // autoTerminate is the opposite of wait, so a helper is deleted either by the list or by
    // itself, not by both.
    m_helpers.StartAll(objects, {.interval = GetTimeInterval(),
                                 .frameCount = GetFrameCount(),
                                 .ipv4Dst = GetPingIpv4DstAddr(),
                                 .ipv6Dst = GetPingIpv6DstAddr(),
                                 .autoTerminate = !wait});
    if (wait)
        m_helpers.WaitForAll();
    else
        m_helpers.Release();
}

}  // namespace zel::arp
