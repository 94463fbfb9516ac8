// core::CItagIf ("ItagIf"): an 802.1ah I-TAG (backbone service instance) layer.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

// Describes an I-TAG layer as properties numbered up from the class id, and adds the layer's entry
// to an IL stack through AppendToILStack.
class CItagIf : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01018000;
    static constexpr framework::PropId PROP_ISID = CLASS_ID + 1;
    static constexpr framework::PropId PROP_ISID_STEP = CLASS_ID + 2;
    static constexpr framework::PropId PROP_ISID_LIST = CLASS_ID + 3;
    static constexpr framework::PropId PROP_ISID_REPEAT_COUNT = CLASS_ID + 4;
    static constexpr framework::PropId PROP_PRIORITY = CLASS_ID + 5;
    static constexpr framework::PropId PROP_DROP_ELIGIBLE = CLASS_ID + 6;
    static constexpr framework::PropId PROP_NO_CUSTOMER_ADDRESSES = CLASS_ID + 7;
    static constexpr framework::PropId PROP_RESERVED_BITS1 = CLASS_ID + 8;
    static constexpr framework::PropId PROP_RESERVED_BITS2 = CLASS_ID + 9;
    // The last id in use, 0x0101800A; a new property takes index 11 or higher, so that the
    // existing ids keep their values.
    static constexpr framework::PropId PROP_BACKBONE_DST_MAC = CLASS_ID + 10;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CItagIf() = default;

private:
    // Reachable only from the class's own members; as the constructor is protected too, outside
    // code cannot make a layer by calling either one.
    static framework::CScriptable* Create();
};

}  // namespace zel::core
