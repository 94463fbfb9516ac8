// core::CIpv6If ("Ipv6If"): the IPv6 layer of an emulated device's interface, on which Neighbor Discovery resolves the gateway's
// MAC address. Its properties are the fields of the IL's IPv6 interface structure plus the host's own
// resolution states.
#pragma once

#include <core/CIpLayerIf.h>

#include <common/CIpv6Address.h>

namespace zel::core {

class CIpv6If : public CIpLayerIf<common::CIpv6Address, 0x01017000, 14, 19> {
public:
    static constexpr framework::PropId PROP_HOP_LIMIT = CLASS_ID + 13;
    static constexpr framework::PropId PROP_GATEWAY_STEP = CLASS_ID + 15;
    static constexpr framework::PropId PROP_GATEWAY_REPEAT_COUNT = CLASS_ID + 16;
    static constexpr framework::PropId PROP_GATEWAY_LIST = CLASS_ID + 17;
    static constexpr framework::PropId PROP_GATEWAY_RECYCLE_COUNT = CLASS_ID + 18;
    static constexpr framework::PropId PROP_TRAFFIC_CLASS = CLASS_ID + 20;
    static constexpr framework::PropId PROP_FLOW_LABEL = CLASS_ID + 21;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CIpv6If() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
