// core::CPppoeIf ("PppoeIf"): a PPPoE session layer.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

// Describes a PPPoE session layer as properties numbered from 0x01012001 to 0x01012006, and adds
// the layer's entry to an IL stack through AppendToILStack.
class CPppoeIf : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01012000;
    static constexpr framework::PropId PROP_SESSION_ID = CLASS_ID + 1;
    static constexpr framework::PropId PROP_SESSION_ID_STEP = CLASS_ID + 2;
    static constexpr framework::PropId PROP_SESSION_ID_LIST = CLASS_ID + 3;
    static constexpr framework::PropId PROP_SESSION_ID_REPEAT_COUNT = CLASS_ID + 4;
    // Has a value and a list but, unlike the session id, no step or repeat count.
    static constexpr framework::PropId PROP_PEER_MAC_ADDR = CLASS_ID + 5;
    static constexpr framework::PropId PROP_PEER_MAC_ADDR_LIST = CLASS_ID + 6;

    static const framework::CMetaClass& GetMetaClassStatic();
    // Virtual, so it gives the object's own class even through a CNetworkInterface reference.
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CPppoeIf() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
