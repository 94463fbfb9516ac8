// core::CVlanIf ("VlanIf"): an 802.1Q VLAN tag layer.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

// Ties one emulated-interface layer to the object model through a class id and property ids, and
// to the IL through AppendToILStack, which fills the caller's stack.
class CVlanIf : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0100F000;
    // Property ids are offsets from CLASS_ID, here 0x0100F001, up to 0x0100F007 for PROP_TPID, so
    // changing CLASS_ID moves them all.
    static constexpr framework::PropId PROP_VLAN_ID = CLASS_ID + 1;
    static constexpr framework::PropId PROP_ID_STEP = CLASS_ID + 2;
    static constexpr framework::PropId PROP_ID_LIST = CLASS_ID + 3;
    static constexpr framework::PropId PROP_ID_REPEAT_COUNT = CLASS_ID + 4;
    static constexpr framework::PropId PROP_PRIORITY = CLASS_ID + 5;
    static constexpr framework::PropId PROP_CFI = CLASS_ID + 6;
    static constexpr framework::PropId PROP_TPID = CLASS_ID + 7;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CVlanIf() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
