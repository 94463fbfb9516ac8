// core::CL2tpv2If ("L2tpv2If"): an L2TPv2 tunnel and session layer.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

// Describes an L2TPv2 layer, the tunnel and the session together in one object, as properties
// numbered up from the class id. The properties fall into runs for the remote address, the local
// ids, the remote ids and the UDP ports, followed by the header options. AppendToILStack adds the
// layer's entry when the stack it belongs to is put into IL form.
class CL2tpv2If : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01015000;
    static constexpr framework::PropId PROP_REMOTE_IPV4_ADDR = CLASS_ID + 1;
    static constexpr framework::PropId PROP_REMOTE_IPV4_ADDR_STEP = CLASS_ID + 2;
    static constexpr framework::PropId PROP_REMOTE_IPV4_ADDR_STEP_MASK = CLASS_ID + 3;
    static constexpr framework::PropId PROP_REMOTE_IPV4_ADDR_REPEAT_COUNT = CLASS_ID + 4;
    static constexpr framework::PropId PROP_REMOTE_IPV4_ADDR_LIST = CLASS_ID + 5;
    static constexpr framework::PropId PROP_LOCAL_TUNNEL_ID = CLASS_ID + 6;
    static constexpr framework::PropId PROP_LOCAL_TUNNEL_ID_STEP = CLASS_ID + 7;
    static constexpr framework::PropId PROP_LOCAL_TUNNEL_ID_REPEAT_COUNT = CLASS_ID + 8;
    static constexpr framework::PropId PROP_LOCAL_TUNNEL_ID_LIST = CLASS_ID + 9;
    static constexpr framework::PropId PROP_LOCAL_SESSION_ID = CLASS_ID + 10;
    static constexpr framework::PropId PROP_LOCAL_SESSION_ID_STEP = CLASS_ID + 11;
    static constexpr framework::PropId PROP_LOCAL_SESSION_ID_REPEAT_COUNT = CLASS_ID + 12;
    static constexpr framework::PropId PROP_LOCAL_SESSION_ID_LIST = CLASS_ID + 13;
    // The remote tunnel and session ids have a list property only, while the local ones also have
    // a single value, a step and a repeat count, so code cannot treat the two sides alike.
    static constexpr framework::PropId PROP_REMOTE_TUNNEL_ID_LIST = CLASS_ID + 14;
    static constexpr framework::PropId PROP_REMOTE_SESSION_ID_LIST = CLASS_ID + 15;
    static constexpr framework::PropId PROP_UDP_CHECKSUM_ENABLED = CLASS_ID + 16;
    static constexpr framework::PropId PROP_UDP_SRC_PORT = CLASS_ID + 17;
    static constexpr framework::PropId PROP_UDP_SRC_PORT_STEP = CLASS_ID + 18;
    static constexpr framework::PropId PROP_UDP_SRC_PORT_REPEAT_COUNT = CLASS_ID + 19;
    static constexpr framework::PropId PROP_UDP_SRC_PORT_LIST = CLASS_ID + 20;
    static constexpr framework::PropId PROP_UDP_DST_PORT_LIST = CLASS_ID + 21;
    static constexpr framework::PropId PROP_USE_SEQ = CLASS_ID + 22;
    static constexpr framework::PropId PROP_USE_LENGTH = CLASS_ID + 23;
    static constexpr framework::PropId PROP_USE_OFFSET = CLASS_ID + 24;
    // Index 25 is 0x19 in hexadecimal, so this id is 0x01015019 and the next free one is
    // 0x0101501A.
    static constexpr framework::PropId PROP_USE_PRIORITY = CLASS_ID + 25;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    // Must add at the end and leave earlier entries alone, because the stack is ordered top first:
    // with this layer on top of IPv4, its entry comes before the IPv4 one.
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CL2tpv2If() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
