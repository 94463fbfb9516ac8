// core::CWimaxIf ("WimaxIf"): a WiMAX subscriber-station layer, nearest the wire below an Ethernet II layer.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

// Gives a subscriber-station layer its class id, its property ids and its own override of
// AppendToILStack, the step that puts it into an IL interface stack.
class CWimaxIf : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01019000;
    // Offsets must stay distinct within the class: 1 gives 0x01019001 here and 7 gives 0x01019007
    // for the last.
    static constexpr framework::PropId PROP_SS_MAC = CLASS_ID + 1;
    static constexpr framework::PropId PROP_SS_MAC_STEP = CLASS_ID + 2;
    static constexpr framework::PropId PROP_SS_MAC_LIST = CLASS_ID + 3;
    static constexpr framework::PropId PROP_SS_MAC_STEP_MASK = CLASS_ID + 4;
    static constexpr framework::PropId PROP_SS_MAC_REPEAT_COUNT = CLASS_ID + 5;
    static constexpr framework::PropId PROP_TRANSCEIVER_MAC = CLASS_ID + 6;
    static constexpr framework::PropId PROP_SECOND_MGMT_CID = CLASS_ID + 7;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    // Protected, so outside code cannot construct one directly; the static Create, being a member,
    // still can.
    CWimaxIf() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
