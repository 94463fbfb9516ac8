#include "InterfaceStackWriter.h"

#include "AddressBytes.h"
#include "MessageValues.h"
#include "SharedMessageBodies.h"
#include "StructWriter.h"

#include <string>

using namespace IFSETUP_1_bll;
using il_values::NewAddress;
using il_values::NewAddressList;
using il_values::NewNumberList;
using il_values::NewStruct;
using il_values::NewStructList;
using il_values::StructWriter;

const wynrpc::Rvs_enum_pair g_ifTypeNames[] = {
    {IFTYPE_IPV6, "IPv6"}, {IFTYPE_IPV4, "IPv4"},   {IFTYPE_ETHII, "ETHII"}, {IFTYPE_VLAN, "VLAN"},
    {IFTYPE_MPLS, "MPLS"}, {IFTYPE_PPP, "PPP"},     {IFTYPE_PPPOE, "PPPOE"}, {IFTYPE_GRE, "GRE"},
    {IFTYPE_HDLC, "HDLC"}, {IFTYPE_WIMAX, "WIMAX"}, {IFTYPE_L2TPV2, "L2TPv2"}, {IFTYPE_ITAG, "ITAG"},
    {0, nullptr},
};

namespace {

const char* const STACK_NAMES[] = {"ifDescriptors",      "Ipv6InterfaceList",  "Ipv4InterfaceList",
                                   "EthIIInterfaceList", "VlanInterfaceList",  "MplsInterfaceList",
                                   "PppInterfaceList",   "PppoeInterfaceList", "GreInterfaceList",
                                   "HdlcInterfaceList",  "WimaxInterfaceList", "L2tpv2InterfaceList",
                                   "ItagInterfaceList",  nullptr};
const char* const DESCRIPTOR_NAMES[] = {"ifType", "indexInList", nullptr};
const char* const EMULATED_IF_NAMES[] = {"NetworkEndpoint", "IsRange", "IsDirectlyConnected", nullptr};
const char* const NO_NAMES[] = {nullptr};
const char* const HEAD_NAMES[] = {"EmulatedIf", "IfCountPerLowerIf", "IfRecycleCount", "TotalCount",
                                  "BllHandle",  "AffiliatedInterface", nullptr};
const char* const IPV6_NAMES[] = {"NetworkInterface", "Address", "AddrStep", "AddrStepMask", "SkipReserved", "AddrList",
                                  "AddrRepeatCount", "PrefixLength", "EnableGatewayLearning", "Gateway", "GatewayStep",
                                  "GatewayRepeatCount", "GatewayList", "GatewayRecycleCount", "GatewayMac", "HopLimit",
                                  "TrafficClass", "FlowLabel", nullptr};
const char* const IPV4_NAMES[] = {"NetworkInterface", "Address", "AddrStep", "AddrStepMask", "SkipReserved", "AddrList",
                                  "AddrRepeatCount", "PrefixLength", "EnableGatewayLearning", "Gateway", "GatewayStep",
                                  "GatewayRepeatCount", "GatewayRecycleCount", "GatewayList", "GatewayMac", "Ttl", "Tos",
                                  nullptr};
const char* const ETHII_NAMES[] = {"NetworkInterface", "SourceMac", "SrcMacStep", "SrcMacList", "SrcMacStepMask",
                                   "SrcMacRepeatCount", nullptr};
const char* const VLAN_NAMES[] = {"NetworkInterface", "VlanId", "IdStep", "IdList", "IdRepeatCount", "Priority", "Cfi",
                                  "Tpid", nullptr};
const char* const MPLS_NAMES[] = {"NetworkInterface", "Label", "LabelResolveState", "LabelStep", "LabelList",
                                  "LabelRepeatCount", "ExperimentalBits", "TTL", "StackBit", "DstMac", "BindCount",
                                  nullptr};
const char* const PPP_NAMES[] = {"NetworkInterface", "ProtocolId", nullptr};
const char* const HDLC_NAMES[] = {"NetworkInterface", "ProtocolType", nullptr};
const char* const PPPOE_NAMES[] = {"NetworkInterface", "SessionId", "SessionIdStep", "SessionIdList",
                                   "SessionIdRepeatCount", "PeerMacAddr", "PeerMacAddrList", nullptr};
const char* const GRE_NAMES[] = {"NetworkInterface", "ChecksumEnabled", "InFlowKeyFieldEnabled", "RxFlowKeyField",
                                 "OutFlowKeyFieldEnabled", "TxFlowKeyField", "SeqNumEnabled", "RemoteTunnelEndPointV4",
                                 "RemoteTunnelEndPointV6", nullptr};
const char* const WIMAX_NAMES[] = {"NetworkInterface", "SsMac", "SsMacStep", "SsMacList", "SsMacStepMask",
                                   "SsMacRepeatCount", "TransceiverMac", "SecondMgmtCid", nullptr};
const char* const L2TPV2_NAMES[] = {"NetworkInterface", "RemoteIpv4Addr", "RemoteIpv4AddrStep", "RemoteIpv4AddrStepMask",
                                    "RemoteIpv4AddrRepeatCount", "RemoteIpv4AddrList", "LocalTunnelId",
                                    "LocalTunnelIdStep", "LocalTunnelIdRepeatCount", "LocalTunnelIdList",
                                    "LocalSessionId", "LocalSessionIdStep", "LocalSessionIdRepeatCount",
                                    "LocalSessionIdList", "RemoteTunnelIdList", "RemoteSessionIdList",
                                    "UdpChecksumEnabled", "UdpSrcPort", "UdpSrcPortStep", "UdpSrcPortRepeatCount",
                                    "UdpSrcPortList", "UdpDstPortList", "UseSeq", "UseLength", "UseOffset",
                                    "UsePriority", nullptr};
const char* const ITAG_NAMES[] = {"NetworkInterface", "Isid", "IsidStep", "IsidList", "IsidRepeatCount", "Priority",
                                  "DropEligible", "NoCustomerAddresses", "ReservedBits1", "ReservedBits2",
                                  "BackboneDstMac", nullptr};

// The struct writer of a per-type interface, started with its table and its head.
template <typename Layer>
StructWriter LayerWriter(Rv_prenamed_struct* s, const char* const* names, const Layer& layer, bool copy) {
    StructWriter writer(s, names);
    writer.Own(NewStruct(layer.NetworkInterface, WriteNetworkInterface, copy));
    return writer;
}

Rv_prenamed_struct* WriteIfDescriptor(Rv_prenamed_struct* s, const IfDescriptor_t& descriptor, bool /*copy*/) {
    return StructWriter(s, DESCRIPTOR_NAMES)
        .Add(wynrpc::rvs_enum_to_string(descriptor.ifType, g_ifTypeNames))
        .Add(descriptor.indexInList)
        .Done();
}

Rv_prenamed_struct* WriteNetworkEndpoint(Rv_prenamed_struct* s, const NetworkEndpoint_t& /*value*/, bool /*copy*/) {
    return StructWriter(s, NO_NAMES).Done();
}

wynrpc::Rv_array* NewStackList(const InterfaceStackList& stacks, bool copy) {
    return NewStructList(stacks, WriteNetworkInterfaceStack, copy);
}

}  // namespace

void WriteInterfaceStackList(wynrpc::Message& message, const InterfaceStackList& stacks, bool copy) {
    il_values::BeginRequestBody(message);
    message.add_member_and_own(il_values::IL_GROUP, "ifStackList", NewStackList(stacks, copy));
}

void WriteUpdateInterfacesBody(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                               const InterfaceStackList& stacks, bool copy) {
    il_values::BeginRequestBody(message);
    il_values::AddHandleList(message, "ifHandleList", ilHandles, copy);
    message.add_member_and_own(il_values::IL_GROUP, "ifStackList", NewStackList(stacks, copy));
}

Rv_prenamed_struct* WriteNetworkInterfaceStack(Rv_prenamed_struct* s, const NetworkInterfaceStack_t& stack, bool copy) {
    return StructWriter(s, STACK_NAMES)
        .Own(NewStructList(stack.ifDescriptors, WriteIfDescriptor, copy))
        .Own(NewStructList(stack.Ipv6InterfaceList, WriteIpv6Interface, copy))
        .Own(NewStructList(stack.Ipv4InterfaceList, WriteIpv4Interface, copy))
        .Own(NewStructList(stack.EthIIInterfaceList, WriteEthIIInterface, copy))
        .Own(NewStructList(stack.VlanInterfaceList, WriteVlanInterface, copy))
        .Own(NewStructList(stack.MplsInterfaceList, WriteMplsInterface, copy))
        .Own(NewStructList(stack.PppInterfaceList, WritePppInterface, copy))
        .Own(NewStructList(stack.PppoeInterfaceList, WritePppoeInterface, copy))
        .Own(NewStructList(stack.GreInterfaceList, WriteGreInterface, copy))
        .Own(NewStructList(stack.HdlcInterfaceList, WriteHdlcInterface, copy))
        .Own(NewStructList(stack.WimaxInterfaceList, WriteWimaxInterface, copy))
        .Own(NewStructList(stack.L2tpv2InterfaceList, WriteL2tpv2Interface, copy))
        .Own(NewStructList(stack.ItagInterfaceList, WriteItagInterface, copy))
        .Done();
}

Rv_prenamed_struct* WriteIpv6Interface(Rv_prenamed_struct* s, const Ipv6Interface_t& layer, bool copy) {
    return LayerWriter(s, IPV6_NAMES, layer, copy)
        .Own(NewAddress(layer.Address, copy))
        .Own(NewAddress(layer.AddrStep, copy))
        .Own(NewAddress(layer.AddrStepMask, copy))
        .Add(layer.SkipReserved)
        .Own(NewAddressList(layer.AddrList, copy))
        .Add(layer.AddrRepeatCount)
        .Add(layer.PrefixLength)
        .Add(layer.EnableGatewayLearning)
        .Own(NewAddress(layer.Gateway, copy))
        .Own(NewAddress(layer.GatewayStep, copy))
        .Add(layer.GatewayRepeatCount)
        .Own(NewAddressList(layer.GatewayList, copy))
        .Add(layer.GatewayRecycleCount)
        .Own(NewAddress(layer.GatewayMac, copy))
        .Add(layer.HopLimit)
        .Add(layer.TrafficClass)
        .Add(layer.FlowLabel)
        .Done();
}

Rv_prenamed_struct* WriteIpv4Interface(Rv_prenamed_struct* s, const Ipv4Interface_t& layer, bool copy) {
    return LayerWriter(s, IPV4_NAMES, layer, copy)
        .Own(NewAddress(layer.Address, copy))
        .Own(NewAddress(layer.AddrStep, copy))
        .Own(NewAddress(layer.AddrStepMask, copy))
        .Add(layer.SkipReserved)
        .Own(NewAddressList(layer.AddrList, copy))
        .Add(layer.AddrRepeatCount)
        .Add(layer.PrefixLength)
        .Add(layer.EnableGatewayLearning)
        .Own(NewAddress(layer.Gateway, copy))
        .Own(NewAddress(layer.GatewayStep, copy))
        .Add(layer.GatewayRepeatCount)
        .Add(layer.GatewayRecycleCount)
        .Own(NewAddressList(layer.GatewayList, copy))
        .Own(NewAddress(layer.GatewayMac, copy))
        .Add(layer.Ttl)
        .Add(layer.Tos)
        .Done();
}

Rv_prenamed_struct* WriteEthIIInterface(Rv_prenamed_struct* s, const EthIIInterface_t& layer, bool copy) {
    return LayerWriter(s, ETHII_NAMES, layer, copy)
        .Own(NewAddress(layer.SourceMac, copy))
        .Own(NewAddress(layer.SrcMacStep, copy))
        .Own(NewAddressList(layer.SrcMacList, copy))
        .Own(NewAddress(layer.SrcMacStepMask, copy))
        .Add(layer.SrcMacRepeatCount)
        .Done();
}

Rv_prenamed_struct* WriteVlanInterface(Rv_prenamed_struct* s, const VlanInterface_t& layer, bool copy) {
    return LayerWriter(s, VLAN_NAMES, layer, copy)
        .Add(layer.VlanId)
        .Add(layer.IdStep)
        .Own(NewNumberList(layer.IdList, copy))
        .Add(layer.IdRepeatCount)
        .Add(layer.Priority)
        .Add(layer.Cfi)
        .Add(layer.Tpid)
        .Done();
}

Rv_prenamed_struct* WriteMplsInterface(Rv_prenamed_struct* s, const MplsInterface_t& layer, bool copy) {
    return LayerWriter(s, MPLS_NAMES, layer, copy)
        .Add(layer.Label)
        .Add(layer.LabelResolveState)
        .Add(layer.LabelStep)
        .Own(NewNumberList(layer.LabelList, copy))
        .Add(layer.LabelRepeatCount)
        .Add(layer.ExperimentalBits)
        .Add(layer.TTL)
        .Add(layer.StackBit)
        .Own(NewAddress(layer.DstMac, copy))
        .Add(layer.BindCount)
        .Done();
}

Rv_prenamed_struct* WritePppInterface(Rv_prenamed_struct* s, const PppInterface_t& layer, bool copy) {
    return LayerWriter(s, PPP_NAMES, layer, copy).Add(layer.ProtocolId).Done();
}

Rv_prenamed_struct* WriteHdlcInterface(Rv_prenamed_struct* s, const HdlcInterface_t& layer, bool copy) {
    return LayerWriter(s, HDLC_NAMES, layer, copy).Add(layer.ProtocolType).Done();
}

Rv_prenamed_struct* WritePppoeInterface(Rv_prenamed_struct* s, const PppoeInterface_t& layer, bool copy) {
    return LayerWriter(s, PPPOE_NAMES, layer, copy)
        .Add(layer.SessionId)
        .Add(layer.SessionIdStep)
        .Own(NewNumberList(layer.SessionIdList, copy))
        .Add(layer.SessionIdRepeatCount)
        .Own(NewAddress(layer.PeerMacAddr, copy))
        .Own(NewAddressList(layer.PeerMacAddrList, copy))
        .Done();
}

Rv_prenamed_struct* WriteGreInterface(Rv_prenamed_struct* s, const GreInterface_t& layer, bool copy) {
    return LayerWriter(s, GRE_NAMES, layer, copy)
        .Add(layer.ChecksumEnabled)
        .Add(layer.InFlowKeyFieldEnabled)
        .Add(layer.RxFlowKeyField)
        .Add(layer.OutFlowKeyFieldEnabled)
        .Add(layer.TxFlowKeyField)
        .Add(layer.SeqNumEnabled)
        .Own(NewAddress(layer.RemoteTunnelEndPointV4, copy))
        .Own(NewAddress(layer.RemoteTunnelEndPointV6, copy))
        .Done();
}

Rv_prenamed_struct* WriteWimaxInterface(Rv_prenamed_struct* s, const WimaxInterface_t& layer, bool copy) {
    return LayerWriter(s, WIMAX_NAMES, layer, copy)
        .Own(NewAddress(layer.SsMac, copy))
        .Own(NewAddress(layer.SsMacStep, copy))
        .Own(NewAddressList(layer.SsMacList, copy))
        .Own(NewAddress(layer.SsMacStepMask, copy))
        .Add(layer.SsMacRepeatCount)
        .Own(NewAddress(layer.TransceiverMac, copy))
        .Add(layer.SecondMgmtCid)
        .Done();
}

Rv_prenamed_struct* WriteL2tpv2Interface(Rv_prenamed_struct* s, const L2tpv2Interface_t& layer, bool copy) {
    return LayerWriter(s, L2TPV2_NAMES, layer, copy)
        .Own(NewAddress(layer.RemoteIpv4Addr, copy))
        .Own(NewAddress(layer.RemoteIpv4AddrStep, copy))
        .Own(NewAddress(layer.RemoteIpv4AddrStepMask, copy))
        .Add(layer.RemoteIpv4AddrRepeatCount)
        .Own(NewAddressList(layer.RemoteIpv4AddrList, copy))
        .Add(layer.LocalTunnelId)
        .Add(layer.LocalTunnelIdStep)
        .Add(layer.LocalTunnelIdRepeatCount)
        .Own(NewNumberList(layer.LocalTunnelIdList, copy))
        .Add(layer.LocalSessionId)
        .Add(layer.LocalSessionIdStep)
        .Add(layer.LocalSessionIdRepeatCount)
        .Own(NewNumberList(layer.LocalSessionIdList, copy))
        .Own(NewNumberList(layer.RemoteTunnelIdList, copy))
        .Own(NewNumberList(layer.RemoteSessionIdList, copy))
        .Add(layer.UdpChecksumEnabled)
        .Add(layer.UdpSrcPort)
        .Add(layer.UdpSrcPortStep)
        .Add(layer.UdpSrcPortRepeatCount)
        .Own(NewNumberList(layer.UdpSrcPortList, copy))
        .Own(NewNumberList(layer.UdpDstPortList, copy))
        .Add(layer.UseSeq)
        .Add(layer.UseLength)
        .Add(layer.UseOffset)
        .Add(layer.UsePriority)
        .Done();
}

Rv_prenamed_struct* WriteItagInterface(Rv_prenamed_struct* s, const ItagInterface_t& layer, bool copy) {
    return LayerWriter(s, ITAG_NAMES, layer, copy)
        .Add(layer.Isid)
        .Add(layer.IsidStep)
        .Own(NewNumberList(layer.IsidList, copy))
        .Add(layer.IsidRepeatCount)
        .Add(layer.Priority)
        .Add(layer.DropEligible)
        .Add(layer.NoCustomerAddresses)
        .Add(layer.ReservedBits1)
        .Add(layer.ReservedBits2)
        .Own(NewAddress(layer.BackboneDstMac, copy))
        .Done();
}

Rv_prenamed_struct* WriteNetworkInterface(Rv_prenamed_struct* s, const NetworkInterface_t& head, bool copy) {
    return StructWriter(s, HEAD_NAMES)
        .Own(NewStruct(head.EmulatedIf, WriteEmulatedIf, copy))
        .Add(head.IfCountPerLowerIf)
        .Add(head.IfRecycleCount)
        .Add(head.TotalCount)
        .Add(head.BllHandle)
        .Add(head.AffiliatedInterface)
        .Done();
}

Rv_prenamed_struct* WriteEmulatedIf(Rv_prenamed_struct* s, const EmulatedIf_t& value, bool copy) {
    return StructWriter(s, EMULATED_IF_NAMES)
        .Own(NewStruct(value.NetworkEndpoint, WriteNetworkEndpoint, copy))
        .Add(value.IsRange)
        .Add(value.IsDirectlyConnected)
        .Done();
}
