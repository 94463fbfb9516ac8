// Each IL struct type's member table in wire order: the names its writers give the members and the
// data members whose values go out. The value-tree writer and the wire encoder (InterfaceStackWriter.cpp)
// walk the same tables, so the two write a stack alike.
#pragma once

#include <core/IfSetupTypes.h>

#include <tuple>
#include <type_traits>

namespace il_layout {

using namespace IFSETUP_1_bll;

// One member of a struct on the wire: its name and the data member whose value goes out.
template <typename Target>
struct Field {
    // Only the pointer is kept, and NamesOf puts the same pointer into a table that lasts for the
    // whole program, so the text must last as long. The tables below give string literals.
    const char* name;
    // Applied as value.*field.target. Its type carries the member's type, so the code that walks a
    // table chooses at compile time how to treat the value: as an address, a list, a nested struct
    // or a number.
    Target target;
};
template <typename Target>
Field(const char*, Target) -> Field<Target>;

// Each struct type's member table in wire order.
template <typename T>
struct Layout;

// An address as the struct AddAddress writes.
template <typename T>
concept Address = std::is_same_v<T, MacAddress_t> || std::is_same_v<T, Ipv4Address_t> || std::is_same_v<T, Ipv6Address_t>;

// It has no members, yet the table must exist: having Layout<T>::members is what makes a type
// count as a struct. It is written as a struct of 0 members and packs to 0 bytes.
template <>
struct Layout<NetworkEndpoint_t> {
    static constexpr std::tuple<> members{};
};

template <>
struct Layout<EmulatedIf_t> {
    using T = EmulatedIf_t;
    // The empty NetworkEndpoint keeps its entry because it holds a place: without it IsRange would
    // move from member 1 to member 0.
    static constexpr auto members =
        std::make_tuple(Field{"NetworkEndpoint", &T::NetworkEndpoint}, Field{"IsRange", &T::IsRange},
                        Field{"IsDirectlyConnected", &T::IsDirectlyConnected});
};

// The head that each layer type's table below starts with. Walking it goes two structs deeper,
// through EmulatedIf to NetworkEndpoint, before IfCountPerLowerIf is reached.
template <>
struct Layout<NetworkInterface_t> {
    using T = NetworkInterface_t;
    static constexpr auto members =
        std::make_tuple(Field{"EmulatedIf", &T::EmulatedIf}, Field{"IfCountPerLowerIf", &T::IfCountPerLowerIf},
                        Field{"IfRecycleCount", &T::IfRecycleCount}, Field{"TotalCount", &T::TotalCount},
                        Field{"BllHandle", &T::BllHandle}, Field{"AffiliatedInterface", &T::AffiliatedInterface});
};

// The members an IPv6 and an IPv4 interface start with.
template <typename T>
constexpr auto IpStart() {
    // Twelve entries, made anew for each type because a pointer to a member of Ipv6Interface_t
    // cannot be applied to an Ipv4Interface_t. A change of order here moves the members of both.
    // The start ends at GatewayRepeatCount because the two orders part after it.
    return std::make_tuple(Field{"NetworkInterface", &T::NetworkInterface}, Field{"Address", &T::Address},
                           Field{"AddrStep", &T::AddrStep}, Field{"AddrStepMask", &T::AddrStepMask},
                           Field{"SkipReserved", &T::SkipReserved}, Field{"AddrList", &T::AddrList},
                           Field{"AddrRepeatCount", &T::AddrRepeatCount}, Field{"PrefixLength", &T::PrefixLength},
                           Field{"EnableGatewayLearning", &T::EnableGatewayLearning}, Field{"Gateway", &T::Gateway},
                           Field{"GatewayStep", &T::GatewayStep}, Field{"GatewayRepeatCount", &T::GatewayRepeatCount});
}

template <>
struct Layout<Ipv6Interface_t> {
    using T = Ipv6Interface_t;
    // GatewayList comes before GatewayRecycleCount here and after it in the IPv4 table, so neither
    // can move into IpStart. The 12 shared and 6 own entries make 18 members.
    static constexpr auto members = std::tuple_cat(
        IpStart<T>(),
        std::make_tuple(Field{"GatewayList", &T::GatewayList}, Field{"GatewayRecycleCount", &T::GatewayRecycleCount},
                        Field{"GatewayMac", &T::GatewayMac}, Field{"HopLimit", &T::HopLimit},
                        Field{"TrafficClass", &T::TrafficClass}, Field{"FlowLabel", &T::FlowLabel}));
};

template <>
struct Layout<Ipv4Interface_t> {
    using T = Ipv4Interface_t;
    // The 12 shared and 5 own entries make 17 members: Ttl and Tos stand where IPv6 has HopLimit
    // and TrafficClass, and nothing answers to FlowLabel.
    static constexpr auto members = std::tuple_cat(
        IpStart<T>(),
        std::make_tuple(Field{"GatewayRecycleCount", &T::GatewayRecycleCount}, Field{"GatewayList", &T::GatewayList},
                        Field{"GatewayMac", &T::GatewayMac}, Field{"Ttl", &T::Ttl}, Field{"Tos", &T::Tos}));
};

template <>
struct Layout<EthIIInterface_t> {
    using T = EthIIInterface_t;
    // SrcMacList stands between the step and its mask, unlike the IP tables, where the mask
    // follows the step directly. The order cannot be inferred from another table.
    static constexpr auto members =
        std::make_tuple(Field{"NetworkInterface", &T::NetworkInterface}, Field{"SourceMac", &T::SourceMac},
                        Field{"SrcMacStep", &T::SrcMacStep}, Field{"SrcMacList", &T::SrcMacList},
                        Field{"SrcMacStepMask", &T::SrcMacStepMask}, Field{"SrcMacRepeatCount", &T::SrcMacRepeatCount});
};

template <>
struct Layout<VlanInterface_t> {
    using T = VlanInterface_t;
    // IdList is written whether or not it has elements: an empty one packs to a single count byte
    // of 0 and still holds its place before IdRepeatCount.
    static constexpr auto members = std::make_tuple(
        Field{"NetworkInterface", &T::NetworkInterface}, Field{"VlanId", &T::VlanId}, Field{"IdStep", &T::IdStep},
        Field{"IdList", &T::IdList}, Field{"IdRepeatCount", &T::IdRepeatCount}, Field{"Priority", &T::Priority},
        Field{"Cfi", &T::Cfi}, Field{"Tpid", &T::Tpid});
};

template <>
struct Layout<MplsInterface_t> {
    using T = MplsInterface_t;
    // The name is TTL here but Ttl in the IPv4 table. The writers are given the names exactly as
    // spelt, so the two must not be evened out.
    static constexpr auto members = std::make_tuple(
        Field{"NetworkInterface", &T::NetworkInterface}, Field{"Label", &T::Label},
        Field{"LabelResolveState", &T::LabelResolveState}, Field{"LabelStep", &T::LabelStep},
        Field{"LabelList", &T::LabelList}, Field{"LabelRepeatCount", &T::LabelRepeatCount},
        Field{"ExperimentalBits", &T::ExperimentalBits}, Field{"TTL", &T::TTL}, Field{"StackBit", &T::StackBit},
        Field{"DstMac", &T::DstMac}, Field{"BindCount", &T::BindCount});
};

template <>
struct Layout<PppInterface_t> {
    static constexpr auto members = std::make_tuple(Field{"NetworkInterface", &PppInterface_t::NetworkInterface},
                                                    Field{"ProtocolId", &PppInterface_t::ProtocolId});
};

template <>
struct Layout<HdlcInterface_t> {
    static constexpr auto members = std::make_tuple(Field{"NetworkInterface", &HdlcInterface_t::NetworkInterface},
                                                    Field{"ProtocolType", &HdlcInterface_t::ProtocolType});
};

template <>
struct Layout<PppoeInterface_t> {
    using T = PppoeInterface_t;
    // The session id's list comes before its repeat count, while the L2TPv2 table puts repeat
    // counts before lists. The compiler accepts either order, so a swap would show only in the
    // output.
    static constexpr auto members =
        std::make_tuple(Field{"NetworkInterface", &T::NetworkInterface}, Field{"SessionId", &T::SessionId},
                        Field{"SessionIdStep", &T::SessionIdStep}, Field{"SessionIdList", &T::SessionIdList},
                        Field{"SessionIdRepeatCount", &T::SessionIdRepeatCount}, Field{"PeerMacAddr", &T::PeerMacAddr},
                        Field{"PeerMacAddrList", &T::PeerMacAddrList});
};

template <>
struct Layout<GreInterface_t> {
    using T = GreInterface_t;
    // No entry depends on another's value: both tunnel end points go out for each layer, and a
    // flow key is written even when its enabling flag is false.
    static constexpr auto members = std::make_tuple(
        Field{"NetworkInterface", &T::NetworkInterface}, Field{"ChecksumEnabled", &T::ChecksumEnabled},
        Field{"InFlowKeyFieldEnabled", &T::InFlowKeyFieldEnabled}, Field{"RxFlowKeyField", &T::RxFlowKeyField},
        Field{"OutFlowKeyFieldEnabled", &T::OutFlowKeyFieldEnabled}, Field{"TxFlowKeyField", &T::TxFlowKeyField},
        Field{"SeqNumEnabled", &T::SeqNumEnabled}, Field{"RemoteTunnelEndPointV4", &T::RemoteTunnelEndPointV4},
        Field{"RemoteTunnelEndPointV6", &T::RemoteTunnelEndPointV6});
};

template <>
struct Layout<WimaxInterface_t> {
    using T = WimaxInterface_t;
    static constexpr auto members =
        std::make_tuple(Field{"NetworkInterface", &T::NetworkInterface}, Field{"SsMac", &T::SsMac},
                        Field{"SsMacStep", &T::SsMacStep}, Field{"SsMacList", &T::SsMacList},
                        Field{"SsMacStepMask", &T::SsMacStepMask}, Field{"SsMacRepeatCount", &T::SsMacRepeatCount},
                        Field{"TransceiverMac", &T::TransceiverMac}, Field{"SecondMgmtCid", &T::SecondMgmtCid});
};

template <>
struct Layout<L2tpv2Interface_t> {
    using T = L2tpv2Interface_t;
    // The longest table, with 26 members. Each stepped group runs value, step, repeat count, list,
    // with a mask after the step for the address alone; the remote ids and the destination port
    // have just a list.
    static constexpr auto members = std::make_tuple(
        Field{"NetworkInterface", &T::NetworkInterface}, Field{"RemoteIpv4Addr", &T::RemoteIpv4Addr},
        Field{"RemoteIpv4AddrStep", &T::RemoteIpv4AddrStep},
        Field{"RemoteIpv4AddrStepMask", &T::RemoteIpv4AddrStepMask},
        Field{"RemoteIpv4AddrRepeatCount", &T::RemoteIpv4AddrRepeatCount},
        Field{"RemoteIpv4AddrList", &T::RemoteIpv4AddrList}, Field{"LocalTunnelId", &T::LocalTunnelId},
        Field{"LocalTunnelIdStep", &T::LocalTunnelIdStep},
        Field{"LocalTunnelIdRepeatCount", &T::LocalTunnelIdRepeatCount},
        Field{"LocalTunnelIdList", &T::LocalTunnelIdList}, Field{"LocalSessionId", &T::LocalSessionId},
        Field{"LocalSessionIdStep", &T::LocalSessionIdStep},
        Field{"LocalSessionIdRepeatCount", &T::LocalSessionIdRepeatCount},
        Field{"LocalSessionIdList", &T::LocalSessionIdList}, Field{"RemoteTunnelIdList", &T::RemoteTunnelIdList},
        Field{"RemoteSessionIdList", &T::RemoteSessionIdList}, Field{"UdpChecksumEnabled", &T::UdpChecksumEnabled},
        Field{"UdpSrcPort", &T::UdpSrcPort}, Field{"UdpSrcPortStep", &T::UdpSrcPortStep},
        Field{"UdpSrcPortRepeatCount", &T::UdpSrcPortRepeatCount}, Field{"UdpSrcPortList", &T::UdpSrcPortList},
        Field{"UdpDstPortList", &T::UdpDstPortList}, Field{"UseSeq", &T::UseSeq}, Field{"UseLength", &T::UseLength},
        Field{"UseOffset", &T::UseOffset}, Field{"UsePriority", &T::UsePriority});
};

template <>
struct Layout<ItagInterface_t> {
    using T = ItagInterface_t;
    // The reserved bits go out with whatever values the struct holds. Leaving them out would move
    // BackboneDstMac from member 10 to member 8.
    static constexpr auto members = std::make_tuple(
        Field{"NetworkInterface", &T::NetworkInterface}, Field{"Isid", &T::Isid}, Field{"IsidStep", &T::IsidStep},
        Field{"IsidList", &T::IsidList}, Field{"IsidRepeatCount", &T::IsidRepeatCount}, Field{"Priority", &T::Priority},
        Field{"DropEligible", &T::DropEligible}, Field{"NoCustomerAddresses", &T::NoCustomerAddresses},
        Field{"ReservedBits1", &T::ReservedBits1}, Field{"ReservedBits2", &T::ReservedBits2},
        Field{"BackboneDstMac", &T::BackboneDstMac});
};

template <>
struct Layout<IfDescriptor_t> {
    // One entry serves two forms: the writers send ifType as its name from g_ifTypeNames, while
    // CompactStackList packs the number under the enum.
    static constexpr auto members =
        std::make_tuple(Field{"ifType", &IfDescriptor_t::ifType}, Field{"indexInList", &IfDescriptor_t::indexInList});
};

template <>
struct Layout<NetworkInterfaceStack_t> {
    using T = NetworkInterfaceStack_t;
    // Each of the thirteen lists goes out even when empty. A stack with no descriptors or layers
    // therefore packs to 13 bytes, one zero count for each, though Room allows 10 bytes a count
    // with a 64-bit std::size_t, 130 in all. A list missing here would be neither written nor
    // packed, with no compile error.
    static constexpr auto members = std::make_tuple(
        Field{"ifDescriptors", &T::ifDescriptors}, Field{"Ipv6InterfaceList", &T::Ipv6InterfaceList},
        Field{"Ipv4InterfaceList", &T::Ipv4InterfaceList}, Field{"EthIIInterfaceList", &T::EthIIInterfaceList},
        Field{"VlanInterfaceList", &T::VlanInterfaceList}, Field{"MplsInterfaceList", &T::MplsInterfaceList},
        Field{"PppInterfaceList", &T::PppInterfaceList}, Field{"PppoeInterfaceList", &T::PppoeInterfaceList},
        Field{"GreInterfaceList", &T::GreInterfaceList}, Field{"HdlcInterfaceList", &T::HdlcInterfaceList},
        Field{"WimaxInterfaceList", &T::WimaxInterfaceList}, Field{"L2tpv2InterfaceList", &T::L2tpv2InterfaceList},
        Field{"ItagInterfaceList", &T::ItagInterfaceList});
};

}  // namespace il_layout
