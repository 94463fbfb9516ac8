/*
 * Describes the Ethernet II layer of an interface stack. One table, Bindings, pairs each property
 * with its member of EthIIInterface_t; the host class is built from it and AppendToILStack fills
 * the IL structure through it, so the two cannot list different fields.
 */
#include <core/CEthIIIf.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::EthIIInterface_t;
using il_binding::Bind;

const auto& Bindings() {
    using C = CEthIIIf;
    // Members are named by pointer, so the order here need not be that of the structure:
    // SrcMacStep comes first, though SourceMac precedes it on the wire.
    static const std::tuple bindings{
        Bind(&EthIIInterface_t::SrcMacStep, C::PROP_SRC_MAC_STEP, "SrcMacStep"),
        Bind(&EthIIInterface_t::SourceMac, C::PROP_SOURCE_MAC, "SourceMac"),
        Bind(&EthIIInterface_t::SrcMacList, C::PROP_SRC_MAC_LIST, "SrcMacList"),
        Bind(&EthIIInterface_t::SrcMacStepMask, C::PROP_SRC_MAC_STEP_MASK, "SrcMacStepMask"),
        Bind(&EthIIInterface_t::SrcMacRepeatCount, C::PROP_SRC_MAC_REPEAT_COUNT, "SrcMacRepeatCount"),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CEthIIIf::Create() { return new CEthIIIf; }

const framework::CMetaClass& CEthIIIf::GetMetaClassStatic() {
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "EthIIIf", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CEthIIIf::GetMetaClass() const { return GetMetaClassStatic(); }

void CEthIIIf::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    // The list and the type must agree, because a descriptor's index is looked up in the list its
    // type names.
    il_binding::AppendLayer(stack, stack.EthIIInterfaceList, IFSETUP_1_bll::IFTYPE_ETHII,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCEthIIIf = CEthIIIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
