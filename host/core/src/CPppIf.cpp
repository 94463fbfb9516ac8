/*
 * Makes the PPP layer scriptable and writes it into an interface stack struct, with one binding
 * table behind both the metaclass and AppendToILStack.
 */
#include <core/CPppIf.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::PppInterface_t;
using il_binding::Bind;

const auto& Bindings() {
    using C = CPppIf;
    // The value 0x0021 is the PPP protocol number for IPv4; IPv6 would be 0x0057. Even with one
    // entry this stays a tuple, the same shape the other layers hand to il_binding.
    static const std::tuple bindings{
        Bind(&PppInterface_t::ProtocolId, C::PROP_PROTOCOL_ID, "ProtocolId", 0x0021),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CPppIf::Create() { return new CPppIf; }

const framework::CMetaClass& CPppIf::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "PppIf", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CPppIf::GetMetaClass() const { return GetMetaClassStatic(); }

// Const, because writing the layer out changes only the stack passed in.
void CPppIf::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    il_binding::AppendLayer(stack, stack.PppInterfaceList, IFSETUP_1_bll::IFTYPE_PPP,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCPppIf = CPppIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
