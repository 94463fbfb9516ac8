// The IL's description of an emulated interface stack, as the host fills it for the plug-in
// (CNetworkInterface::GetNetworkInterfaceStackAsILStructs) and the plug-in writes it into
// ConfigInterfaces and UpdateInterfaces requests.
//
// Plain values shared by both sides: every field in the order (and with the width) it has on the wire,
// each named as its wire member; lists are vectors and copy, assign and destroy element by element.
// Addresses are raw bytes in wire order. Leaves out any behaviour: writing them is the plug-in's.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

namespace ifSetup_1_bll {

struct MacAddress_t {
    std::uint8_t address[6] = {};
};

struct Ipv4Address_t {
    std::uint8_t address[4] = {};
};

struct Ipv6Address_t {
    std::uint8_t address[16] = {};
};

}  // namespace ifSetup_1_bll

namespace IFSETUP_1_bll {

using ifSetup_1_bll::Ipv4Address_t;
using ifSetup_1_bll::Ipv6Address_t;
using ifSetup_1_bll::MacAddress_t;

struct NetworkEndpoint_t {};

struct EmulatedIf_t {
    NetworkEndpoint_t NetworkEndpoint;
    bool IsRange = false;
    bool IsDirectlyConnected = false;
};

// The head that every per-type interface starts with.
struct NetworkInterface_t {
    EmulatedIf_t EmulatedIf;
    std::uint32_t IfCountPerLowerIf = 0;
    std::uint32_t IfRecycleCount = 0;
    std::uint32_t TotalCount = 0;
    // The business-layer handle of the interface object.
    std::uint32_t BllHandle = 0;
    std::uint32_t AffiliatedInterface = 0;
};

struct Ipv6Interface_t {
    NetworkInterface_t NetworkInterface;
    Ipv6Address_t Address;
    Ipv6Address_t AddrStep;
    Ipv6Address_t AddrStepMask;
    bool SkipReserved = false;
    std::vector<Ipv6Address_t> AddrList;
    std::uint32_t AddrRepeatCount = 0;
    std::uint8_t PrefixLength = 0;
    bool EnableGatewayLearning = false;
    Ipv6Address_t Gateway;
    Ipv6Address_t GatewayStep;
    std::uint32_t GatewayRepeatCount = 0;
    std::vector<Ipv6Address_t> GatewayList;
    std::uint32_t GatewayRecycleCount = 0;
    MacAddress_t GatewayMac;
    std::uint8_t HopLimit = 0;
    std::uint8_t TrafficClass = 0;
    std::uint32_t FlowLabel = 0;
};

// The same as IPv6 up to GatewayRepeatCount; then the recycle count comes before the list.
struct Ipv4Interface_t {
    NetworkInterface_t NetworkInterface;
    Ipv4Address_t Address;
    Ipv4Address_t AddrStep;
    Ipv4Address_t AddrStepMask;
    bool SkipReserved = false;
    std::vector<Ipv4Address_t> AddrList;
    std::uint32_t AddrRepeatCount = 0;
    std::uint8_t PrefixLength = 0;
    bool EnableGatewayLearning = false;
    Ipv4Address_t Gateway;
    Ipv4Address_t GatewayStep;
    std::uint32_t GatewayRepeatCount = 0;
    std::uint32_t GatewayRecycleCount = 0;
    std::vector<Ipv4Address_t> GatewayList;
    MacAddress_t GatewayMac;
    std::uint8_t Ttl = 0;
    std::uint8_t Tos = 0;
};

struct EthIIInterface_t {
    NetworkInterface_t NetworkInterface;
    MacAddress_t SourceMac;
    MacAddress_t SrcMacStep;
    std::vector<MacAddress_t> SrcMacList;
    MacAddress_t SrcMacStepMask;
    std::uint32_t SrcMacRepeatCount = 0;
};

struct VlanInterface_t {
    NetworkInterface_t NetworkInterface;
    std::uint16_t VlanId = 0;
    std::int16_t IdStep = 0;
    std::vector<std::uint16_t> IdList;
    std::uint16_t IdRepeatCount = 0;
    std::uint8_t Priority = 0;
    std::uint8_t Cfi = 0;
    std::uint16_t Tpid = 0;
};

struct MplsInterface_t {
    NetworkInterface_t NetworkInterface;
    std::uint32_t Label = 0;
    std::uint8_t LabelResolveState = 0;
    std::int32_t LabelStep = 0;
    std::vector<std::uint32_t> LabelList;
    std::uint16_t LabelRepeatCount = 0;
    std::uint8_t ExperimentalBits = 0;
    std::uint8_t TTL = 0;
    std::uint8_t StackBit = 0;
    MacAddress_t DstMac;
    std::uint32_t BindCount = 0;
};

struct PppInterface_t {
    NetworkInterface_t NetworkInterface;
    std::uint16_t ProtocolId = 0;
};

struct HdlcInterface_t {
    NetworkInterface_t NetworkInterface;
    std::uint16_t ProtocolType = 0;
};

struct PppoeInterface_t {
    NetworkInterface_t NetworkInterface;
    std::uint16_t SessionId = 0;
    std::int16_t SessionIdStep = 0;
    std::vector<std::uint16_t> SessionIdList;
    std::uint16_t SessionIdRepeatCount = 0;
    MacAddress_t PeerMacAddr;
    std::vector<MacAddress_t> PeerMacAddrList;
};

struct GreInterface_t {
    NetworkInterface_t NetworkInterface;
    bool ChecksumEnabled = false;
    bool InFlowKeyFieldEnabled = false;
    std::uint32_t RxFlowKeyField = 0;
    bool OutFlowKeyFieldEnabled = false;
    std::uint32_t TxFlowKeyField = 0;
    bool SeqNumEnabled = false;
    Ipv4Address_t RemoteTunnelEndPointV4;
    Ipv6Address_t RemoteTunnelEndPointV6;
};

struct WimaxInterface_t {
    NetworkInterface_t NetworkInterface;
    MacAddress_t SsMac;
    MacAddress_t SsMacStep;
    std::vector<MacAddress_t> SsMacList;
    MacAddress_t SsMacStepMask;
    std::uint32_t SsMacRepeatCount = 0;
    MacAddress_t TransceiverMac;
    std::uint16_t SecondMgmtCid = 0;
};

struct L2tpv2Interface_t {
    NetworkInterface_t NetworkInterface;
    Ipv4Address_t RemoteIpv4Addr;
    Ipv4Address_t RemoteIpv4AddrStep;
    Ipv4Address_t RemoteIpv4AddrStepMask;
    std::uint32_t RemoteIpv4AddrRepeatCount = 0;
    std::vector<Ipv4Address_t> RemoteIpv4AddrList;
    std::uint16_t LocalTunnelId = 0;
    std::int16_t LocalTunnelIdStep = 0;
    std::uint32_t LocalTunnelIdRepeatCount = 0;
    std::vector<std::uint16_t> LocalTunnelIdList;
    std::uint16_t LocalSessionId = 0;
    std::int16_t LocalSessionIdStep = 0;
    std::uint32_t LocalSessionIdRepeatCount = 0;
    std::vector<std::uint16_t> LocalSessionIdList;
    std::vector<std::uint16_t> RemoteTunnelIdList;
    std::vector<std::uint16_t> RemoteSessionIdList;
    bool UdpChecksumEnabled = false;
    std::uint16_t UdpSrcPort = 0;
    std::int16_t UdpSrcPortStep = 0;
    std::uint32_t UdpSrcPortRepeatCount = 0;
    std::vector<std::uint16_t> UdpSrcPortList;
    std::vector<std::uint16_t> UdpDstPortList;
    bool UseSeq = false;
    bool UseLength = false;
    bool UseOffset = false;
    bool UsePriority = false;
};

struct ItagInterface_t {
    NetworkInterface_t NetworkInterface;
    std::uint32_t Isid = 0;
    std::int32_t IsidStep = 0;
    std::vector<std::uint32_t> IsidList;
    std::uint32_t IsidRepeatCount = 0;
    std::uint8_t Priority = 0;
    bool DropEligible = false;
    bool NoCustomerAddresses = false;
    std::uint8_t ReservedBits1 = 0;
    std::uint8_t ReservedBits2 = 0;
    MacAddress_t BackboneDstMac;
};

// The layer types; each names the list of the stack that holds its structure.
enum IfType : std::int32_t {
    IFTYPE_IPV6 = 0,
    IFTYPE_IPV4 = 1,
    IFTYPE_ETHII = 2,
    IFTYPE_VLAN = 3,
    IFTYPE_MPLS = 4,
    IFTYPE_PPP = 5,
    IFTYPE_PPPOE = 6,
    IFTYPE_GRE = 7,
    IFTYPE_HDLC = 8,
    IFTYPE_WIMAX = 9,
    IFTYPE_L2TPV2 = 10,
    IFTYPE_ITAG = 11,
};

// One layer of a stack: its type and the index of its structure in the list of that type.
struct IfDescriptor_t {
    IfType ifType = IFTYPE_IPV6;
    std::uint32_t indexInList = 0;
};

// One interface's stack: the layers in the order the host gives them (the layer nearest the wire
// last) and one list per layer type.
struct NetworkInterfaceStack_t {
    std::vector<IfDescriptor_t> ifDescriptors;
    std::vector<Ipv6Interface_t> Ipv6InterfaceList;
    std::vector<Ipv4Interface_t> Ipv4InterfaceList;
    std::vector<EthIIInterface_t> EthIIInterfaceList;
    std::vector<VlanInterface_t> VlanInterfaceList;
    std::vector<MplsInterface_t> MplsInterfaceList;
    std::vector<PppInterface_t> PppInterfaceList;
    std::vector<PppoeInterface_t> PppoeInterfaceList;
    std::vector<GreInterface_t> GreInterfaceList;
    std::vector<HdlcInterface_t> HdlcInterfaceList;
    std::vector<WimaxInterface_t> WimaxInterfaceList;
    std::vector<L2tpv2Interface_t> L2tpv2InterfaceList;
    std::vector<ItagInterface_t> ItagInterfaceList;
};

// The stack's per-type layer lists in the order of its members, for whatever visits them all.
inline constexpr auto kLayerLists = std::make_tuple(
    &NetworkInterfaceStack_t::Ipv6InterfaceList, &NetworkInterfaceStack_t::Ipv4InterfaceList,
    &NetworkInterfaceStack_t::EthIIInterfaceList, &NetworkInterfaceStack_t::VlanInterfaceList,
    &NetworkInterfaceStack_t::MplsInterfaceList, &NetworkInterfaceStack_t::PppInterfaceList,
    &NetworkInterfaceStack_t::PppoeInterfaceList, &NetworkInterfaceStack_t::GreInterfaceList,
    &NetworkInterfaceStack_t::HdlcInterfaceList, &NetworkInterfaceStack_t::WimaxInterfaceList,
    &NetworkInterfaceStack_t::L2tpv2InterfaceList, &NetworkInterfaceStack_t::ItagInterfaceList);

}  // namespace IFSETUP_1_bll
