/*
 * Exposes the fields of a WiMAX layer as scriptable properties and writes them into an interface
 * stack. Metaclass and stack entry are both made from the same binding table, so a binding added
 * there takes effect in the property list and in the copying alike.
 */
#include <core/CWimaxIf.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::WimaxInterface_t;
using il_binding::Bind;

const auto& Bindings() {
    using C = CWimaxIf;
    // Lives inside the function so that it exists before the metaclass built from it, also while
    // the library loads. No entry names a default, so the single properties start from
    // value-initialised ones.
    static const std::tuple bindings{
        Bind(&WimaxInterface_t::SsMac, C::PROP_SS_MAC, "SsMac"),
        Bind(&WimaxInterface_t::SsMacStep, C::PROP_SS_MAC_STEP, "SsMacStep"),
        Bind(&WimaxInterface_t::SsMacList, C::PROP_SS_MAC_LIST, "SsMacList"),
        Bind(&WimaxInterface_t::SsMacStepMask, C::PROP_SS_MAC_STEP_MASK, "SsMacStepMask"),
        Bind(&WimaxInterface_t::SsMacRepeatCount, C::PROP_SS_MAC_REPEAT_COUNT, "SsMacRepeatCount"),
        Bind(&WimaxInterface_t::TransceiverMac, C::PROP_TRANSCEIVER_MAC, "TransceiverMac"),
        Bind(&WimaxInterface_t::SecondMgmtCid, C::PROP_SECOND_MGMT_CID, "SecondMgmtCid"),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CWimaxIf::Create() { return new CWimaxIf; }

const framework::CMetaClass& CWimaxIf::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "WimaxIf", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CWimaxIf::GetMetaClass() const { return GetMetaClassStatic(); }

void CWimaxIf::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    // The common head comes from GetILHead, not from the table, which covers only the fields bound
    // above.
    il_binding::AppendLayer(stack, stack.WimaxInterfaceList, IFSETUP_1_bll::IFTYPE_WIMAX,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCWimaxIf = CWimaxIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
