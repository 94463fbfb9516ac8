/*
 * Fills caller-supplied wynrpc messages with learning_1 replies and notifications. Each Write
 * function calls BeginReply first, with the message type and name, and then adds its members under
 * IL_GROUP. Nested values are built bottom-up by the New helpers, which return raw pointers that
 * the caller must pass straight on to an add_member_and_own call. WriteEmptyResponse stops after
 * BeginReply, for requests whose answer carries no members.
 */
#include <ilwire/LearningReplyWriter.h>

#include <ilwire/WireValues.h>

#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_struct.h>

#include <memory>

namespace chassis::il::wire {

namespace {

// NewEntryArray sets members by their position in this table, so reordering the names means
// changing the indexes 0, 1 and 2 there too. The nullptr marks the end, as no count is passed
// along with the table.
const char* const ENTRY_NAMES[] = {"sourceAddressList", "targetAddressList", "learnedMacList", nullptr};

// Builds the union form of an address: one member named after the kind, or an empty struct for a
// kind that is neither Ipv4 nor Ipv6. ReadTargetUnion on the request side uses the same shape.
wynrpc::Rv_struct* NewTargetAddress(const TargetAddress& target) {
    auto address = std::make_unique<wynrpc::Rv_struct>();
    if (target.kind == TargetKind::Ipv4) {
        // The byte array is sized for IPv6, and an IPv4 address occupies its first four bytes, so
        // only those are passed on.
        address->add_member_and_own("ipv4", NewAddressStruct(std::span(target.bytes).first<4>()));
    } else if (target.kind == TargetKind::Ipv6) {
        address->add_member_and_own("ipv6", NewAddressStruct(target.bytes));
    }
    // Until this point the unique_ptr frees the struct if adding a member throws; from here the
    // caller owns it.
    return address.release();
}

// Gives one element per target in the same order. A target without an address still takes its
// place as an empty struct, and an empty list gives an empty array rather than null.
wynrpc::Rv_array* NewTargetArray(const std::vector<TargetAddress>& targets) {
    auto array = std::make_unique<wynrpc::Rv_array>();
    for (const TargetAddress& target : targets) array->add_member_and_own(NewTargetAddress(target));
    return array.release();
}

// An entry with two IPv4 sources, no targets and one MAC becomes a struct whose sourceAddressList
// has two ipv4 structs, whose targetAddressList is empty and whose learnedMacList comes from that
// one MAC. All three members are present whatever the lists hold.
wynrpc::Rv_array* NewEntryArray(const std::vector<LearnedEntry>& entries) {
    auto array = std::make_unique<wynrpc::Rv_array>();
    for (const LearnedEntry& entry : entries) {
        auto s = std::make_unique<wynrpc::Rv_prenamed_struct>(ENTRY_NAMES);
        s->add_member_and_own(0, NewTargetArray(entry.sourceAddressList));
        s->add_member_and_own(1, NewTargetArray(entry.targetAddressList));
        s->add_member_and_own(2, NewMacArray(entry.learnedMacList));
        array->add_member_and_own(s.release());
    }
    return array.release();
}

// Hands the array over to the message, so the pointer must come fresh from a New helper and not be
// freed by the caller.
void AddArray(wynrpc::Message& message, std::string_view name, wynrpc::Rv_array* array) {
    message.add_member_and_own(IL_GROUP, name, array);
}

// The strings are the names sent on the wire, so renaming a counter field must leave them as they
// are.
wynrpc::Rv_struct* NewArpStats(const ArpCounters& c) {
    auto s = std::make_unique<wynrpc::Rv_struct>();
    s->add_member("txArpRequests", c.txArpRequests);
    s->add_member("txArpReplies", c.txArpReplies);
    s->add_member("rxArpRequests", c.rxArpRequests);
    s->add_member("rxArpGratuitousRequests", c.rxArpGratuitousRequests);
    s->add_member("rxArpReplies", c.rxArpReplies);
    s->add_member("rxArpHeaderErrors", c.rxArpHeaderErrors);
    return s.release();
}

wynrpc::Rv_struct* NewNdStats(const NdCounters& c) {
    auto s = std::make_unique<wynrpc::Rv_struct>();
    s->add_member("txNeighborSolicitations", c.txNeighborSolicitations);
    s->add_member("txNeighborAdvertisements", c.txNeighborAdvertisements);
    s->add_member("rxNeighborSolicitations", c.rxNeighborSolicitations);
    s->add_member("rxNeighborAdvertisements", c.rxNeighborAdvertisements);
    s->add_member("txRouterSolicitations", c.txRouterSolicitations);
    s->add_member("rxRouterAdvertisements", c.rxRouterAdvertisements);
    s->add_member("rxIpV6HopLimitErrors", c.rxIpV6HopLimitErrors);
    s->add_member("rxIpV6PayloadLengthErrors", c.rxIpV6PayloadLengthErrors);
    s->add_member("rxIcmpV6ChecksumErrors", c.rxIcmpV6ChecksumErrors);
    s->add_member("rxIcmpV6CodeErrors", c.rxIcmpV6CodeErrors);
    s->add_member("rxIcmpV6LengthErrors", c.rxIcmpV6LengthErrors);
    s->add_member("rxNDSourceAddressErrors", c.rxNDSourceAddressErrors);
    s->add_member("rxNDDestAddressErrors", c.rxNDDestAddressErrors);
    s->add_member("rxNDTargetAddressErrors", c.rxNDTargetAddressErrors);
    s->add_member("rxNDOptionErrors", c.rxNDOptionErrors);
    return s.release();
}

}  // namespace

void WriteEmptyResponse(wynrpc::Message& response, std::string_view requestName) {
    BeginReply(response, wynrpc::MSG_TYPE_RESPONSE, requestName);
}

// The request name comes from the caller, so requests that are answered with just a handle list
// can share this function.
void WriteIlHandleListResponse(wynrpc::Message& response, std::string_view requestName, const U32List& ilHandles) {
    BeginReply(response, wynrpc::MSG_TYPE_RESPONSE, requestName);
    AddArray(response, "ilHandleList", NewU32Array(ilHandles));
}

void WriteStartLearningResponse(wynrpc::Message& response, const U32List& streamBlockSizes) {
    BeginReply(response, wynrpc::MSG_TYPE_RESPONSE, "learning_1.StartLearning");
    AddArray(response, "streamBlockSizes", NewU32Array(streamBlockSizes));
}

// Sends two groups of three lists, first for stream blocks and then for interfaces. Each list is
// written at the length it has, with no comparison between them, so matching positions are up to
// the caller.
void WriteStateNotification(wynrpc::Message& notification, const StateNotification& state) {
    BeginReply(notification, wynrpc::MSG_TYPE_NOTIFICATION, "learning_1.StateNotification");
    notification.add_member(IL_GROUP, "bllAsyncNotifierId", state.bllAsyncNotifierId);
    AddArray(notification, "streamBlockIndexList", NewU32Array(state.streamBlockIndexList));
    AddArray(notification, "streamBlockLearningStateList", NewStateArray(state.streamBlockLearningStateList));
    AddArray(notification, "streamBlockLearnedMacList", NewMacArray(state.streamBlockLearnedMacList));
    AddArray(notification, "ifHandleList", NewU32Array(state.ifHandleList));
    AddArray(notification, "ifLearningStateList", NewStateArray(state.ifLearningStateList));
    AddArray(notification, "ifLearnedMacList", NewMacArray(state.ifLearnedMacList));
}

// Lays out streams and then interfaces like the state notification, but the result lists hold full
// entries with source, target and MAC lists instead of MACs alone. No notifier id is sent, as this
// answers a request.
void WriteLearningResultResponse(wynrpc::Message& response, const LearningResultResponse& result) {
    BeginReply(response, wynrpc::MSG_TYPE_RESPONSE, "learning_1.GetLearningResult");
    AddArray(response, "streamIndexList", NewU32Array(result.streamIndexList));
    AddArray(response, "streamLearningStateList", NewStateArray(result.streamLearningStateList));
    AddArray(response, "streamLearningResultList", NewEntryArray(result.streamLearningResultList));
    AddArray(response, "ifHandleList", NewU32Array(result.ifHandleList));
    AddArray(response, "ifLearningStateList", NewStateArray(result.ifLearningStateList));
    AddArray(response, "ifLearningResultList", NewEntryArray(result.ifLearningResultList));
}

// Both counter structs are sent each time, even when all their counters are zero.
void WriteStatsNotification(wynrpc::Message& notification, std::uint32_t notifierId, const ArpCounters& arp,
                            const NdCounters& nd) {
    BeginReply(notification, wynrpc::MSG_TYPE_NOTIFICATION, "learning_1.StatsNotification");
    notification.add_member(IL_GROUP, "bllAsyncNotifierId", notifierId);
    notification.add_member_and_own(IL_GROUP, "arpStats", NewArpStats(arp));
    notification.add_member_and_own(IL_GROUP, "ndStats", NewNdStats(nd));
}

}  // namespace chassis::il::wire
