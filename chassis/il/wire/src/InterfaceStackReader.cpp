#include <ilwire/InterfaceStackReader.h>

#include <ilwire/WireValues.h>

namespace chassis::il::wire {

namespace {

// Reads the members of one layer struct in order.
class LayerReader : public StrictStructReader {
public:
    LayerReader(const wynrpc::Rv_struct& source, std::string what) : StrictStructReader(source, std::move(what)) {}

    MacBytes Mac(std::string_view name) { return ReadAddress<6>(Struct(name), Where(name)); }
    Ipv4Bytes Ipv4(std::string_view name) { return ReadAddress<4>(Struct(name), Where(name)); }
    Ipv6Bytes Ipv6(std::string_view name) { return ReadAddress<16>(Struct(name), Where(name)); }
    std::vector<MacBytes> MacList(std::string_view name) { return ReadAddressList<6>(Array(name), Where(name)); }
    std::vector<Ipv4Bytes> Ipv4List(std::string_view name) { return ReadAddressList<4>(Array(name), Where(name)); }
    std::vector<Ipv6Bytes> Ipv6List(std::string_view name) { return ReadAddressList<16>(Array(name), Where(name)); }
    U16List U16s(std::string_view name) { return ReadU16List(Array(name)); }
    U32List U32s(std::string_view name) { return ReadU32List(Array(name)); }
    InterfaceHead Head();

private:
    std::string Where(std::string_view name) const { return What() + "." + std::string(name); }
};

InterfaceHead LayerReader::Head() {
    LayerReader head(Struct("NetworkInterface"), Where("NetworkInterface"));
    LayerReader emulated(head.Struct("EmulatedIf"), head.Where("EmulatedIf"));
    StrictStructReader(emulated.Struct("NetworkEndpoint"), emulated.Where("NetworkEndpoint")).Finish();
    InterfaceHead result;
    result.isRange = emulated.Bool("IsRange");
    result.isDirectlyConnected = emulated.Bool("IsDirectlyConnected");
    emulated.Finish();
    result.ifCountPerLowerIf = head.U32("IfCountPerLowerIf");
    result.ifRecycleCount = head.U32("IfRecycleCount");
    result.totalCount = head.U32("TotalCount");
    result.bllHandle = head.U32("BllHandle");
    result.affiliatedInterface = head.U32("AffiliatedInterface");
    head.Finish();
    return result;
}

template <typename Layer, typename Address>
void ReadIpStart(LayerReader& r, Layer& layer, Address (LayerReader::*address)(std::string_view),
                 std::vector<Address> (LayerReader::*addressList)(std::string_view)) {
    layer.head = r.Head();
    layer.address = (r.*address)("Address");
    layer.addrStep = (r.*address)("AddrStep");
    layer.addrStepMask = (r.*address)("AddrStepMask");
    layer.skipReserved = r.Bool("SkipReserved");
    layer.addrList = (r.*addressList)("AddrList");
    layer.addrRepeatCount = r.U32("AddrRepeatCount");
    layer.prefixLength = r.U8("PrefixLength");
    layer.enableGatewayLearning = r.Bool("EnableGatewayLearning");
    layer.gateway = (r.*address)("Gateway");
    layer.gatewayStep = (r.*address)("GatewayStep");
    layer.gatewayRepeatCount = r.U32("GatewayRepeatCount");
}

Ipv6Layer ReadIpv6(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "Ipv6Interface");
    Ipv6Layer layer;
    ReadIpStart(r, layer, &LayerReader::Ipv6, &LayerReader::Ipv6List);
    layer.gatewayList = r.Ipv6List("GatewayList");
    layer.gatewayRecycleCount = r.U32("GatewayRecycleCount");
    layer.gatewayMac = r.Mac("GatewayMac");
    layer.hopLimit = r.U8("HopLimit");
    layer.trafficClass = r.U8("TrafficClass");
    layer.flowLabel = r.U32("FlowLabel");
    r.Finish();
    return layer;
}

Ipv4Layer ReadIpv4(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "Ipv4Interface");
    Ipv4Layer layer;
    ReadIpStart(r, layer, &LayerReader::Ipv4, &LayerReader::Ipv4List);
    layer.gatewayRecycleCount = r.U32("GatewayRecycleCount");
    layer.gatewayList = r.Ipv4List("GatewayList");
    layer.gatewayMac = r.Mac("GatewayMac");
    layer.ttl = r.U8("Ttl");
    layer.tos = r.U8("Tos");
    r.Finish();
    return layer;
}

EthIILayer ReadEthII(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "EthIIInterface");
    EthIILayer layer;
    layer.head = r.Head();
    layer.sourceMac = r.Mac("SourceMac");
    layer.srcMacStep = r.Mac("SrcMacStep");
    layer.srcMacList = r.MacList("SrcMacList");
    layer.srcMacStepMask = r.Mac("SrcMacStepMask");
    layer.srcMacRepeatCount = r.U32("SrcMacRepeatCount");
    r.Finish();
    return layer;
}

VlanLayer ReadVlan(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "VlanInterface");
    VlanLayer layer;
    layer.head = r.Head();
    layer.vlanId = r.U16("VlanId");
    layer.idStep = r.I16("IdStep");
    layer.idList = r.U16s("IdList");
    layer.idRepeatCount = r.U16("IdRepeatCount");
    layer.priority = r.U8("Priority");
    layer.cfi = r.U8("Cfi");
    layer.tpid = r.U16("Tpid");
    r.Finish();
    return layer;
}

MplsLayer ReadMpls(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "MplsInterface");
    MplsLayer layer;
    layer.head = r.Head();
    layer.label = r.U32("Label");
    layer.labelResolveState = r.U8("LabelResolveState");
    layer.labelStep = r.I32("LabelStep");
    layer.labelList = r.U32s("LabelList");
    layer.labelRepeatCount = r.U16("LabelRepeatCount");
    layer.experimentalBits = r.U8("ExperimentalBits");
    layer.ttl = r.U8("TTL");
    layer.stackBit = r.U8("StackBit");
    layer.dstMac = r.Mac("DstMac");
    layer.bindCount = r.U32("BindCount");
    r.Finish();
    return layer;
}

PppLayer ReadPpp(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "PppInterface");
    PppLayer layer;
    layer.head = r.Head();
    layer.protocolId = r.U16("ProtocolId");
    r.Finish();
    return layer;
}

HdlcLayer ReadHdlc(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "HdlcInterface");
    HdlcLayer layer;
    layer.head = r.Head();
    layer.protocolType = r.U16("ProtocolType");
    r.Finish();
    return layer;
}

PppoeLayer ReadPppoe(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "PppoeInterface");
    PppoeLayer layer;
    layer.head = r.Head();
    layer.sessionId = r.U16("SessionId");
    layer.sessionIdStep = r.I16("SessionIdStep");
    layer.sessionIdList = r.U16s("SessionIdList");
    layer.sessionIdRepeatCount = r.U16("SessionIdRepeatCount");
    layer.peerMacAddr = r.Mac("PeerMacAddr");
    layer.peerMacAddrList = r.MacList("PeerMacAddrList");
    r.Finish();
    return layer;
}

GreLayer ReadGre(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "GreInterface");
    GreLayer layer;
    layer.head = r.Head();
    layer.checksumEnabled = r.Bool("ChecksumEnabled");
    layer.inFlowKeyFieldEnabled = r.Bool("InFlowKeyFieldEnabled");
    layer.rxFlowKeyField = r.U32("RxFlowKeyField");
    layer.outFlowKeyFieldEnabled = r.Bool("OutFlowKeyFieldEnabled");
    layer.txFlowKeyField = r.U32("TxFlowKeyField");
    layer.seqNumEnabled = r.Bool("SeqNumEnabled");
    layer.remoteTunnelEndPointV4 = r.Ipv4("RemoteTunnelEndPointV4");
    layer.remoteTunnelEndPointV6 = r.Ipv6("RemoteTunnelEndPointV6");
    r.Finish();
    return layer;
}

WimaxLayer ReadWimax(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "WimaxInterface");
    WimaxLayer layer;
    layer.head = r.Head();
    layer.ssMac = r.Mac("SsMac");
    layer.ssMacStep = r.Mac("SsMacStep");
    layer.ssMacList = r.MacList("SsMacList");
    layer.ssMacStepMask = r.Mac("SsMacStepMask");
    layer.ssMacRepeatCount = r.U32("SsMacRepeatCount");
    layer.transceiverMac = r.Mac("TransceiverMac");
    layer.secondMgmtCid = r.U16("SecondMgmtCid");
    r.Finish();
    return layer;
}

L2tpv2Layer ReadL2tpv2(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "L2tpv2Interface");
    L2tpv2Layer layer;
    layer.head = r.Head();
    layer.remoteIpv4Addr = r.Ipv4("RemoteIpv4Addr");
    layer.remoteIpv4AddrStep = r.Ipv4("RemoteIpv4AddrStep");
    layer.remoteIpv4AddrStepMask = r.Ipv4("RemoteIpv4AddrStepMask");
    layer.remoteIpv4AddrRepeatCount = r.U32("RemoteIpv4AddrRepeatCount");
    layer.remoteIpv4AddrList = r.Ipv4List("RemoteIpv4AddrList");
    layer.localTunnelId = r.U16("LocalTunnelId");
    layer.localTunnelIdStep = r.I16("LocalTunnelIdStep");
    layer.localTunnelIdRepeatCount = r.U32("LocalTunnelIdRepeatCount");
    layer.localTunnelIdList = r.U16s("LocalTunnelIdList");
    layer.localSessionId = r.U16("LocalSessionId");
    layer.localSessionIdStep = r.I16("LocalSessionIdStep");
    layer.localSessionIdRepeatCount = r.U32("LocalSessionIdRepeatCount");
    layer.localSessionIdList = r.U16s("LocalSessionIdList");
    layer.remoteTunnelIdList = r.U16s("RemoteTunnelIdList");
    layer.remoteSessionIdList = r.U16s("RemoteSessionIdList");
    layer.udpChecksumEnabled = r.Bool("UdpChecksumEnabled");
    layer.udpSrcPort = r.U16("UdpSrcPort");
    layer.udpSrcPortStep = r.I16("UdpSrcPortStep");
    layer.udpSrcPortRepeatCount = r.U32("UdpSrcPortRepeatCount");
    layer.udpSrcPortList = r.U16s("UdpSrcPortList");
    layer.udpDstPortList = r.U16s("UdpDstPortList");
    layer.useSeq = r.Bool("UseSeq");
    layer.useLength = r.Bool("UseLength");
    layer.useOffset = r.Bool("UseOffset");
    layer.usePriority = r.Bool("UsePriority");
    r.Finish();
    return layer;
}

ItagLayer ReadItag(const wynrpc::Rv_struct& s) {
    LayerReader r(s, "ItagInterface");
    ItagLayer layer;
    layer.head = r.Head();
    layer.isid = r.U32("Isid");
    layer.isidStep = r.I32("IsidStep");
    layer.isidList = r.U32s("IsidList");
    layer.isidRepeatCount = r.U32("IsidRepeatCount");
    layer.priority = r.U8("Priority");
    layer.dropEligible = r.Bool("DropEligible");
    layer.noCustomerAddresses = r.Bool("NoCustomerAddresses");
    layer.reservedBits1 = r.U8("ReservedBits1");
    layer.reservedBits2 = r.U8("ReservedBits2");
    layer.backboneDstMac = r.Mac("BackboneDstMac");
    r.Finish();
    return layer;
}

LayerRef ReadLayerRef(const wynrpc::Rv_struct& s) {
    StrictStructReader r(s, "IfDescriptor");
    LayerRef ref;
    ref.type = static_cast<LayerType>(wynrpc::rvs_string_to_enum(r.Text("ifType"), LAYER_TYPE_NAMES));
    ref.indexInList = r.U32("indexInList");
    r.Finish();
    return ref;
}

std::size_t ListSize(const InterfaceStack& stack, LayerType type) {
    switch (type) {
        case LayerType::Ipv6: return stack.ipv6.size();
        case LayerType::Ipv4: return stack.ipv4.size();
        case LayerType::EthII: return stack.ethII.size();
        case LayerType::Vlan: return stack.vlan.size();
        case LayerType::Mpls: return stack.mpls.size();
        case LayerType::Ppp: return stack.ppp.size();
        case LayerType::Pppoe: return stack.pppoe.size();
        case LayerType::Gre: return stack.gre.size();
        case LayerType::Hdlc: return stack.hdlc.size();
        case LayerType::Wimax: return stack.wimax.size();
        case LayerType::L2tpv2: return stack.l2tpv2.size();
        case LayerType::Itag: return stack.itag.size();
    }
    return 0;
}

void CheckLayerRefs(const InterfaceStack& stack) {
    for (const LayerRef& ref : stack.layers) {
        if (ref.indexInList >= ListSize(stack, ref.type)) {
            throw WireFormatError("NetworkInterfaceStack: layer " +
                                  wynrpc::rvs_enum_to_string(static_cast<std::int32_t>(ref.type), LAYER_TYPE_NAMES) +
                                  " index " + std::to_string(ref.indexInList) + " beyond its list");
        }
    }
}

}  // namespace

InterfaceStack ReadInterfaceStack(const wynrpc::Rv_struct& s) {
    StrictStructReader r(s, "NetworkInterfaceStack");
    InterfaceStack stack;
    stack.layers = ReadStructList(r.Array("ifDescriptors"), ReadLayerRef);
    stack.ipv6 = ReadStructList(r.Array("Ipv6InterfaceList"), ReadIpv6);
    stack.ipv4 = ReadStructList(r.Array("Ipv4InterfaceList"), ReadIpv4);
    stack.ethII = ReadStructList(r.Array("EthIIInterfaceList"), ReadEthII);
    stack.vlan = ReadStructList(r.Array("VlanInterfaceList"), ReadVlan);
    stack.mpls = ReadStructList(r.Array("MplsInterfaceList"), ReadMpls);
    stack.ppp = ReadStructList(r.Array("PppInterfaceList"), ReadPpp);
    stack.pppoe = ReadStructList(r.Array("PppoeInterfaceList"), ReadPppoe);
    stack.gre = ReadStructList(r.Array("GreInterfaceList"), ReadGre);
    stack.hdlc = ReadStructList(r.Array("HdlcInterfaceList"), ReadHdlc);
    stack.wimax = ReadStructList(r.Array("WimaxInterfaceList"), ReadWimax);
    stack.l2tpv2 = ReadStructList(r.Array("L2tpv2InterfaceList"), ReadL2tpv2);
    stack.itag = ReadStructList(r.Array("ItagInterfaceList"), ReadItag);
    r.Finish();
    CheckLayerRefs(stack);
    return stack;
}

std::vector<InterfaceStack> ReadInterfaceStackList(const wynrpc::Rv_array& stacks) {
    return ReadStructList(stacks, ReadInterfaceStack);
}

}  // namespace chassis::il::wire
