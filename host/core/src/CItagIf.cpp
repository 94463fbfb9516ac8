/*
 * Makes the ITAG layer scriptable and writes it into an interface stack struct. One binding table
 * serves both ends: the metaclass is built from it, and AppendToILStack hands the same table to
 * il_binding to append the layer. A global at the end of the code builds the metaclass while the
 * library loads.
 */
#include <core/CItagIf.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::ItagInterface_t;
using il_binding::Bind;

// The return type is deduced, so this function must stay defined above the methods that call it. A
// new ItagInterface_t field needs one Bind entry here, which then reaches both the metaclass and
// the struct.
const auto& Bindings() {
    using C = CItagIf;
    static const std::tuple bindings{
        Bind(&ItagInterface_t::Isid, C::PROP_ISID, "Isid"),
        Bind(&ItagInterface_t::IsidStep, C::PROP_ISID_STEP, "IsidStep"),
        Bind(&ItagInterface_t::IsidList, C::PROP_ISID_LIST, "IsidList"),
        Bind(&ItagInterface_t::IsidRepeatCount, C::PROP_ISID_REPEAT_COUNT, "IsidRepeatCount"),
        Bind(&ItagInterface_t::Priority, C::PROP_PRIORITY, "Priority"),
        Bind(&ItagInterface_t::DropEligible, C::PROP_DROP_ELIGIBLE, "DropEligible"),
        Bind(&ItagInterface_t::NoCustomerAddresses, C::PROP_NO_CUSTOMER_ADDRESSES, "NoCustomerAddresses"),
        Bind(&ItagInterface_t::ReservedBits1, C::PROP_RESERVED_BITS1, "ReservedBits1"),
        Bind(&ItagInterface_t::ReservedBits2, C::PROP_RESERVED_BITS2, "ReservedBits2"),
        Bind(&ItagInterface_t::BackboneDstMac, C::PROP_BACKBONE_DST_MAC, "BackboneDstMac"),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CItagIf::Create() { return new CItagIf; }

const framework::CMetaClass& CItagIf::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "ItagIf", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CItagIf::GetMetaClass() const { return GetMetaClassStatic(); }

void CItagIf::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    // The list and the IFTYPE value both name the layer type and have to be changed together.
    il_binding::AppendLayer(stack, stack.ItagInterfaceList, IFSETUP_1_bll::IFTYPE_ITAG,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCItagIf = CItagIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
