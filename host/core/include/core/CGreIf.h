// core::CGreIf ("GreIf"): a GRE tunnel layer.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

// Describes one GRE layer as properties numbered up from the class id, and overrides
// AppendToILStack so that the layer adds its own entry when an interface stack is put into IL
// form.
class CGreIf : public CEmulatedIf {
public:
    // The property ids run from 0x01014001 to 0x01014008; an index of 0x1000 would land on the
    // class id of the L2TPv2 layer, 0x01015000.
    static constexpr framework::ClassId CLASS_ID = 0x01014000;
    static constexpr framework::PropId PROP_CHECKSUM_ENABLED = CLASS_ID + 1;
    static constexpr framework::PropId PROP_IN_FLOW_KEY_FIELD_ENABLED = CLASS_ID + 2;
    static constexpr framework::PropId PROP_RX_FLOW_KEY_FIELD = CLASS_ID + 3;
    static constexpr framework::PropId PROP_OUT_FLOW_KEY_FIELD_ENABLED = CLASS_ID + 4;
    static constexpr framework::PropId PROP_TX_FLOW_KEY_FIELD = CLASS_ID + 5;
    static constexpr framework::PropId PROP_SEQ_NUM_ENABLED = CLASS_ID + 6;
    static constexpr framework::PropId PROP_REMOTE_TUNNEL_END_POINT_V4 = CLASS_ID + 7;
    static constexpr framework::PropId PROP_REMOTE_TUNNEL_END_POINT_V6 = CLASS_ID + 8;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CGreIf() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
