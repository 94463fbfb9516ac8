/*
 * Describes the IPv4 layer of an interface stack: its addresses, its gateway and the header values
 * sent with it. The Bindings table lists every property of the layer once. GetMetaClassStatic
 * builds the host class from it, and AppendToILStack uses the same table to write the object's
 * values into an Ipv4Interface_t of the stack.
 */
#include <core/CIpv4If.h>

#include "IlStructBinding.h"

namespace zel::core {

namespace {

using IFSETUP_1_bll::Ipv4Interface_t;
using il_binding::Bind;
using il_binding::HostOnly;

// A new wire field needs a member in Ipv4Interface_t, a property id in the class and an entry
// here; without the entry the member would keep its initial value.
const auto& Bindings() {
    using C = CIpv4If;
    // HostOnly entries name no structure member, so ResolveGatewayMac and the three resolve and
    // learning states stay on the host. Where a last argument is given it is the default: step 1,
    // a mask of all ones, prefix length 24 and Ttl 64, while the structure itself starts those
    // fields at zero.
    static const std::tuple bindings{
        Bind(&Ipv4Interface_t::Address, C::PROP_ADDRESS, "Address"),
        Bind(&Ipv4Interface_t::AddrStep, C::PROP_ADDR_STEP, "AddrStep", common::CIpAddress(1)),
        Bind(&Ipv4Interface_t::AddrStepMask, C::PROP_ADDR_STEP_MASK, "AddrStepMask", common::CIpAddress(0xFFFFFFFF)),
        Bind(&Ipv4Interface_t::SkipReserved, C::PROP_SKIP_RESERVED, "SkipReserved"),
        Bind(&Ipv4Interface_t::AddrList, C::PROP_ADDR_LIST, "AddrList"),
        Bind(&Ipv4Interface_t::AddrRepeatCount, C::PROP_ADDR_REPEAT_COUNT, "AddrRepeatCount"),
        Bind(&Ipv4Interface_t::PrefixLength, C::PROP_PREFIX_LENGTH, "PrefixLength", 24),
        Bind(&Ipv4Interface_t::EnableGatewayLearning, C::PROP_ENABLE_GATEWAY_LEARNING, "EnableGatewayLearning"),
        HostOnly<Ipv4Interface_t>(C::PROP_RESOLVE_GATEWAY_MAC, "ResolveGatewayMac", true),
        HostOnly<Ipv4Interface_t>(C::PROP_GATEWAY_MAC_RESOLVE_STATE, "GatewayMacResolveState",
                                  std::uint8_t{C::GATEWAY_MAC_RESOLVE_NEEDED}),
        HostOnly<Ipv4Interface_t>(C::PROP_ADDR_RESOLVE_STATE, "AddrResolveState", std::uint8_t{0}),
        HostOnly<Ipv4Interface_t>(C::PROP_GATEWAY_LEARNING_STATE, "GatewayLearningState", std::uint8_t{0}),
        Bind(&Ipv4Interface_t::Gateway, C::PROP_GATEWAY, "Gateway"),
        Bind(&Ipv4Interface_t::GatewayStep, C::PROP_GATEWAY_STEP, "GatewayStep"),
        Bind(&Ipv4Interface_t::GatewayRepeatCount, C::PROP_GATEWAY_REPEAT_COUNT, "GatewayRepeatCount"),
        Bind(&Ipv4Interface_t::GatewayRecycleCount, C::PROP_GATEWAY_RECYCLE_COUNT, "GatewayRecycleCount"),
        Bind(&Ipv4Interface_t::GatewayList, C::PROP_GATEWAY_LIST, "GatewayList"),
        Bind(&Ipv4Interface_t::GatewayMac, C::PROP_GATEWAY_MAC, "GatewayMac"),
        Bind(&Ipv4Interface_t::Ttl, C::PROP_TTL, "Ttl", 64),
        Bind(&Ipv4Interface_t::Tos, C::PROP_TOS, "Tos"),
    };
    return bindings;
}

}  // namespace

framework::CScriptable* CIpv4If::Create() { return new CIpv4If; }

const framework::CMetaClass& CIpv4If::GetMetaClassStatic() {
    // Made once, on the first call; Bindings is also a local static, so it is ready whichever
    // static initialiser asks first.
    static const framework::HostClass hostClass =
        il_binding::MakeHostClass(CLASS_ID, "Ipv4If", CEmulatedIf::GetMetaClassStatic(), &Create, Bindings());
    return hostClass.MetaClass();
}

const framework::CMetaClass& CIpv4If::GetMetaClass() const { return GetMetaClassStatic(); }

void CIpv4If::AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const {
    // GetILHead supplies the part common to all layers and the table the IPv4 fields. The type
    // must match the list, as the descriptor finds the structure by both.
    il_binding::AppendLayer(stack, stack.Ipv4InterfaceList, IFSETUP_1_bll::IFTYPE_IPV4,
                            *this, GetILHead(), Bindings());
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCIpv4If = CIpv4If::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
