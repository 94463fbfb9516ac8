// core::CMplsIf ("MplsIf"): an MPLS label layer.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

// Describes one MPLS label layer as properties numbered up from the class id, and adds the layer's
// entry to an IL stack through AppendToILStack.
class CMplsIf : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01010000;
    static constexpr framework::PropId PROP_LABEL = CLASS_ID + 1;
    // Sits between the label and its step, so the label's value ids are not one run: 0x01010001,
    // then 0x01010003 to 0x01010005.
    static constexpr framework::PropId PROP_LABEL_RESOLVE_STATE = CLASS_ID + 2;
    static constexpr framework::PropId PROP_LABEL_STEP = CLASS_ID + 3;
    static constexpr framework::PropId PROP_LABEL_LIST = CLASS_ID + 4;
    static constexpr framework::PropId PROP_LABEL_REPEAT_COUNT = CLASS_ID + 5;
    static constexpr framework::PropId PROP_EXPERIMENTAL_BITS = CLASS_ID + 6;
    static constexpr framework::PropId PROP_TTL = CLASS_ID + 7;
    static constexpr framework::PropId PROP_STACK_BIT = CLASS_ID + 8;
    static constexpr framework::PropId PROP_DST_MAC = CLASS_ID + 9;
    static constexpr framework::PropId PROP_BIND_COUNT = CLASS_ID + 10;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    // One object is one layer, so two nested labels take two CMplsIf objects, each adding its own
    // entry.
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CMplsIf() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
