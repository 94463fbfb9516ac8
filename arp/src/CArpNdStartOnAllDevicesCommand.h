// CArpNdStartOnAllDevicesCommand ("ArpNdStartOnAllDevicesCommand"): starts ARP/ND on all emulated
// devices of the ports of its PortList, through one ARP/ND start command (CArpNdStartOnAllCommand).
#pragma once

#include "CArpNdStartOnAllCommand.h"
#include "LearningCommonUtils.h"
#include "model/ClassIds.h"

namespace zel::arp {

struct StartOnAllDevices {
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdStartOnAllDevicesCommand;
    static constexpr const char* NAME = "ArpNdStartOnAllDevicesCommand";
    static constexpr const char* DISPLAY_NAME = "Start ArpNd On All Devices";
    static constexpr LoggerName DEV_LOG{"content.learning.ArpNdStartOnAllDevicesCommand"};
    static constexpr LoggerName USER_LOG{"user.arpnd.ArpNdStartOnAllDevicesCommand"};
    static constexpr const char* NOTHING_TO_START = "No device on the chosen ports: nothing to start";
    static void FindObjects(std::uint32_t port, framework::ScriptableVec& objects) {
        CLearningCommonUtils::FindDevicesByPort(port, objects);
    }
};

using CArpNdStartOnAllDevicesCommand = CArpNdStartOnAllCommandOf<StartOnAllDevices>;

}  // namespace zel::arp
