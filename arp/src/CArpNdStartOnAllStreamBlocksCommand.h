// CArpNdStartOnAllStreamBlocksCommand ("ArpNdStartOnAllStreamBlocksCommand"): starts ARP/ND on all
// stream blocks of the ports of its PortList, through one ARP/ND start command (CArpNdStartOnAllCommand).
#pragma once

#include "CArpNdStartOnAllCommand.h"
#include "LearningCommonUtils.h"
#include "model/ClassIds.h"

namespace zel::arp {

struct StartOnAllStreamBlocks {
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdStartOnAllStreamBlocksCommand;
    static constexpr const char* NAME = "ArpNdStartOnAllStreamBlocksCommand";
    static constexpr const char* DISPLAY_NAME = "Start ArpNd On All StreamBlocks";
    static constexpr LoggerName DEV_LOG{"content.learning.ArpNdStartOnAllStreamBlocksCommand"};
    static constexpr LoggerName USER_LOG{"user.arpnd.ArpNdStartOnAllStreamBlocksCommand"};
    static constexpr const char* NOTHING_TO_START = "No stream block on the chosen ports: nothing to start";
    static void FindObjects(std::uint32_t port, framework::ScriptableVec& objects) {
        CLearningCommonUtils::FindStreamBlocksByPort(port, objects);
    }
};

using CArpNdStartOnAllStreamBlocksCommand = CArpNdStartOnAllCommandOf<StartOnAllStreamBlocks>;

}  // namespace zel::arp
