/*
 * Describes the GRE layer of an interface stack: checksum, flow keys, sequence numbering and the
 * remote tunnel end points. The Bindings table joins each property to a member of GreInterface_t,
 * and serves both the making of the host class and the filling of the IL structure in
 * AppendToILStack.
 */
#include <core/CGreIf.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::GreInterface_t;
using il_binding::Bind;

const auto& Bindings() {
    using C = CGreIf;
    // Each flow key is a flag and a value bound separately: InFlowKeyFieldEnabled goes with
    // RxFlowKeyField, OutFlowKeyFieldEnabled with TxFlowKeyField. Both remote end points are bound
    // too, and nothing in this table chooses between IPv4 and IPv6.
    static const std::tuple bindings{
        Bind(&GreInterface_t::ChecksumEnabled, C::PROP_CHECKSUM_ENABLED, "ChecksumEnabled"),
        Bind(&GreInterface_t::InFlowKeyFieldEnabled, C::PROP_IN_FLOW_KEY_FIELD_ENABLED, "InFlowKeyFieldEnabled"),
        Bind(&GreInterface_t::RxFlowKeyField, C::PROP_RX_FLOW_KEY_FIELD, "RxFlowKeyField"),
        Bind(&GreInterface_t::OutFlowKeyFieldEnabled, C::PROP_OUT_FLOW_KEY_FIELD_ENABLED, "OutFlowKeyFieldEnabled"),
        Bind(&GreInterface_t::TxFlowKeyField, C::PROP_TX_FLOW_KEY_FIELD, "TxFlowKeyField"),
        Bind(&GreInterface_t::SeqNumEnabled, C::PROP_SEQ_NUM_ENABLED, "SeqNumEnabled"),
        Bind(&GreInterface_t::RemoteTunnelEndPointV4, C::PROP_REMOTE_TUNNEL_END_POINT_V4, "RemoteTunnelEndPointV4"),
        Bind(&GreInterface_t::RemoteTunnelEndPointV6, C::PROP_REMOTE_TUNNEL_END_POINT_V6, "RemoteTunnelEndPointV6"),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CGreIf::Create() { return new CGreIf; }

const framework::CMetaClass& CGreIf::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "GreIf", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CGreIf::GetMetaClass() const { return GetMetaClassStatic(); }

void CGreIf::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    // IFTYPE_GRE must go with GreInterfaceList, since the type decides which list a descriptor's
    // index refers to.
    il_binding::AppendLayer(stack, stack.GreInterfaceList, IFSETUP_1_bll::IFTYPE_GRE,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCGreIf = CGreIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
