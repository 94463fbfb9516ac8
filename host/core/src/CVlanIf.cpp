/*
 * Exposes the fields of a VLAN layer as scriptable properties and writes them into an interface
 * stack. A single binding table drives both: the metaclass takes its property list from it, and
 * AppendToILStack copies the property values by it.
 */
#include <core/CVlanIf.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::VlanInterface_t;
using il_binding::Bind;

const auto& Bindings() {
    using C = CVlanIf;
    // Built on the first call, so it is ready whichever static initialiser asks for the metaclass
    // first. Tpid is the one entry with an explicit default.
    static const std::tuple bindings{
        Bind(&VlanInterface_t::VlanId, C::PROP_VLAN_ID, "VlanId"),
        Bind(&VlanInterface_t::IdStep, C::PROP_ID_STEP, "IdStep"),
        Bind(&VlanInterface_t::IdList, C::PROP_ID_LIST, "IdList"),
        Bind(&VlanInterface_t::IdRepeatCount, C::PROP_ID_REPEAT_COUNT, "IdRepeatCount"),
        Bind(&VlanInterface_t::Priority, C::PROP_PRIORITY, "Priority"),
        Bind(&VlanInterface_t::Cfi, C::PROP_CFI, "Cfi"),
        Bind(&VlanInterface_t::Tpid, C::PROP_TPID, "Tpid", 0x8100),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CVlanIf::Create() { return new CVlanIf; }

const framework::CMetaClass& CVlanIf::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "VlanIf", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CVlanIf::GetMetaClass() const { return GetMetaClassStatic(); }

void CVlanIf::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    // The layer's descriptor records its index in VlanInterfaceList: the first VLAN layer of a
    // stack gets 0, the second 1.
    il_binding::AppendLayer(stack, stack.VlanInterfaceList, IFSETUP_1_bll::IFTYPE_VLAN,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCVlanIf = CVlanIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
