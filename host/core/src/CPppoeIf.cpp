/*
 * Makes the PPPoE layer scriptable and writes it into an interface stack struct. Its session and
 * peer MAC fields are bound once, and both the metaclass and AppendToILStack work from that table.
 */
#include <core/CPppoeIf.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::PppoeInterface_t;
using il_binding::Bind;

const auto& Bindings() {
    using C = CPppoeIf;
    // No entry passes a value of its own here. The member pointer, property id and name in an
    // entry must refer to the same field, since the id and name are not checked against the
    // member.
    static const std::tuple bindings{
        Bind(&PppoeInterface_t::SessionId, C::PROP_SESSION_ID, "SessionId"),
        Bind(&PppoeInterface_t::SessionIdStep, C::PROP_SESSION_ID_STEP, "SessionIdStep"),
        Bind(&PppoeInterface_t::SessionIdList, C::PROP_SESSION_ID_LIST, "SessionIdList"),
        Bind(&PppoeInterface_t::SessionIdRepeatCount, C::PROP_SESSION_ID_REPEAT_COUNT, "SessionIdRepeatCount"),
        Bind(&PppoeInterface_t::PeerMacAddr, C::PROP_PEER_MAC_ADDR, "PeerMacAddr"),
        Bind(&PppoeInterface_t::PeerMacAddrList, C::PROP_PEER_MAC_ADDR_LIST, "PeerMacAddrList"),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CPppoeIf::Create() { return new CPppoeIf; }

// The static holds the class for the rest of the run, so the returned reference stays valid after
// the call.
const framework::CMetaClass& CPppoeIf::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "PppoeIf", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CPppoeIf::GetMetaClass() const { return GetMetaClassStatic(); }

void CPppoeIf::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    il_binding::AppendLayer(stack, stack.PppoeInterfaceList, IFSETUP_1_bll::IFTYPE_PPPOE,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCPppoeIf = CPppoeIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
