/*
 * Makes the L2TPv2 layer scriptable and writes it into an interface stack struct. A single table
 * pairs struct fields with property ids and names. GetMetaClassStatic reads it to build the class
 * under CEmulatedIf, and AppendToILStack reads it again, together with the common head from
 * GetILHead, to append one layer. The first call to GetMetaClassStatic comes from the global at
 * the end, during library load.
 */
#include <core/CL2tpv2If.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::L2tpv2Interface_t;
using il_binding::Bind;

// Each Bind result carries its own member pointer, so the entries are kept in a tuple rather than
// an array. The tuple is a function-local static: it is built on the first call, which lets the
// load-time global use it whatever order other globals start in.
const auto& Bindings() {
    using C = CL2tpv2If;
    // Only UdpSrcPort passes a value of its own, 1701, the registered UDP port of L2TP.
    static const std::tuple bindings{
        Bind(&L2tpv2Interface_t::RemoteIpv4Addr, C::PROP_REMOTE_IPV4_ADDR, "RemoteIpv4Addr"),
        Bind(&L2tpv2Interface_t::RemoteIpv4AddrStep, C::PROP_REMOTE_IPV4_ADDR_STEP, "RemoteIpv4AddrStep"),
        Bind(&L2tpv2Interface_t::RemoteIpv4AddrStepMask, C::PROP_REMOTE_IPV4_ADDR_STEP_MASK, "RemoteIpv4AddrStepMask"),
        Bind(&L2tpv2Interface_t::RemoteIpv4AddrRepeatCount, C::PROP_REMOTE_IPV4_ADDR_REPEAT_COUNT, "RemoteIpv4AddrRepeatCount"),
        Bind(&L2tpv2Interface_t::RemoteIpv4AddrList, C::PROP_REMOTE_IPV4_ADDR_LIST, "RemoteIpv4AddrList"),
        Bind(&L2tpv2Interface_t::LocalTunnelId, C::PROP_LOCAL_TUNNEL_ID, "LocalTunnelId"),
        Bind(&L2tpv2Interface_t::LocalTunnelIdStep, C::PROP_LOCAL_TUNNEL_ID_STEP, "LocalTunnelIdStep"),
        Bind(&L2tpv2Interface_t::LocalTunnelIdRepeatCount, C::PROP_LOCAL_TUNNEL_ID_REPEAT_COUNT, "LocalTunnelIdRepeatCount"),
        Bind(&L2tpv2Interface_t::LocalTunnelIdList, C::PROP_LOCAL_TUNNEL_ID_LIST, "LocalTunnelIdList"),
        Bind(&L2tpv2Interface_t::LocalSessionId, C::PROP_LOCAL_SESSION_ID, "LocalSessionId"),
        Bind(&L2tpv2Interface_t::LocalSessionIdStep, C::PROP_LOCAL_SESSION_ID_STEP, "LocalSessionIdStep"),
        Bind(&L2tpv2Interface_t::LocalSessionIdRepeatCount, C::PROP_LOCAL_SESSION_ID_REPEAT_COUNT, "LocalSessionIdRepeatCount"),
        Bind(&L2tpv2Interface_t::LocalSessionIdList, C::PROP_LOCAL_SESSION_ID_LIST, "LocalSessionIdList"),
        Bind(&L2tpv2Interface_t::RemoteTunnelIdList, C::PROP_REMOTE_TUNNEL_ID_LIST, "RemoteTunnelIdList"),
        Bind(&L2tpv2Interface_t::RemoteSessionIdList, C::PROP_REMOTE_SESSION_ID_LIST, "RemoteSessionIdList"),
        Bind(&L2tpv2Interface_t::UdpChecksumEnabled, C::PROP_UDP_CHECKSUM_ENABLED, "UdpChecksumEnabled"),
        Bind(&L2tpv2Interface_t::UdpSrcPort, C::PROP_UDP_SRC_PORT, "UdpSrcPort", 1701),
        Bind(&L2tpv2Interface_t::UdpSrcPortStep, C::PROP_UDP_SRC_PORT_STEP, "UdpSrcPortStep"),
        Bind(&L2tpv2Interface_t::UdpSrcPortRepeatCount, C::PROP_UDP_SRC_PORT_REPEAT_COUNT, "UdpSrcPortRepeatCount"),
        Bind(&L2tpv2Interface_t::UdpSrcPortList, C::PROP_UDP_SRC_PORT_LIST, "UdpSrcPortList"),
        Bind(&L2tpv2Interface_t::UdpDstPortList, C::PROP_UDP_DST_PORT_LIST, "UdpDstPortList"),
        Bind(&L2tpv2Interface_t::UseSeq, C::PROP_USE_SEQ, "UseSeq"),
        Bind(&L2tpv2Interface_t::UseLength, C::PROP_USE_LENGTH, "UseLength"),
        Bind(&L2tpv2Interface_t::UseOffset, C::PROP_USE_OFFSET, "UseOffset"),
        Bind(&L2tpv2Interface_t::UsePriority, C::PROP_USE_PRIORITY, "UsePriority"),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CL2tpv2If::Create() { return new CL2tpv2If; }

// Asking CEmulatedIf for its metaclass inside the initializer makes the parent exist before this
// class, so load order between the two does not matter.
const framework::CMetaClass& CL2tpv2If::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "L2tpv2If", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

// Reports the class of the actual object, even when called through a base reference.
const framework::CMetaClass& CL2tpv2If::GetMetaClass() const { return GetMetaClassStatic(); }

// Adds to the stack without clearing it; the caller decides when to start from an empty one.
void CL2tpv2If::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    il_binding::AppendLayer(stack, stack.L2tpv2InterfaceList, IFSETUP_1_bll::IFTYPE_L2TPV2,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCL2tpv2If = CL2tpv2If::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
