/*
 * Passes each listed emulated device to the helper manager and logs other objects as errors.
 */
#include "CPingStopCommand.h"

#include "CPingHelperManager.h"
#include "PingCommandLog.h"

#include <core/CEmulatedDevice.h>
#include <framework/CHandleRegistry.h>
#include <framework/LogLevel.h>

namespace zel::arp {
using ping_command_log::Both;

void CPingStopCommand::DoRun() {
    for (std::uint32_t handle : GetDeviceList().GetVector()) {
        framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(handle);
        if (!object) continue;
        // StopPing reads 0 as every device, so a handle is passed on only after it resolved to an
        // emulated device.
        if (object->IsTypeOf(core::CEmulatedDevice::CLASS_ID))
            CPingHelperManager::Instance().StopPing(handle);
        else
            Both(framework::LOG_ERROR, "Invalid Handle for Ping...");
    }
}

}  // namespace zel::arp
