/*
 * Makes the MPLS layer scriptable and writes it into an interface stack struct. The binding table
 * feeds both the metaclass and AppendToILStack, so a property and its struct field are declared
 * together in one place.
 */
#include <core/CMplsIf.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::MplsInterface_t;
using il_binding::Bind;

const auto& Bindings() {
    using C = CMplsIf;
    // TTL and StackBit are the entries that pass a value of their own, 64 and 1. In MPLS a stack
    // bit of 1 marks the bottom label, so where several labels are stacked, the ones above the
    // bottom need it set to 0.
    static const std::tuple bindings{
        Bind(&MplsInterface_t::Label, C::PROP_LABEL, "Label"),
        Bind(&MplsInterface_t::LabelResolveState, C::PROP_LABEL_RESOLVE_STATE, "LabelResolveState"),
        Bind(&MplsInterface_t::LabelStep, C::PROP_LABEL_STEP, "LabelStep"),
        Bind(&MplsInterface_t::LabelList, C::PROP_LABEL_LIST, "LabelList"),
        Bind(&MplsInterface_t::LabelRepeatCount, C::PROP_LABEL_REPEAT_COUNT, "LabelRepeatCount"),
        Bind(&MplsInterface_t::ExperimentalBits, C::PROP_EXPERIMENTAL_BITS, "ExperimentalBits"),
        Bind(&MplsInterface_t::TTL, C::PROP_TTL, "TTL", 64),
        Bind(&MplsInterface_t::StackBit, C::PROP_STACK_BIT, "StackBit", 1),
        Bind(&MplsInterface_t::DstMac, C::PROP_DST_MAC, "DstMac"),
        Bind(&MplsInterface_t::BindCount, C::PROP_BIND_COUNT, "BindCount"),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CMplsIf::Create() { return new CMplsIf; }

const framework::CMetaClass& CMplsIf::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "MplsIf", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CMplsIf::GetMetaClass() const { return GetMetaClassStatic(); }

// GetILHead supplies the counts, flags and handle common to network interfaces; the bindings
// supply the label fields.
void CMplsIf::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    il_binding::AppendLayer(stack, stack.MplsInterfaceList, IFSETUP_1_bll::IFTYPE_MPLS,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCMplsIf = CMplsIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
