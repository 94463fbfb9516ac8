// core::CEthIIIf ("EthIIIf"): an Ethernet II layer: the source MAC address (or range of them) of an emulated
// device's interface.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

class CEthIIIf : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0100E000;
    static constexpr framework::PropId PROP_SRC_MAC_STEP = CLASS_ID + 1;
    static constexpr framework::PropId PROP_SOURCE_MAC = CLASS_ID + 2;
    static constexpr framework::PropId PROP_SRC_MAC_LIST = CLASS_ID + 3;
    static constexpr framework::PropId PROP_SRC_MAC_STEP_MASK = CLASS_ID + 4;
    static constexpr framework::PropId PROP_SRC_MAC_REPEAT_COUNT = CLASS_ID + 5;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CEthIIIf() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
