/*
 * Translates between plain learning_1 values and wynrpc messages. On the way out, a builder names
 * the request and adds members to the IL group in wire order, while struct writers pair values
 * with static name tables by position. On the way in, the block readers walk the group with a
 * cursor that expects the IL's order and falls back to a search by name, handing list elements to
 * small reader functions. Arguments passed without copying may be viewed by the message, so they
 * have to stay alive as long as it does.
 */
#include "Learning1Messages.h"

#include "AddressBytes.h"
#include "MessageValues.h"
#include "Rv_written_struct_array.h"
#include "SharedMessageBodies.h"
#include "StructWriter.h"
#include "WireStructWriter.h"

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_enum.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_scalar.h>
#include <wynrpc/Rv_struct.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace learning_1_bll;
using il_values::AddHandleList;
using il_values::BeginRequest;
using il_values::IL_GROUP;
using il_values::NewStruct;
using il_values::StructWriter;

// The order is not numeric, so a position is not a state: the entry at index 1 is
// LEARNING_GATEWAY, whose value is 3. The null name marks the end; the value cannot, because IDLE
// is 0 as well.
const wynrpc::Rvs_enum_pair learning_1_bll::g_learningStateNames[] = {
    {IDLE, "IDLE"},
    {LEARNING_GATEWAY, "LEARNING_GATEWAY"},
    {RETRYING_GATEWAY, "RETRYING_GATEWAY"},
    {LEARNING_MAC, "LEARNING_MAC"},
    {RETRYING_MAC, "RETRYING_MAC"},
    {SUCCESSFUL, "SUCCESSFUL"},
    {FAILURE, "FAILURE"},
    {0, nullptr},
};

namespace {

// Names are matched to values by position: WriteIfListEntryMembers adds the handle first and the
// address second without naming either, so a change of order here needs the same change there.
const char* const IF_LIST_ENTRY_NAMES[] = {"ifHandle", "targetAddress", nullptr};

// The entry's members to out (a StructWriter or a WireStructWriter). The target address is a union:
// "ipv4" for kind 0, "ipv6" for kind 1, no member for any other kind.
template <typename Out>
void WriteIfListEntryMembers(Out& out, const IfListEntry_t& entry, bool copy) {
    out.Add(entry.ifHandle);
    const targetAddress_t& target = entry.targetAddress;
    const bool ipv4 = target.kind == TARGET_IPV4;
    // Null stands for a kind that is neither of the two known ones, and is passed on as the
    // alternative's name.
    const char* alternative = ipv4 ? "ipv4" : target.kind == TARGET_IPV6 ? "ipv6" : nullptr;
    // Kind 0 passes "ipv4" with 4 bytes and kind 1 passes "ipv6" with 16. A kind of 2 passes a
    // null name, and the 16 beside it then describes no member.
    il_values::AddAddressUnion(out, alternative, target.address, ipv4 ? 4 : 16, copy);
}

const char* const LEARNING_CONFIG_NAMES[] = {"arpConfig", "ndConfig", nullptr};
// Eleven names in the order of the Add calls in WriteArpConfig. Inserting a name in one place
// alone shifts the values after it onto wrong names.
const char* const ARP_CONFIG_NAMES[] = {"ratePps", "maxBurst", "cyclicAddressExpansion", "dupGatewayDetection",
                                        "retryCount", "retryTimeoutMsec", "replyReqs", "replyAllReqsUniqueMac",
                                        "uniqueMacPattern", "allowGratuitousRequests", "allowUnsolicitedReplies",
                                        nullptr};
// Twelve names in the order of the Add calls in WriteNdConfig. They match the ARP names up to
// dupGatewayDetection, then part: there is a retry pair for rs and another for ns, and no
// allowGratuitousRequests.
const char* const ND_CONFIG_NAMES[] = {"ratePps", "maxBurst", "cyclicAddressExpansion", "dupGatewayDetection",
                                       "rsRetryCount", "rsRetryTimeoutMsec", "nsRetryCount", "nsRetryTimeoutMsec",
                                       "replyReqs", "replyAllReqsUniqueMac", "uniqueMacPattern",
                                       "allowUnsolicitedReplies", nullptr};

// The two index lists that StopLearning, GetLearningResult and RequestStateNotification start with.
void BuildStreamAndInterfaceRequest(wynrpc::Message& message, std::string_view requestName,
                                    const HandleList& streamBlockIndexes, const HandleList& ilHandles, bool copy) {
    BeginRequest(message, requestName);
    // With copy false the message views both lists, so the caller's vectors must outlive it and
    // must not be resized meanwhile.
    AddHandleList(message, "streamBlockIndexList", streamBlockIndexes, copy);
    AddHandleList(message, "ifHandleList", ilHandles, copy);
}

// Each entry's struct is written only while a reader visits it, or encoded straight to the wire: the
// message holds the entries.
using IfListArray = wynrpc::Rv_written_struct_array<IfListEntry_t>;

// The entries' array made by makeIfList(arena) (il_values::AddMemberValue).
template <typename MakeIfList>
void BuildStartLearningBody(wynrpc::Message& message, const HandleList& streamBlockIndexes, MakeIfList makeIfList,
                            bool reqAsyncNotification, std::uint32_t notifierId, std::uint32_t intervalMsec,
                            bool copy) {
    BeginRequest(message, "learning_1.StartLearning");
    AddHandleList(message, "streamBlockIndexList", streamBlockIndexes, copy);
    // makeIfList may be handed a null arena, in which case the array has to come from the heap;
    // il_values::NewValue covers both cases. It is called exactly once, which lets a caller's
    // lambda move its data out.
    il_values::AddMemberValue(message, IL_GROUP, "ifList", makeIfList);
    message.add_member(IL_GROUP, "reqAsyncNotification", reqAsyncNotification);
    message.add_member(IL_GROUP, "bllAsyncNotifierId", notifierId);
    message.add_member(IL_GROUP, "bllAsyncNotifierIntervalMsec", intervalMsec);
}

// Holds what the two delete requests and RequestStatsNotification have in common; the latter
// appends its interval afterwards, so the id comes before it in the group.
void BuildNotifierRequest(wynrpc::Message& message, std::string_view requestName, std::uint32_t notifierId) {
    BeginRequest(message, requestName);
    message.add_member(IL_GROUP, "bllAsyncNotifierId", notifierId);
}

// The reference points into the message, so it must not be kept longer than the message itself.
const wynrpc::Rv_array& Array(const wynrpc::Message& message, std::string_view name) {
    return *message.get_member_array(IL_GROUP, name);
}

// The states of one list, each name looked up once for a run of it: a list's states mostly repeat. A name
// the table lacks is refused as the table's own look-up refuses it.
class StateReader {
public:
    // Works as the element reader of il_values::ReadArray and keeps state between calls. For the
    // names SUCCESSFUL, SUCCESSFUL, IDLE the table is searched at indexes 0 and 2, while index 1
    // costs one string comparison.
    std::uint32_t operator()(const wynrpc::Rv_array& list, int index) {
        const std::string& name = list.get_member_string(index);
        // The null test makes the first element go through the look-up, since no earlier name
        // exists to compare with.
        if (!m_last || name != *m_last) {
            const std::optional<std::uint32_t> state = LearningStateOf(name);
            // Thrown before either field changes, so an unknown name is never remembered as the
            // last one.
            if (!state) throw wynrpc::Rv_unknown_enum_exception(name);
            m_state = *state;
            // Keeps a pointer rather than a copy of the string, which is why a reader must not be
            // carried over to another list.
            m_last = &name;
        }
        return m_state;
    }

private:
    // The list's, alive while it is read.
    const std::string* m_last = nullptr;
    // Meaningful only once m_last is set; the initial 0 would otherwise read as IDLE.
    std::uint32_t m_state = 0;
};

ifSetup_1_bll::MacAddress_t ReadMac(const wynrpc::Rv_array& list, int index) {
    ifSetup_1_bll::MacAddress_t mac;
    ReadAddressBytes(list, index, mac.address);
    return mac;
}

// Starts from a fresh value because ReadTargetAddress may leave parts unwritten: an IPv4 address
// fills bytes 0 to 3 and bytes 4 to 15 stay zero, and a union with neither alternative gives kind
// 0 with a zero address.
targetAddress_t ReadZeroedTarget(const wynrpc::Rv_array& list, int index) {
    targetAddress_t target;
    ReadTargetAddress(*list.get_member_struct(index), target);
    return target;
}

// Adapts ReadLearningResultEntry to the list-and-index form that ReadArray calls, with a new
// result per element so that no lists carry over from the previous one.
LearningResult_t ReadResult(const wynrpc::Rv_array& list, int index) {
    LearningResult_t result;
    ReadLearningResultEntry(*list.get_member_struct(index), result);
    return result;
}

// The members of a message's group taken in the order the IL writes them: a name is compared with the
// member after the one taken last, and searched for by name, with the search's errors, only when that
// member is another or of another kind.
class MembersInOrder {
public:
    // A message without the group gives a null m_members instead of an error here; the first List
    // or Uint32 call then goes to the search by name, which reports the problem. The message is
    // held by reference and must outlive this object.
    explicit MembersInOrder(const wynrpc::Message& message)
        : m_message(message), m_members(message.has_group(IL_GROUP) ? &message.get_group(IL_GROUP) : nullptr) {}

    const wynrpc::Rv_array& List(std::string_view name) {
        // The downcast relies on Next having compared the value's kind with RVV_ARRAY.
        if (const wynrpc::Rv_value* next = Next(name, wynrpc::RVV_ARRAY))
            return static_cast<const wynrpc::Rv_array&>(*next);
        // The fallback does not move the cursor. If an unexpected member stands first, m_next
        // stays 0 and the later requests are searched by name too: the same results, only slower.
        return Array(m_message, name);
    }
    // Follows the same path as List, sharing its cursor, so mixed calls should keep the order in
    // which the members were written.
    std::uint32_t Uint32(std::string_view name) {
        if (const wynrpc::Rv_value* next = Next(name, wynrpc::RVV_UINT32))
            return static_cast<const wynrpc::Rv_uint32&>(*next).get_value();
        return m_message.get_member_uint32(IL_GROUP, name);
    }

private:
    // Returns the member at the cursor when both name and kind fit, else null. The tests run left
    // to right: the bounds check has to come before the name is fetched at m_next.
    const wynrpc::Rv_value* Next(std::string_view name, wynrpc::RVV kind) {
        if (!m_members || m_next >= m_members->get_member_count() || m_members->get_member_name(m_next) != name)
            return nullptr;
        const wynrpc::Rv_value& value = m_members->get_member_value(m_next);
        // Leaves before the increment, so a member of the wrong kind is not counted as taken and
        // the by-name getter decides what to do with it.
        if (value.get_value_type() != kind) return nullptr;
        ++m_next;
        return &value;
    }

    const wynrpc::Message& m_message;
    const wynrpc::Rv_struct* m_members;
    // Index of the member expected next. It grows by one per match and never goes back, so asking
    // again for a name already taken uses the search.
    int m_next = 0;
};

// One block of a notification or response: the handles, their states and a third list read element by
// element with readThird.
template <typename T, typename Read>
void ReadBlock(MembersInOrder& members, const std::string_view (&names)[3], HandleList& handles,
               LearningStateList& states, std::vector<T>& third, Read readThird) {
    // The three reads follow wire order to keep the cursor matching. If a later list throws, the
    // outputs of the earlier ones have already been changed, so callers should not use the outputs
    // after an exception.
    il_values::ReadArray(members.List(names[0]), handles, il_values::ReadU32Element);
    // A new StateReader for this list, because it remembers a pointer to a string inside the list
    // it reads.
    il_values::ReadArray(members.List(names[1]), states, StateReader());
    il_values::ReadArray(members.List(names[2]), third, readThird);
}

// The positions carry meaning for ReadBlock: handles, then states, then the list read with
// readThird. They also follow the IL's order, which lets MembersInOrder avoid searching.
constexpr std::string_view STATE_STREAM_NAMES[3] = {"streamBlockIndexList", "streamBlockLearningStateList",
                                           "streamBlockLearnedMacList"};
constexpr std::string_view STATE_IF_NAMES[3] = {"ifHandleList", "ifLearningStateList", "ifLearnedMacList"};
// The result response names its stream lists differently from the notification: "streamIndexList"
// here, "streamBlockIndexList" there. The two tables are not interchangeable.
constexpr std::string_view RESULT_STREAM_NAMES[3] = {"streamIndexList", "streamLearningStateList",
                                                    "streamLearningResultList"};
constexpr std::string_view RESULT_IF_NAMES[3] = {"ifHandleList", "ifLearningStateList", "ifLearningResultList"};

}  // namespace

void BuildLearningConfigInterfacesRequest(wynrpc::Message& message, const InterfaceStackList& stacks, bool copy) {
    WriteInterfaceStackList(message, stacks, copy);
    // Set after the body is written, so this name stands whatever name the shared body writer may
    // have left in the message.
    message.set_request_name("learning_1.ConfigInterfaces");
}

void BuildLearningConfigInterfacesRequest(wynrpc::Message& message, DeferredStackList&& stacks) {
    WriteInterfaceStackList(message, std::move(stacks));
    message.set_request_name("learning_1.ConfigInterfaces");
}

void BuildLearningDeleteInterfacesRequest(wynrpc::Message& message, const HandleList& ilHandles, bool copy) {
    WriteDeleteInterfacesBody(message, ilHandles, copy);
    message.set_request_name("learning_1.DeleteInterfaces");
}

void BuildLearningUpdateInterfacesRequest(wynrpc::Message& message, const HandleList& ilHandles,
                                          const InterfaceStackList& stacks, bool copy) {
    WriteUpdateInterfacesBody(message, ilHandles, stacks, copy);
    message.set_request_name("learning_1.UpdateInterfaces");
}

void BuildLearningUpdateInterfacesRequest(wynrpc::Message& message, const HandleList& ilHandles,
                                          DeferredStackList&& stacks) {
    WriteUpdateInterfacesBody(message, ilHandles, std::move(stacks));
    message.set_request_name("learning_1.UpdateInterfaces");
}

void BuildStartLearningRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                               const std::vector<IfListEntry_t>& interfaces, bool reqAsyncNotification,
                               std::uint32_t notifierId, std::uint32_t intervalMsec, bool copy) {
    BuildStartLearningBody(
        message, streamBlockIndexes,
        [&](wynrpc::Rv_arena* arena) {
            // Both functions are handed over because an entry can be read as a struct or encoded
            // directly; they share WriteIfListEntryMembers, so the two forms agree. With copy
            // false the array views the caller's interfaces.
            return il_values::NewValue<IfListArray>(arena, interfaces, WriteIfListEntry, EncodeIfListEntry, copy);
        },
        reqAsyncNotification, notifierId, intervalMsec, copy);
}

void BuildStartLearningRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                               std::vector<IfListEntry_t>&& interfaces, bool reqAsyncNotification,
                               std::uint32_t notifierId, std::uint32_t intervalMsec, bool copy) {
    BuildStartLearningBody(
        message, streamBlockIndexes,
        [&](wynrpc::Rv_arena* arena) {
            // No copy flag is needed, as the array takes over the vector. Moving inside the lambda
            // is sound because AddMemberValue runs it once; the caller must treat its vector as
            // moved from.
            return il_values::NewValue<IfListArray>(arena, std::move(interfaces), WriteIfListEntry, EncodeIfListEntry);
        },
        reqAsyncNotification, notifierId, intervalMsec, copy);
}

void BuildStopLearningRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                              const HandleList& ilHandles, bool copy) {
    BuildStreamAndInterfaceRequest(message, "learning_1.StopLearning", streamBlockIndexes, ilHandles, copy);
}

void BuildGetLearningResultRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                                   const HandleList& ilHandles, bool copy) {
    BuildStreamAndInterfaceRequest(message, "learning_1.GetLearningResult", streamBlockIndexes, ilHandles, copy);
}

void BuildRequestStateNotificationRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                                          const HandleList& ilHandles, std::uint32_t notifierId,
                                          std::uint32_t intervalMsec, bool copy) {
    BuildStreamAndInterfaceRequest(message, "learning_1.RequestStateNotification", streamBlockIndexes, ilHandles, copy);
    // Appended after the two lists, so the group's order is streams, interfaces, notifier id,
    // interval.
    message.add_member(IL_GROUP, "bllAsyncNotifierId", notifierId);
    message.add_member(IL_GROUP, "bllAsyncNotifierIntervalMsec", intervalMsec);
}

void BuildDeleteStateNotifierRequest(wynrpc::Message& message, std::uint32_t notifierId) {
    BuildNotifierRequest(message, "learning_1.DeleteStateNotifier", notifierId);
}

void BuildRequestStatsNotificationRequest(wynrpc::Message& message, std::uint32_t notifierId, std::uint32_t intervalMsec) {
    BuildNotifierRequest(message, "learning_1.RequestStatsNotification", notifierId);
    message.add_member(IL_GROUP, "bllAsyncNotifierIntervalMsec", intervalMsec);
}

void BuildDeleteStatsNotifierRequest(wynrpc::Message& message, std::uint32_t notifierId) {
    BuildNotifierRequest(message, "learning_1.DeleteStatsNotifier", notifierId);
}

void BuildResetStatsRequest(wynrpc::Message& message) { BeginRequest(message, "learning_1.ResetStats"); }

void BuildSetLearningParamsRequest(wynrpc::Message& message, const LearningConfig_t& config, bool copy) {
    BeginRequest(message, "learning_1.SetLearningParams");
    // NewStruct returns a heap struct released from its unique_ptr, and add_member_and_own takes
    // over the ownership.
    message.add_member_and_own(IL_GROUP, "config", NewStruct(config, WriteLearningConfig, copy));
}

wynrpc::Rv_prenamed_struct* WriteIfListEntry(wynrpc::Rv_prenamed_struct* s, const IfListEntry_t& entry, bool copy) {
    StructWriter writer(s, IF_LIST_ENTRY_NAMES);
    WriteIfListEntryMembers(writer, entry, copy);
    return writer.Done();
}

void EncodeIfListEntry(wynrpc::Rv_wire_writer& wire, const IfListEntry_t& entry) {
    il_values::WireStructWriter writer(wire);
    // The 2 matches the names in IF_LIST_ENTRY_NAMES before its null, the address union counting
    // as one; a further member means changing both. Copying is pointless here because the entry is
    // encoded while the caller still holds it.
    writer.Struct(IF_LIST_ENTRY_NAMES, 2, [&](auto& s) { WriteIfListEntryMembers(s, entry, false); });
}

// The nested calls pair with the names by position, ARP before ND. Each lambda fills the child
// struct it is given, and the pointer its writer returns is not needed.
wynrpc::Rv_prenamed_struct* WriteLearningConfig(wynrpc::Rv_prenamed_struct* s, const LearningConfig_t& config, bool copy) {
    return StructWriter(s, LEARNING_CONFIG_NAMES)
        .Nested<wynrpc::Rv_prenamed_struct>([&](auto& arp) { WriteArpConfig(&arp, config.arpConfig, copy); })
        .Nested<wynrpc::Rv_prenamed_struct>([&](auto& nd) { WriteNdConfig(&nd, config.ndConfig, copy); })
        .Done();
}

// The copy flag is unused because the config holds plain numbers and flags, with no list or
// address to view. Neighbouring fields often share a type: swapping ratePps and maxBurst would
// still compile, yet send each under the other's name.
wynrpc::Rv_prenamed_struct* WriteArpConfig(wynrpc::Rv_prenamed_struct* s, const ArpConfig_t& config, bool /*copy*/) {
    return StructWriter(s, ARP_CONFIG_NAMES)
        .Add(config.ratePps)
        .Add(config.maxBurst)
        .Add(config.cyclicAddressExpansion)
        .Add(config.dupGatewayDetection)
        .Add(config.retryCount)
        .Add(config.retryTimeoutMsec)
        .Add(config.replyReqs)
        .Add(config.replyAllReqsUniqueMac)
        .Add(config.uniqueMacPattern)
        .Add(config.allowGratuitousRequests)
        .Add(config.allowUnsolicitedReplies)
        .Done();
}

// Takes the unused copy flag for the same signature as the other struct writers. The rs pair must
// be added before the ns pair, as both have the same types and a swap would go unnoticed by the
// compiler.
wynrpc::Rv_prenamed_struct* WriteNdConfig(wynrpc::Rv_prenamed_struct* s, const NdConfig_t& config, bool /*copy*/) {
    return StructWriter(s, ND_CONFIG_NAMES)
        .Add(config.ratePps)
        .Add(config.maxBurst)
        .Add(config.cyclicAddressExpansion)
        .Add(config.dupGatewayDetection)
        .Add(config.rsRetryCount)
        .Add(config.rsRetryTimeoutMsec)
        .Add(config.nsRetryCount)
        .Add(config.nsRetryTimeoutMsec)
        .Add(config.replyReqs)
        .Add(config.replyAllReqsUniqueMac)
        .Add(config.uniqueMacPattern)
        .Add(config.allowUnsolicitedReplies)
        .Done();
}

std::optional<std::uint32_t> LearningStateOf(std::string_view name) {
    // The names measured once: a notification names a state for each item.
    static const std::vector<std::pair<std::string_view, std::uint32_t>> states = [] {
        std::vector<std::pair<std::string_view, std::uint32_t>> measured;
        // Stops at the null name. The views stored point at string literals, which live as long as
        // the program, so the static vector can keep them.
        for (const wynrpc::Rvs_enum_pair* pair = g_learningStateNames; pair->name; ++pair)
            measured.emplace_back(pair->name, static_cast<std::uint32_t>(pair->value));
        return measured;
    }();
    // A linear scan with an exact, case-sensitive comparison: "FAILURE" gives 6, while "failure"
    // matches nothing.
    for (const auto& [known, state] : states)
        if (known == name) return state;
    // An empty optional rather than 0, which would be mistaken for IDLE; StateReader turns it into
    // an exception.
    return std::nullopt;
}

void ReadStateNotification(const wynrpc::Message& notification, std::uint32_t& notifierId, HandleList& streamBlockIndexes,
                           LearningStateList& streamBlockStates, MacAddressList& streamBlockMacs, HandleList& ilHandles,
                           LearningStateList& ifStates, MacAddressList& ifMacs) {
    // One cursor serves the whole notification: the id is taken first, then the stream lists, then
    // the interface lists. Reordering these calls would still find the members, but through the
    // slower search.
    MembersInOrder members(notification);
    notifierId = members.Uint32("bllAsyncNotifierId");
    ReadBlock(members, STATE_STREAM_NAMES, streamBlockIndexes, streamBlockStates, streamBlockMacs, ReadMac);
    ReadBlock(members, STATE_IF_NAMES, ilHandles, ifStates, ifMacs, ReadMac);
}

void ReadLearningResultResponse(const wynrpc::Message& response, HandleList& streamIndexes, LearningStateList& streamStates,
                                LearningResultList& streamResults, HandleList& ilHandles, LearningStateList& ifStates,
                                LearningResultList& ifResults) {
    // The response has no notifier id to take, so the cursor starts directly at the stream lists.
    MembersInOrder members(response);
    ReadBlock(members, RESULT_STREAM_NAMES, streamIndexes, streamStates, streamResults, ReadResult);
    ReadBlock(members, RESULT_IF_NAMES, ilHandles, ifStates, ifResults, ReadResult);
}

// Looks its three members up by name without a cursor, so their order in the group does not
// matter.
void ReadStatsNotification(const wynrpc::Message& notification, std::uint32_t& notifierId, ArpStats_t& arpStats,
                           NdStats_t& ndStats) {
    notifierId = notification.get_member_uint32(IL_GROUP, "bllAsyncNotifierId");
    ReadArpStats(*notification.get_member_struct(IL_GROUP, "arpStats"), arpStats);
    ReadNdStats(*notification.get_member_struct(IL_GROUP, "ndStats"), ndStats);
}

void ReadLearningResultEntry(const wynrpc::Rv_struct& entry, LearningResult_t& result) {
    il_values::ReadArray(*entry.get_member_array("sourceAddressList"), result.sourceAddressList, ReadZeroedTarget);
    il_values::ReadArray(*entry.get_member_array("targetAddressList"), result.targetAddressList, ReadZeroedTarget);
    il_values::ReadArray(*entry.get_member_array("learnedMacList"), result.learnedMacList, ReadMac);
}

void ReadTargetAddress(const wynrpc::Rv_struct& address, targetAddress_t& target) {
    // A negative index means the member is absent, so the union can be probed without raising an
    // error for the alternative it does not hold.
    if (address.get_member_index("ipv4") >= 0) {
        target.kind = TARGET_IPV4;
        // Limits the read to the first 4 of the 16 bytes. The other 12 keep their old content,
        // which matters to a caller that reuses a target.
        ReadAddressBytes(*address.get_member_struct("ipv4"), std::span(target.address).first<4>());
    } else if (address.get_member_index("ipv6") >= 0) {
        target.kind = TARGET_IPV6;
        ReadAddressBytes(*address.get_member_struct("ipv6"), target.address);
    }
}

// Counters are overwritten one after another, so an exception on a later member leaves a mix of
// new and old values.
void ReadArpStats(const wynrpc::Rv_struct& stats, ArpStats_t& counters) {
    counters.txArpRequests = stats.get_member_uint32("txArpRequests");
    counters.txArpReplies = stats.get_member_uint32("txArpReplies");
    counters.rxArpRequests = stats.get_member_uint32("rxArpRequests");
    counters.rxArpGratuitousRequests = stats.get_member_uint32("rxArpGratuitousRequests");
    counters.rxArpReplies = stats.get_member_uint32("rxArpReplies");
    counters.rxArpHeaderErrors = stats.get_member_uint32("rxArpHeaderErrors");
}

// Fields and wire names correspond one to one, including the differing capitals of "IpV6",
// "IcmpV6" and "ND"; the strings have to keep that spelling to match the members.
void ReadNdStats(const wynrpc::Rv_struct& stats, NdStats_t& counters) {
    counters.txNeighborSolicitations = stats.get_member_uint32("txNeighborSolicitations");
    counters.txNeighborAdvertisements = stats.get_member_uint32("txNeighborAdvertisements");
    counters.rxNeighborSolicitations = stats.get_member_uint32("rxNeighborSolicitations");
    counters.rxNeighborAdvertisements = stats.get_member_uint32("rxNeighborAdvertisements");
    counters.txRouterSolicitations = stats.get_member_uint32("txRouterSolicitations");
    counters.rxRouterAdvertisements = stats.get_member_uint32("rxRouterAdvertisements");
    counters.rxIpV6HopLimitErrors = stats.get_member_uint32("rxIpV6HopLimitErrors");
    counters.rxIpV6PayloadLengthErrors = stats.get_member_uint32("rxIpV6PayloadLengthErrors");
    counters.rxIcmpV6ChecksumErrors = stats.get_member_uint32("rxIcmpV6ChecksumErrors");
    counters.rxIcmpV6CodeErrors = stats.get_member_uint32("rxIcmpV6CodeErrors");
    counters.rxIcmpV6LengthErrors = stats.get_member_uint32("rxIcmpV6LengthErrors");
    counters.rxNDSourceAddressErrors = stats.get_member_uint32("rxNDSourceAddressErrors");
    counters.rxNDDestAddressErrors = stats.get_member_uint32("rxNDDestAddressErrors");
    counters.rxNDTargetAddressErrors = stats.get_member_uint32("rxNDTargetAddressErrors");
    counters.rxNDOptionErrors = stats.get_member_uint32("rxNDOptionErrors");
}
