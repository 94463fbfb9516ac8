/*
 * Describes the HDLC layer of an interface stack, which adds a single property, ProtocolType, to
 * what all layers share. The same Bindings table defines the host class and fills HdlcInterface_t.
 */
#include <core/CHdlcIf.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::HdlcInterface_t;
using il_binding::Bind;

const auto& Bindings() {
    using C = CHdlcIf;
    // The last argument is the property's default; the structure's own initial value is 0.
    static const std::tuple bindings{
        Bind(&HdlcInterface_t::ProtocolType, C::PROP_PROTOCOL_TYPE, "ProtocolType", 0x0800),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CHdlcIf::Create() { return new CHdlcIf; }

const framework::CMetaClass& CHdlcIf::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "HdlcIf", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CHdlcIf::GetMetaClass() const { return GetMetaClassStatic(); }

void CHdlcIf::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    // The descriptor's index counts within HdlcInterfaceList, so the type given here must be the
    // one that names that list.
    il_binding::AppendLayer(stack, stack.HdlcInterfaceList, IFSETUP_1_bll::IFTYPE_HDLC,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCHdlcIf = CHdlcIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
