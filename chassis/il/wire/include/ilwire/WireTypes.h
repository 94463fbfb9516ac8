// The chassis's own plain values of the IL messages: what the plug-in asks for (interface stacks,
// learning and notifier requests, learning parameters, ping commands) and what the chassis answers
// (handles, learning states, learned MACs and results, counters, command output). Addresses are bytes in
// wire order. Every value starts zeroed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace chassis::il::wire {

using MacBytes = std::array<std::uint8_t, 6>;
using Ipv4Bytes = std::array<std::uint8_t, 4>;
using Ipv6Bytes = std::array<std::uint8_t, 16>;
using U32List = std::vector<std::uint32_t>;
using U16List = std::vector<std::uint16_t>;

// ---- interface stacks

struct InterfaceHead {
    // This flag and the next sit in a nested EmulatedIf struct on the wire. The reader's table
    // flattens them into this head, beside the counts that follow that struct.
    bool isRange = false;
    bool isDirectlyConnected = false;
    std::uint32_t ifCountPerLowerIf = 0;
    std::uint32_t ifRecycleCount = 0;
    std::uint32_t totalCount = 0;
    std::uint32_t bllHandle = 0;
    std::uint32_t affiliatedInterface = 0;

    // Defaulted equality compares all fields, so a field added later takes part without further
    // code.
    friend bool operator==(const InterfaceHead&, const InterfaceHead&) = default;
};

// The fields an IPv4 and an IPv6 layer share (their wire order differs, see the readers).
template <typename Address>
struct IpLayer {
    // Read first in each layer type, from the member NetworkInterface.
    InterfaceHead head;
    // The braces matter: ReadStruct declares its value without an initializer, and a std::array of
    // bytes left bare would then start with indeterminate contents.
    Address address{};
    Address addrStep{};
    Address addrStepMask{};
    bool skipReserved = false;
    // Each element comes from a struct of its own that must hold exactly 4 or 16 bytes, so an
    // address of another width fails instead of being padded or cut.
    std::vector<Address> addrList;
    std::uint32_t addrRepeatCount = 0;
    std::uint8_t prefixLength = 0;
    bool enableGatewayLearning = false;
    Address gateway{};
    Address gatewayStep{};
    std::uint32_t gatewayRepeatCount = 0;
    // IPv6 sends this list before gatewayRecycleCount, IPv4 after it. The order of the fields here
    // does not steer the reading; the member tables do.
    std::vector<Address> gatewayList;
    std::uint32_t gatewayRecycleCount = 0;
    MacBytes gatewayMac{};

    friend bool operator==(const IpLayer&, const IpLayer&) = default;
};

// Equality covers the IpLayer base as well as the fields added here, since a defaulted operator
// compares base classes first.
struct Ipv6Layer : IpLayer<Ipv6Bytes> {
    std::uint8_t hopLimit = 0;
    std::uint8_t trafficClass = 0;
    // An IPv6 flow label has 20 bits; the field keeps the whole 32-bit number as it was sent.
    std::uint32_t flowLabel = 0;

    friend bool operator==(const Ipv6Layer&, const Ipv6Layer&) = default;
};

struct Ipv4Layer : IpLayer<Ipv4Bytes> {
    std::uint8_t ttl = 0;
    std::uint8_t tos = 0;

    friend bool operator==(const Ipv4Layer&, const Ipv4Layer&) = default;
};

struct EthIILayer {
    InterfaceHead head;
    MacBytes sourceMac{};
    MacBytes srcMacStep{};
    std::vector<MacBytes> srcMacList;
    MacBytes srcMacStepMask{};
    std::uint32_t srcMacRepeatCount = 0;

    friend bool operator==(const EthIILayer&, const EthIILayer&) = default;
};

struct VlanLayer {
    InterfaceHead head;
    std::uint16_t vlanId = 0;
    // Signed, unlike vlanId, so that a step can count down. It is read as an int16, and the wire
    // must send that kind.
    std::int16_t idStep = 0;
    U16List idList;
    std::uint16_t idRepeatCount = 0;
    std::uint8_t priority = 0;
    // A number, not a bool: the field's type picks the reader call, so this one expects a uint8 on
    // the wire, and a bool here would make the reader ask for another kind.
    std::uint8_t cfi = 0;
    std::uint16_t tpid = 0;

    friend bool operator==(const VlanLayer&, const VlanLayer&) = default;
};

struct MplsLayer {
    InterfaceHead head;
    std::uint32_t label = 0;
    std::uint8_t labelResolveState = 0;
    std::int32_t labelStep = 0;
    U32List labelList;
    // 16 bits wide, as in the VLAN and PPPoE layers, while the IP, Ethernet, WiMAX, L2TPv2 and
    // Itag layers repeat with 32 bits. The width has to match the wire.
    std::uint16_t labelRepeatCount = 0;
    std::uint8_t experimentalBits = 0;
    std::uint8_t ttl = 0;
    std::uint8_t stackBit = 0;
    MacBytes dstMac{};
    std::uint32_t bindCount = 0;

    friend bool operator==(const MplsLayer&, const MplsLayer&) = default;
};

struct PppLayer {
    InterfaceHead head;
    std::uint16_t protocolId = 0;

    friend bool operator==(const PppLayer&, const PppLayer&) = default;
};

struct HdlcLayer {
    InterfaceHead head;
    std::uint16_t protocolType = 0;

    friend bool operator==(const HdlcLayer&, const HdlcLayer&) = default;
};

struct PppoeLayer {
    InterfaceHead head;
    std::uint16_t sessionId = 0;
    std::int16_t sessionIdStep = 0;
    U16List sessionIdList;
    std::uint16_t sessionIdRepeatCount = 0;
    MacBytes peerMacAddr{};
    std::vector<MacBytes> peerMacAddrList;

    friend bool operator==(const PppoeLayer&, const PppoeLayer&) = default;
};

struct GreLayer {
    InterfaceHead head;
    bool checksumEnabled = false;
    bool inFlowKeyFieldEnabled = false;
    std::uint32_t rxFlowKeyField = 0;
    bool outFlowKeyFieldEnabled = false;
    std::uint32_t txFlowKeyField = 0;
    bool seqNumEnabled = false;
    // Both endpoints are members of the wire struct and both get read; no field of this layer says
    // which one applies.
    Ipv4Bytes remoteTunnelEndPointV4{};
    Ipv6Bytes remoteTunnelEndPointV6{};

    friend bool operator==(const GreLayer&, const GreLayer&) = default;
};

struct WimaxLayer {
    InterfaceHead head;
    MacBytes ssMac{};
    MacBytes ssMacStep{};
    std::vector<MacBytes> ssMacList;
    MacBytes ssMacStepMask{};
    std::uint32_t ssMacRepeatCount = 0;
    MacBytes transceiverMac{};
    std::uint16_t secondMgmtCid = 0;

    friend bool operator==(const WimaxLayer&, const WimaxLayer&) = default;
};

struct L2tpv2Layer {
    InterfaceHead head;
    Ipv4Bytes remoteIpv4Addr{};
    Ipv4Bytes remoteIpv4AddrStep{};
    Ipv4Bytes remoteIpv4AddrStepMask{};
    std::uint32_t remoteIpv4AddrRepeatCount = 0;
    std::vector<Ipv4Bytes> remoteIpv4AddrList;
    std::uint16_t localTunnelId = 0;
    std::int16_t localTunnelIdStep = 0;
    std::uint32_t localTunnelIdRepeatCount = 0;
    U16List localTunnelIdList;
    std::uint16_t localSessionId = 0;
    std::int16_t localSessionIdStep = 0;
    std::uint32_t localSessionIdRepeatCount = 0;
    U16List localSessionIdList;
    // The remote IDs come as lists only, without the start value, step and repeat count that the
    // local ones have.
    U16List remoteTunnelIdList;
    U16List remoteSessionIdList;
    bool udpChecksumEnabled = false;
    std::uint16_t udpSrcPort = 0;
    std::int16_t udpSrcPortStep = 0;
    std::uint32_t udpSrcPortRepeatCount = 0;
    U16List udpSrcPortList;
    U16List udpDstPortList;
    bool useSeq = false;
    bool useLength = false;
    bool useOffset = false;
    bool usePriority = false;

    friend bool operator==(const L2tpv2Layer&, const L2tpv2Layer&) = default;
};

struct ItagLayer {
    InterfaceHead head;
    std::uint32_t isid = 0;
    std::int32_t isidStep = 0;
    U32List isidList;
    std::uint32_t isidRepeatCount = 0;
    std::uint8_t priority = 0;
    bool dropEligible = false;
    bool noCustomerAddresses = false;
    std::uint8_t reservedBits1 = 0;
    std::uint8_t reservedBits2 = 0;
    MacBytes backboneDstMac{};

    friend bool operator==(const ItagLayer&, const ItagLayer&) = default;
};

// The values run from 0 for Ipv6 to 11 for Itag and are cast from what LAYER_TYPE_NAMES gives for
// a name. A new type therefore needs an entry there, a list in InterfaceStack with its member
// table, and a case in ListSize.
enum class LayerType : std::int32_t { Ipv6, Ipv4, EthII, Vlan, Mpls, Ppp, Pppoe, Gre, Hdlc, Wimax, L2tpv2, Itag };

// One layer of a stack: its type and the index of its values in that type's list.
struct LayerRef {
    // A default LayerRef means the first IPv6 layer; there is no value that stands for no layer.
    LayerType type = LayerType::Ipv6;
    // Counts from 0 within the list of its own type: with two VLAN layers, 0 and 1 are valid and 2
    // makes the reader throw WireFormatError.
    std::uint32_t indexInList = 0;

    friend bool operator==(const LayerRef&, const LayerRef&) = default;
};

// One interface's stack, its layers top first and the layer nearest the wire last.
struct InterfaceStack {
    // Only this list gives the order across types. IPv4 over two VLAN tags over Ethernet can read
    // {Ipv4, 0}, {Vlan, 0}, {Vlan, 1}, {EthII, 0}, where vlan[0] is the upper tag.
    std::vector<LayerRef> layers;
    std::vector<Ipv6Layer> ipv6;
    std::vector<Ipv4Layer> ipv4;
    std::vector<EthIILayer> ethII;
    std::vector<VlanLayer> vlan;
    std::vector<MplsLayer> mpls;
    std::vector<PppLayer> ppp;
    std::vector<PppoeLayer> pppoe;
    std::vector<GreLayer> gre;
    std::vector<HdlcLayer> hdlc;
    std::vector<WimaxLayer> wimax;
    std::vector<L2tpv2Layer> l2tpv2;
    std::vector<ItagLayer> itag;

    // The indexes are compared too, so two stacks that describe the same layers but store them in
    // another list order are unequal.
    friend bool operator==(const InterfaceStack&, const InterfaceStack&) = default;
};

// ---- learning_1

// The union of an IPv4 or IPv6 address; None when it holds neither.
enum class TargetKind : std::uint8_t { None, Ipv4, Ipv6 };

// Equality compares all 16 bytes whatever the kind. Two equal IPv4 targets match only if bytes 4
// to 15 agree as well, which holds while those keep their starting zeros.
struct TargetAddress {
    TargetKind kind = TargetKind::None;
    // IPv4 uses the first 4 bytes.
    Ipv6Bytes bytes{};

    friend bool operator==(const TargetAddress&, const TargetAddress&) = default;
};

struct InterfaceTarget {
    std::uint32_t ifHandle = 0;
    TargetAddress targetAddress;

    friend bool operator==(const InterfaceTarget&, const InterfaceTarget&) = default;
};

// Interfaces come with a target address each here, where the stop and result requests carry bare
// handles.
struct StartLearningRequest {
    U32List streamBlockIndexList;
    std::vector<InterfaceTarget> ifList;
    bool reqAsyncNotification = false;
    std::uint32_t bllAsyncNotifierId = 0;
    std::uint32_t bllAsyncNotifierIntervalMsec = 0;

    friend bool operator==(const StartLearningRequest&, const StartLearningRequest&) = default;
};

// StopLearning and GetLearningResult.
struct StreamAndInterfaceLists {
    U32List streamBlockIndexList;
    U32List ifHandleList;

    friend bool operator==(const StreamAndInterfaceLists&, const StreamAndInterfaceLists&) = default;
};

struct StateNotifierRequest {
    U32List streamBlockIndexList;
    U32List ifHandleList;
    std::uint32_t bllAsyncNotifierId = 0;
    std::uint32_t bllAsyncNotifierIntervalMsec = 0;

    friend bool operator==(const StateNotifierRequest&, const StateNotifierRequest&) = default;
};

// Carries no lists, so it cannot narrow the notifier to particular stream blocks or interfaces as
// StateNotifierRequest can.
struct StatsNotifierRequest {
    std::uint32_t bllAsyncNotifierId = 0;
    std::uint32_t bllAsyncNotifierIntervalMsec = 0;

    friend bool operator==(const StatsNotifierRequest&, const StatsNotifierRequest&) = default;
};

struct UpdateInterfacesRequest {
    U32List ifHandleList;
    std::vector<InterfaceStack> ifStackList;

    friend bool operator==(const UpdateInterfacesRequest&, const UpdateInterfacesRequest&) = default;
};

// Unlike the request types above, this one, NdParams and LearningParams have no equality operator;
// comparing two of them needs one added.
struct ArpParams {
    std::uint32_t ratePps = 0;
    std::uint32_t maxBurst = 0;
    bool cyclicAddressExpansion = false;
    bool dupGatewayDetection = false;
    std::uint8_t retryCount = 0;
    std::uint32_t retryTimeoutMsec = 0;
    bool replyReqs = false;
    bool replyAllReqsUniqueMac = false;
    std::uint16_t uniqueMacPattern = 0;
    bool allowGratuitousRequests = false;
    bool allowUnsolicitedReplies = false;
};

// Differs from ArpParams in its retries, where rs and ns each have a count and a timeout of their
// own, and in having no allowGratuitousRequests.
struct NdParams {
    std::uint32_t ratePps = 0;
    std::uint32_t maxBurst = 0;
    bool cyclicAddressExpansion = false;
    bool dupGatewayDetection = false;
    std::uint8_t rsRetryCount = 0;
    std::uint32_t rsRetryTimeoutMsec = 0;
    std::uint8_t nsRetryCount = 0;
    std::uint32_t nsRetryTimeoutMsec = 0;
    bool replyReqs = false;
    bool replyAllReqsUniqueMac = false;
    std::uint16_t uniqueMacPattern = 0;
    bool allowUnsolicitedReplies = false;
};

struct LearningParams {
    ArpParams arp;
    NdParams nd;
};

// ReadLearningState gets a state by its name, and LEARNING_STATE_NAMES pairs names with numbers,
// so the values here and in that table must stay in step.
enum class LearningState : std::int32_t {
    Idle = 0,
    LearningMac = 1,
    RetryingMac = 2,
    LearningGateway = 3,
    RetryingGateway = 4,
    Successful = 5,
    Failure = 6,
};

// Index-parallel lists of items (stream blocks or interfaces) with their state and learned MAC.
struct StateNotification {
    std::uint32_t bllAsyncNotifierId = 0;
    U32List streamBlockIndexList;
    // With block indexes {4, 9} and states {Successful, Failure}, block 9 is the one that failed,
    // and its MAC is entry 1 of the next list.
    std::vector<LearningState> streamBlockLearningStateList;
    std::vector<MacBytes> streamBlockLearnedMacList;
    U32List ifHandleList;
    std::vector<LearningState> ifLearningStateList;
    std::vector<MacBytes> ifLearnedMacList;
};

// What one stream block or interface learned. StateNotification has room for one MAC per item;
// here an item can carry several addresses and MACs.
struct LearnedEntry {
    std::vector<TargetAddress> sourceAddressList;
    std::vector<TargetAddress> targetAddressList;
    std::vector<MacBytes> learnedMacList;
};

struct LearningResultResponse {
    U32List streamIndexList;
    std::vector<LearningState> streamLearningStateList;
    std::vector<LearnedEntry> streamLearningResultList;
    U32List ifHandleList;
    std::vector<LearningState> ifLearningStateList;
    std::vector<LearnedEntry> ifLearningResultList;
};

// Unsigned 32-bit counters go from 4294967295 back to 0. The difference of two readings, taken as
// uint32, still comes out right across one such wrap.
struct ArpCounters {
    std::uint32_t txArpRequests = 0;
    std::uint32_t txArpReplies = 0;
    std::uint32_t rxArpRequests = 0;
    std::uint32_t rxArpGratuitousRequests = 0;
    std::uint32_t rxArpReplies = 0;
    std::uint32_t rxArpHeaderErrors = 0;
};

struct NdCounters {
    std::uint32_t txNeighborSolicitations = 0;
    std::uint32_t txNeighborAdvertisements = 0;
    std::uint32_t rxNeighborSolicitations = 0;
    std::uint32_t rxNeighborAdvertisements = 0;
    std::uint32_t txRouterSolicitations = 0;
    std::uint32_t rxRouterAdvertisements = 0;
    // From here on the counters are of receive errors, split by what was wrong; those above count
    // messages by type and direction.
    std::uint32_t rxIpV6HopLimitErrors = 0;
    std::uint32_t rxIpV6PayloadLengthErrors = 0;
    std::uint32_t rxIcmpV6ChecksumErrors = 0;
    std::uint32_t rxIcmpV6CodeErrors = 0;
    std::uint32_t rxIcmpV6LengthErrors = 0;
    std::uint32_t rxNDSourceAddressErrors = 0;
    std::uint32_t rxNDDestAddressErrors = 0;
    std::uint32_t rxNDTargetAddressErrors = 0;
    std::uint32_t rxNDOptionErrors = 0;
};

// ---- PortInterface_1 and command_2

struct MapIfBlockIndexRequest {
    U32List ifHandleList;
    U32List ifBlockIndexList;

    friend bool operator==(const MapIfBlockIndexRequest&, const MapIfBlockIndexRequest&) = default;
};

// ReadExecBgRequest fills the fields in the order they have here, which is also their order on the
// wire.
struct ExecBgRequest {
    std::string command;
    bool asyncOutput = false;
    std::uint32_t notifyId = 0;

    friend bool operator==(const ExecBgRequest&, const ExecBgRequest&) = default;
};

}  // namespace chassis::il::wire
