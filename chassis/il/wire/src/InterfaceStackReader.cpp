/*
 * Reads interface stacks, from a decoded struct or straight from the wire bytes, through one set
 * of templates. A constexpr Table for each value type lists the wire names in wire order, each
 * with the data member it fills. ReadStruct walks that table, and ReadMember hands each entry to
 * the ReadValue overload for the field's type, which goes deeper for nested structs and lists.
 * Once a whole stack is read, CheckLayerRefs makes sure that each layer points into its list. A
 * mismatch throws, so no partly read stack is returned. A change of the wire form means changing a
 * table and its value type in step.
 */
#include <ilwire/InterfaceStackReader.h>

#include <ilwire/StrictStreamReader.h>
#include <ilwire/WireValues.h>

#include <array>
#include <string_view>
#include <tuple>

namespace chassis::il::wire {

namespace {

// One member of a struct on the wire: its name and where its value goes, a data member of the value
// read, or a Group of the value's members nested in a struct of their own.
template <typename Target>
struct Member {
    // A view of a string literal in the tables, so it stays valid for the whole run.
    std::string_view name;
    Target target;
};
// Lets Member{"Ttl", &L::ttl} deduce Target from its second argument while the literal converts to
// a string_view.
template <typename Target>
Member(const char*, Target) -> Member<Target>;

// The names of members, in their order.
template <typename... Members>
constexpr std::array<std::string_view, sizeof...(Members)> NamesOf(const std::tuple<Members...>& members) {
    // Unpacks the tuple into one array of the same length, keeping the order. An empty tuple gives
    // an array of no names, which Nest() relies on.
    return std::apply(
        [](const auto&... member) { return std::array<std::string_view, sizeof...(Members)>{member.name...}; },
        members);
}

// Members that the wire nests one struct deeper but that belong to the same value. The names are
// kept ready for ExpectMembers, which wants them as an array.
template <typename... Members>
struct Group {
    std::tuple<Members...> members;
    std::array<std::string_view, sizeof...(Members)> names;
};
template <typename... Members>
constexpr Group<Members...> Nest(Members... members) {
    // The tuple is built first because the names are taken from it. Nest() without arguments
    // describes a struct that must be present and have no members.
    const std::tuple<Members...> nested{members...};
    return {nested, NamesOf(nested)};
}

// Each value type's member table in wire order, and the name its structs are read as.
template <typename Value>
struct Table;
// Its members' names, where the stream reader knows them by (ExpectMembers).
template <typename Value>
constexpr auto NAMES = NamesOf(Table<Value>::members);

// The overloads from here on tie a field's C++ type to the wire kind. A non-const reference binds
// to no other arithmetic type, so a uint8 field can only reach U8 and never Bool or U16. Changing
// a field's type in WireTypes.h thus changes what the reader accepts.
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, bool& value) {
    value = r.Bool(name);
}
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, std::uint8_t& value) {
    value = r.U8(name);
}
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, std::uint16_t& value) {
    value = r.U16(name);
}
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, std::int16_t& value) {
    value = r.I16(name);
}
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, std::uint32_t& value) {
    value = r.U32(name);
}
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, std::int32_t& value) {
    value = r.I32(name);
}
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, U16List& value) {
    value = r.U16s(name);
}
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, U32List& value) {
    value = r.U32s(name);
}
// A layer type travels as text and is looked up in LAYER_TYPE_NAMES; the cast relies on that table
// using the numbers of LayerType.
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, LayerType& value) {
    value = static_cast<LayerType>(wynrpc::rvs_string_to_enum(r.Text(name), LAYER_TYPE_NAMES));
}
// N follows from the field: 6 for a MAC, 4 for IPv4, 16 for IPv6. ReadAddressMember either has the
// bytes filled in directly or opens the address struct and checks the width against N.
template <typename Reader, std::size_t N>
void ReadValue(Reader& r, std::string_view name, std::array<std::uint8_t, N>& value) {
    value = ReadAddressMember<N>(r, name);
}
// An address list is a list of address structs, not of plain numbers, so each element is opened,
// checked for width N and finished by AddressFrom.
template <typename Reader, std::size_t N>
void ReadValue(Reader& r, std::string_view name, std::vector<std::array<std::uint8_t, N>>& value) {
    value = r.NestedStructs(name, [](Reader& e) { return AddressFrom<N>(e); });
}
// Declared before ReadMember because its calls are resolved among the overloads visible there.
// Argument-dependent lookup would not help later, since it does not look into the unnamed
// namespace.
template <typename Reader>
void ReadValue(Reader& r, std::string_view name, InterfaceHead& value);
// Takes the lists of structs that have a Table. Number and address lists match this template as
// well, but their own overloads are more specialized and win.
template <typename Reader, typename Value>
void ReadValue(Reader& r, std::string_view name, std::vector<Value>& value);

// Declared ahead because ReadMember and ReadMembers call each other, once for each level of
// nesting.
template <typename Reader, typename Value, typename... Members>
void ReadMembers(Reader& r, Value& value, const std::tuple<Members...>& members);

// Reads one table entry. A data member pointer goes to ReadValue; a Group opens the nested struct
// but keeps filling the same value, so EmulatedIf's IsRange lands in head.isRange directly. The
// choice must be if constexpr: a pointer has no names or members, and the other branch would not
// compile for it.
template <typename Reader, typename Value, typename Target>
void ReadMember(Reader& r, Value& value, const Member<Target>& member) {
    if constexpr (std::is_member_object_pointer_v<Target>) {
        ReadValue(r, member.name, value.*member.target);
    } else {
        Reader nested = r.Nested(member.name);
        nested.ExpectMembers(member.target.names);
        ReadMembers(nested, value, member.target.members);
        // Finishes the nested struct on its own, so a surplus member inside a group is caught
        // there and not taken for one of the outer struct.
        nested.Finish();
    }
}

template <typename Reader, typename Value, typename... Members>
void ReadMembers(Reader& r, Value& value, const std::tuple<Members...>& members) {
    // A fold over the comma operator runs from left to right, which the readers need, since each
    // call takes the next member on the wire.
    std::apply([&](const auto&... member) { (ReadMember(r, value, member), ...); }, members);
}

// A value of a type with a Table, its struct finished.
template <typename Value, typename Reader>
Value ReadStruct(Reader& r) {
    // Left without an initializer; the defaults in WireTypes.h give every field its start value.
    Value value;
    // The reader is told the expected names before the first member is taken, and Finish comes
    // only after the last.
    r.ExpectMembers(NAMES<Value>);
    ReadMembers(r, value, Table<Value>::members);
    r.Finish();
    return value;
}

template <typename Reader, typename Value>
void ReadValue(Reader& r, std::string_view name, std::vector<Value>& value) {
    // Elements are labelled with the table's what, not with the list's name: a bad element of
    // VlanInterfaceList is reported as VlanInterface.
    value = r.Structs(name, Table<Value>::what, [](Reader& e) { return ReadStruct<Value>(e); });
}

// Has no what, because a head is never a list element: it is read with Nested, which labels it
// after the layer around it, as in VlanInterface.NetworkInterface.
template <>
struct Table<InterfaceHead> {
    // NetworkEndpoint fills nothing, yet it must stay in the table: the reader would otherwise
    // meet it where it asks for IsRange and fail.
    static constexpr auto members = std::make_tuple(
        Member{"EmulatedIf", Nest(Member{"NetworkEndpoint", Nest()}, Member{"IsRange", &InterfaceHead::isRange},
                                  Member{"IsDirectlyConnected", &InterfaceHead::isDirectlyConnected})},
        Member{"IfCountPerLowerIf", &InterfaceHead::ifCountPerLowerIf},
        Member{"IfRecycleCount", &InterfaceHead::ifRecycleCount}, Member{"TotalCount", &InterfaceHead::totalCount},
        Member{"BllHandle", &InterfaceHead::bllHandle},
        Member{"AffiliatedInterface", &InterfaceHead::affiliatedInterface});
};

// The members an IPv6 and an IPv4 layer start with.
template <typename L>
constexpr auto IpStart() {
    // The twelve shared members end at GatewayRepeatCount because the two layers differ in order
    // after it. The pointers to inherited fields belong to the IpLayer base and apply to the
    // derived layer as well.
    return std::make_tuple(Member{"NetworkInterface", &L::head}, Member{"Address", &L::address},
                           Member{"AddrStep", &L::addrStep}, Member{"AddrStepMask", &L::addrStepMask},
                           Member{"SkipReserved", &L::skipReserved}, Member{"AddrList", &L::addrList},
                           Member{"AddrRepeatCount", &L::addrRepeatCount}, Member{"PrefixLength", &L::prefixLength},
                           Member{"EnableGatewayLearning", &L::enableGatewayLearning}, Member{"Gateway", &L::gateway},
                           Member{"GatewayStep", &L::gatewayStep},
                           Member{"GatewayRepeatCount", &L::gatewayRepeatCount});
}

template <>
struct Table<Ipv6Layer> {
    using L = Ipv6Layer;
    static constexpr const char* what = "Ipv6Interface";
    // GatewayList comes before GatewayRecycleCount here and after it in the IPv4 table. Moving
    // either into IpStart would break one of the two.
    static constexpr auto members = std::tuple_cat(
        IpStart<L>(),
        std::make_tuple(Member{"GatewayList", &L::gatewayList}, Member{"GatewayRecycleCount", &L::gatewayRecycleCount},
                        Member{"GatewayMac", &L::gatewayMac}, Member{"HopLimit", &L::hopLimit},
                        Member{"TrafficClass", &L::trafficClass}, Member{"FlowLabel", &L::flowLabel}));
};

template <>
struct Table<Ipv4Layer> {
    using L = Ipv4Layer;
    static constexpr const char* what = "Ipv4Interface";
    static constexpr auto members = std::tuple_cat(
        IpStart<L>(),
        std::make_tuple(Member{"GatewayRecycleCount", &L::gatewayRecycleCount}, Member{"GatewayList", &L::gatewayList},
                        Member{"GatewayMac", &L::gatewayMac}, Member{"Ttl", &L::ttl}, Member{"Tos", &L::tos}));
};

template <>
struct Table<EthIILayer> {
    using L = EthIILayer;
    static constexpr const char* what = "EthIIInterface";
    static constexpr auto members = std::make_tuple(
        Member{"NetworkInterface", &L::head}, Member{"SourceMac", &L::sourceMac}, Member{"SrcMacStep", &L::srcMacStep},
        Member{"SrcMacList", &L::srcMacList}, Member{"SrcMacStepMask", &L::srcMacStepMask},
        Member{"SrcMacRepeatCount", &L::srcMacRepeatCount});
};

template <>
struct Table<VlanLayer> {
    using L = VlanLayer;
    static constexpr const char* what = "VlanInterface";
    static constexpr auto members = std::make_tuple(
        Member{"NetworkInterface", &L::head}, Member{"VlanId", &L::vlanId}, Member{"IdStep", &L::idStep},
        Member{"IdList", &L::idList}, Member{"IdRepeatCount", &L::idRepeatCount}, Member{"Priority", &L::priority},
        Member{"Cfi", &L::cfi}, Member{"Tpid", &L::tpid});
};

template <>
struct Table<MplsLayer> {
    using L = MplsLayer;
    static constexpr const char* what = "MplsInterface";
    // TTL is written in capitals here but Ttl in the IPv4 table; the name has to be the one the
    // wire carries.
    static constexpr auto members = std::make_tuple(
        Member{"NetworkInterface", &L::head}, Member{"Label", &L::label},
        Member{"LabelResolveState", &L::labelResolveState}, Member{"LabelStep", &L::labelStep},
        Member{"LabelList", &L::labelList}, Member{"LabelRepeatCount", &L::labelRepeatCount},
        Member{"ExperimentalBits", &L::experimentalBits}, Member{"TTL", &L::ttl}, Member{"StackBit", &L::stackBit},
        Member{"DstMac", &L::dstMac}, Member{"BindCount", &L::bindCount});
};

template <>
struct Table<PppLayer> {
    static constexpr const char* what = "PppInterface";
    static constexpr auto members =
        std::make_tuple(Member{"NetworkInterface", &PppLayer::head}, Member{"ProtocolId", &PppLayer::protocolId});
};

template <>
struct Table<HdlcLayer> {
    static constexpr const char* what = "HdlcInterface";
    static constexpr auto members =
        std::make_tuple(Member{"NetworkInterface", &HdlcLayer::head}, Member{"ProtocolType", &HdlcLayer::protocolType});
};

template <>
struct Table<PppoeLayer> {
    using L = PppoeLayer;
    static constexpr const char* what = "PppoeInterface";
    // The list comes before its repeat count, as in the VLAN and MPLS tables, but L2TPv2 sends
    // them the other way round.
    static constexpr auto members =
        std::make_tuple(Member{"NetworkInterface", &L::head}, Member{"SessionId", &L::sessionId},
                        Member{"SessionIdStep", &L::sessionIdStep}, Member{"SessionIdList", &L::sessionIdList},
                        Member{"SessionIdRepeatCount", &L::sessionIdRepeatCount},
                        Member{"PeerMacAddr", &L::peerMacAddr}, Member{"PeerMacAddrList", &L::peerMacAddrList});
};

template <>
struct Table<GreLayer> {
    using L = GreLayer;
    static constexpr const char* what = "GreInterface";
    static constexpr auto members = std::make_tuple(
        Member{"NetworkInterface", &L::head}, Member{"ChecksumEnabled", &L::checksumEnabled},
        Member{"InFlowKeyFieldEnabled", &L::inFlowKeyFieldEnabled}, Member{"RxFlowKeyField", &L::rxFlowKeyField},
        Member{"OutFlowKeyFieldEnabled", &L::outFlowKeyFieldEnabled}, Member{"TxFlowKeyField", &L::txFlowKeyField},
        Member{"SeqNumEnabled", &L::seqNumEnabled}, Member{"RemoteTunnelEndPointV4", &L::remoteTunnelEndPointV4},
        Member{"RemoteTunnelEndPointV6", &L::remoteTunnelEndPointV6});
};

template <>
struct Table<WimaxLayer> {
    using L = WimaxLayer;
    static constexpr const char* what = "WimaxInterface";
    static constexpr auto members =
        std::make_tuple(Member{"NetworkInterface", &L::head}, Member{"SsMac", &L::ssMac},
                        Member{"SsMacStep", &L::ssMacStep}, Member{"SsMacList", &L::ssMacList},
                        Member{"SsMacStepMask", &L::ssMacStepMask}, Member{"SsMacRepeatCount", &L::ssMacRepeatCount},
                        Member{"TransceiverMac", &L::transceiverMac}, Member{"SecondMgmtCid", &L::secondMgmtCid});
};

template <>
struct Table<L2tpv2Layer> {
    using L = L2tpv2Layer;
    static constexpr const char* what = "L2tpv2Interface";
    // In this table each repeat count comes before its list, so an order copied from another layer
    // would fail at the first swapped name.
    static constexpr auto members = std::make_tuple(
        Member{"NetworkInterface", &L::head}, Member{"RemoteIpv4Addr", &L::remoteIpv4Addr},
        Member{"RemoteIpv4AddrStep", &L::remoteIpv4AddrStep},
        Member{"RemoteIpv4AddrStepMask", &L::remoteIpv4AddrStepMask},
        Member{"RemoteIpv4AddrRepeatCount", &L::remoteIpv4AddrRepeatCount},
        Member{"RemoteIpv4AddrList", &L::remoteIpv4AddrList}, Member{"LocalTunnelId", &L::localTunnelId},
        Member{"LocalTunnelIdStep", &L::localTunnelIdStep},
        Member{"LocalTunnelIdRepeatCount", &L::localTunnelIdRepeatCount},
        Member{"LocalTunnelIdList", &L::localTunnelIdList}, Member{"LocalSessionId", &L::localSessionId},
        Member{"LocalSessionIdStep", &L::localSessionIdStep},
        Member{"LocalSessionIdRepeatCount", &L::localSessionIdRepeatCount},
        Member{"LocalSessionIdList", &L::localSessionIdList}, Member{"RemoteTunnelIdList", &L::remoteTunnelIdList},
        Member{"RemoteSessionIdList", &L::remoteSessionIdList}, Member{"UdpChecksumEnabled", &L::udpChecksumEnabled},
        Member{"UdpSrcPort", &L::udpSrcPort}, Member{"UdpSrcPortStep", &L::udpSrcPortStep},
        Member{"UdpSrcPortRepeatCount", &L::udpSrcPortRepeatCount}, Member{"UdpSrcPortList", &L::udpSrcPortList},
        Member{"UdpDstPortList", &L::udpDstPortList}, Member{"UseSeq", &L::useSeq}, Member{"UseLength", &L::useLength},
        Member{"UseOffset", &L::useOffset}, Member{"UsePriority", &L::usePriority});
};

template <>
struct Table<ItagLayer> {
    using L = ItagLayer;
    static constexpr const char* what = "ItagInterface";
    static constexpr auto members = std::make_tuple(
        Member{"NetworkInterface", &L::head}, Member{"Isid", &L::isid}, Member{"IsidStep", &L::isidStep},
        Member{"IsidList", &L::isidList}, Member{"IsidRepeatCount", &L::isidRepeatCount},
        Member{"Priority", &L::priority}, Member{"DropEligible", &L::dropEligible},
        Member{"NoCustomerAddresses", &L::noCustomerAddresses}, Member{"ReservedBits1", &L::reservedBits1},
        Member{"ReservedBits2", &L::reservedBits2}, Member{"BackboneDstMac", &L::backboneDstMac});
};

template <>
struct Table<LayerRef> {
    static constexpr const char* what = "IfDescriptor";
    // These names start in lower case, as does ifDescriptors below, unlike those of the layer
    // structs.
    static constexpr auto members =
        std::make_tuple(Member{"ifType", &LayerRef::type}, Member{"indexInList", &LayerRef::indexInList});
};

template <>
struct Table<InterfaceStack> {
    using S = InterfaceStack;
    static constexpr const char* what = "NetworkInterfaceStack";
    // The descriptors come first on the wire, before the lists they index, so a reference cannot
    // be checked while it is being read; that waits until the whole stack is in.
    static constexpr auto members =
        std::make_tuple(Member{"ifDescriptors", &S::layers}, Member{"Ipv6InterfaceList", &S::ipv6},
                        Member{"Ipv4InterfaceList", &S::ipv4}, Member{"EthIIInterfaceList", &S::ethII},
                        Member{"VlanInterfaceList", &S::vlan}, Member{"MplsInterfaceList", &S::mpls},
                        Member{"PppInterfaceList", &S::ppp}, Member{"PppoeInterfaceList", &S::pppoe},
                        Member{"GreInterfaceList", &S::gre}, Member{"HdlcInterfaceList", &S::hdlc},
                        Member{"WimaxInterfaceList", &S::wimax}, Member{"L2tpv2InterfaceList", &S::l2tpv2},
                        Member{"ItagInterfaceList", &S::itag});
};

template <typename Reader>
void ReadValue(Reader& r, std::string_view name, InterfaceHead& value) {
    // Takes the same steps as ReadStruct, but fills the head inside the layer in place and opens
    // the nested struct itself.
    Reader head = r.Nested(name);
    head.ExpectMembers(NAMES<InterfaceHead>);
    ReadMembers(head, value, Table<InterfaceHead>::members);
    head.Finish();
}

std::size_t ListSize(const InterfaceStack& stack, LayerType type) {
    // Without a default case, compilers that check switches over enumerations can warn when a new
    // LayerType has no case here.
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
    // Reached only for a number outside the enumeration. A size of 0 makes CheckLayerRefs refuse
    // whatever index comes with it.
    return 0;
}

void CheckLayerRefs(const InterfaceStack& stack) {
    for (const LayerRef& ref : stack.layers) {
        // An index equal to the size is already one too far: with one IPv4 layer, index 1 throws,
        // and for an empty list even index 0 does. A stack without layers passes.
        if (ref.indexInList >= ListSize(stack, ref.type)) {
            throw WireFormatError("NetworkInterfaceStack: layer " +
                                  wynrpc::rvs_enum_to_string(static_cast<std::int32_t>(ref.type), LAYER_TYPE_NAMES) +
                                  " index " + std::to_string(ref.indexInList) + " beyond its list");
        }
    }
}

// Both kinds of reader come through here, so each stack that leaves this code has had its
// references checked.
template <typename Reader>
InterfaceStack ReadStack(Reader& r) {
    InterfaceStack stack = ReadStruct<InterfaceStack>(r);
    CheckLayerRefs(stack);
    return stack;
}

}  // namespace

InterfaceStack ReadInterfaceStack(const wynrpc::Rv_struct& s) {
    StrictStructReader r(s, Table<InterfaceStack>::what);
    return ReadStack(r);
}

// Keeps the order of the array. One malformed stack throws out of the whole call, and the stacks
// read before it are dropped.
std::vector<InterfaceStack> ReadInterfaceStackList(const wynrpc::Rv_array& stacks) {
    return ReadStructList(stacks, ReadInterfaceStack);
}

// The same result as from a decoded array, but with each stack read straight from the stream, so
// no decoded copy of the list is needed.
std::vector<InterfaceStack> ReadInterfaceStackList(StrictStreamReader& r, std::string_view name) {
    return r.Structs(name, Table<InterfaceStack>::what, [](StrictStreamReader& e) { return ReadStack(e); });
}

// Hands each stack to visit once it is read and checked, without collecting them. When a later
// stack is malformed, visit has already seen the earlier ones, so a caller must be ready to drop
// or undo what it did with them.
std::uint32_t ReadInterfaceStackList(StrictStreamReader& r, std::string_view name, const StackVisitor& visit) {
    return r.ForEachStruct(name, Table<InterfaceStack>::what,
                           [&visit](StrictStreamReader& e, std::uint32_t count) { visit(ReadStack(e), count); });
}

}  // namespace chassis::il::wire
