/*
 * Describes the IPv6 layer of an interface stack, working as the IPv4 layer does: one Bindings
 * table defines the properties of the host class and also tells AppendToILStack which member of
 * Ipv6Interface_t each value goes to. It has HopLimit, TrafficClass and FlowLabel in place of Ttl
 * and Tos.
 */
#include <core/CIpv6If.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::Ipv6Interface_t;
using il_binding::Bind;
using il_binding::HostOnly;

// Kept in a function and not at namespace scope, so that the table exists by the time the
// registration at load needs it.
const auto& Bindings() {
    using C = CIpv6If;
    // Unlike IPv4, AddrStep and AddrStepMask are given no default of their own here. Prefix length
    // starts at 64 and HopLimit at 255, the largest value its 8-bit field holds. The HostOnly
    // entries have no counterpart in the structure and are not sent. HopLimit stands before the
    // gateway fields here but after them on the wire, which is harmless because entries go by
    // member pointer.
    static const std::tuple bindings{
        Bind(&Ipv6Interface_t::Address, C::PROP_ADDRESS, "Address"),
        Bind(&Ipv6Interface_t::AddrStep, C::PROP_ADDR_STEP, "AddrStep"),
        Bind(&Ipv6Interface_t::AddrStepMask, C::PROP_ADDR_STEP_MASK, "AddrStepMask"),
        Bind(&Ipv6Interface_t::SkipReserved, C::PROP_SKIP_RESERVED, "SkipReserved"),
        Bind(&Ipv6Interface_t::AddrList, C::PROP_ADDR_LIST, "AddrList"),
        Bind(&Ipv6Interface_t::AddrRepeatCount, C::PROP_ADDR_REPEAT_COUNT, "AddrRepeatCount"),
        Bind(&Ipv6Interface_t::PrefixLength, C::PROP_PREFIX_LENGTH, "PrefixLength", 64),
        Bind(&Ipv6Interface_t::EnableGatewayLearning, C::PROP_ENABLE_GATEWAY_LEARNING, "EnableGatewayLearning"),
        HostOnly<Ipv6Interface_t>(C::PROP_RESOLVE_GATEWAY_MAC, "ResolveGatewayMac", true),
        HostOnly<Ipv6Interface_t>(C::PROP_GATEWAY_MAC_RESOLVE_STATE, "GatewayMacResolveState", std::uint8_t{C::GATEWAY_MAC_RESOLVE_NEEDED}),
        HostOnly<Ipv6Interface_t>(C::PROP_ADDR_RESOLVE_STATE, "AddrResolveState", std::uint8_t{0}),
        HostOnly<Ipv6Interface_t>(C::PROP_GATEWAY_LEARNING_STATE, "GatewayLearningState", std::uint8_t{0}),
        Bind(&Ipv6Interface_t::HopLimit, C::PROP_HOP_LIMIT, "HopLimit", 255),
        Bind(&Ipv6Interface_t::Gateway, C::PROP_GATEWAY, "Gateway"),
        Bind(&Ipv6Interface_t::GatewayStep, C::PROP_GATEWAY_STEP, "GatewayStep"),
        Bind(&Ipv6Interface_t::GatewayRepeatCount, C::PROP_GATEWAY_REPEAT_COUNT, "GatewayRepeatCount"),
        Bind(&Ipv6Interface_t::GatewayList, C::PROP_GATEWAY_LIST, "GatewayList"),
        Bind(&Ipv6Interface_t::GatewayRecycleCount, C::PROP_GATEWAY_RECYCLE_COUNT, "GatewayRecycleCount"),
        Bind(&Ipv6Interface_t::GatewayMac, C::PROP_GATEWAY_MAC, "GatewayMac"),
        Bind(&Ipv6Interface_t::TrafficClass, C::PROP_TRAFFIC_CLASS, "TrafficClass"),
        Bind(&Ipv6Interface_t::FlowLabel, C::PROP_FLOW_LABEL, "FlowLabel"),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CIpv6If::Create() { return new CIpv6If; }

const framework::CMetaClass& CIpv6If::GetMetaClassStatic() {
    // CEmulatedIf's metaclass is fetched as an argument, so the base class is made before this
    // one.
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "Ipv6If", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CIpv6If::GetMetaClass() const { return GetMetaClassStatic(); }

void CIpv6If::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    // IFTYPE_IPV6 is 0, also the initial type of a descriptor, so a descriptor whose type was not
    // set would read as this layer.
    il_binding::AppendLayer(stack, stack.Ipv6InterfaceList, IFSETUP_1_bll::IFTYPE_IPV6,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCIpv6If = CIpv6If::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
