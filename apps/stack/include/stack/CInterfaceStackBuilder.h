// Builds the interface stacks of emulated devices: an IPv4 or IPv6 layer with its address and gateway,
// on a VLAN layer (when the VLAN id is not 0), on Ethernet II with the device's MAC. Every layer is one
// of the device's interfaces, stacked on the layer below it.
//
// Objects are made through a maker, so a caller can keep track of what was made (a test fixture frees
// it again); the default maker is the host's scriptable creator.
#pragma once

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <core/CEmulatedDevice.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CNetworkInterface.h>
#include <framework/BaseTypes.h>
#include <framework/CMetaClass.h>
#include <framework/CZelRunTimeError.h>
#include <framework/ScriptableCast.h>

#include <cstdint>
#include <functional>

namespace zel::stack {

class CInterfaceStackBuilder {
public:
    // Makes an object of the class under parent; never returns a null reference (throws instead).
    using Maker = std::function<framework::CScriptable&(framework::ClassId classId, framework::CScriptable& parent)>;

    CInterfaceStackBuilder();
    explicit CInterfaceStackBuilder(Maker maker);

    // Ethernet II with mac, and a VLAN on it when vlanId is not 0; returns the top of the two.
    core::CNetworkInterface& AddLinkLayers(core::CEmulatedDevice& device, const common::CMacAddress& mac,
                                           std::uint16_t vlanId) const;
    core::CIpv4If& AddIpv4(core::CEmulatedDevice& device, core::CNetworkInterface& link,
                           const common::CIpAddress& address, const common::CIpAddress& gateway) const;
    core::CIpv6If& AddIpv6(core::CEmulatedDevice& device, core::CNetworkInterface& link,
                           const common::CIpv6Address& address, const common::CIpv6Address& gateway) const;

    // The object made as T; CZelRunTimeError when the maker made another class.
    template <typename T>
    T& Make(framework::CScriptable& parent) const {
        T* typed = framework::ScriptableCast<T>(&m_maker(T::CLASS_ID, parent));
        if (!typed) throw framework::CZelRunTimeError("The maker made another class than " + T::GetMetaClassStatic().GetName());
        return *typed;
    }

private:
    template <typename IpIf, typename Address>
    IpIf& AddIp(core::CEmulatedDevice& device, core::CNetworkInterface& link, const Address& address,
                const Address& gateway) const;

    Maker m_maker;
};

}  // namespace zel::stack
