// core::CEmulatedIf ("EmulatedIf"): a layer of an emulated device's interface stack that the port
// emulates itself; the base of the twelve per-type layers (IPv4, IPv6, Ethernet II, VLAN, MPLS, PPP,
// PPPoE, GRE, HDLC, WiMAX, L2TPv2, I-TAG).
//
// Leaves out everything the IL does not need to know of a layer.
#pragma once

#include <core/CNetworkInterface.h>

namespace zel::core {

class CEmulatedIf : public CNetworkInterface {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0100C000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    // Whether this layer or one below it changed since the last apply, so that the IL holds an out of
    // date stack for it.
    bool IsIfStackDirty() const;

protected:
    CEmulatedIf() = default;
};

}  // namespace zel::core
