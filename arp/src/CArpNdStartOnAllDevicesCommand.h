// CArpNdStartOnAllDevicesCommand ("ArpNdStartOnAllDevicesCommand"): starts ARP/ND on all emulated devices of the ports of its
// PortList, through one ARP/ND start command (CArpNdStartOnAllCommand).
#pragma once

#include "CArpNdStartOnAllCommand.h"
#include "model/ClassIds.h"

namespace zel::arp {

class CArpNdStartOnAllDevicesCommand : public CArpNdStartOnAllCommand {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdStartOnAllDevicesCommand;
    static constexpr framework::PropId PROP_PORT_LIST = CLASS_ID + PORT_LIST_OFFSET;
    static constexpr framework::PropId PROP_ARP_ND_STATE = CLASS_ID + ARP_ND_STATE_OFFSET;
    static constexpr framework::PropId PROP_WAIT_FOR_ARP_TO_FINISH = CLASS_ID + WAIT_FOR_ARP_TO_FINISH_OFFSET;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CArpNdStartOnAllDevicesCommand();
    ~CArpNdStartOnAllDevicesCommand() override;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::arp
