// core::CIpv4If ("Ipv4If"): the IPv4 layer of an emulated device's interface, on which ARP resolves
// the gateway's MAC address. Its properties are the fields of the IL's IPv4 interface structure plus the
// host's own resolution states.
#pragma once

#include <core/CIpLayerIf.h>

#include <common/CIpAddress.h>

namespace zel::core {

class CIpv4If : public CIpLayerIf<common::CIpAddress, 0x01016000, 13, 18> {
public:
    static constexpr framework::PropId PROP_GATEWAY_STEP = CLASS_ID + 14;
    static constexpr framework::PropId PROP_GATEWAY_REPEAT_COUNT = CLASS_ID + 15;
    static constexpr framework::PropId PROP_GATEWAY_RECYCLE_COUNT = CLASS_ID + 16;
    static constexpr framework::PropId PROP_GATEWAY_LIST = CLASS_ID + 17;
    static constexpr framework::PropId PROP_TTL = CLASS_ID + 19;
    static constexpr framework::PropId PROP_TOS = CLASS_ID + 20;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CIpv4If() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
