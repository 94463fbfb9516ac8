/*
 * Turns learning_1 requests into plain structs, either from a wynrpc::Message through
 * StrictStructReader or from raw bytes through StrictStreamReader. The message readers open the
 * body with RequestBody under the expected request name, read the members in a fixed order and
 * call Finish last. The byte readers pass the name and a callback to ReadRequestBytes. Templates
 * keep the StartLearning member order the same for both sources, and the visitor overloads hand
 * list elements over one by one instead of collecting them.
 */
#include <ilwire/LearningRequestReader.h>

#include <ilwire/InterfaceStackReader.h>
#include <ilwire/WireValues.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace chassis::il::wire {

namespace {

// A StartLearning's list of targets and the name each is read as.
constexpr std::string_view TARGETS = "ifList";
constexpr std::string_view TARGET = "IfListEntry";

// The union {"ipv4": IPv4} or {"ipv6": IPv6}, or an empty one (kind None), read by either strict reader.
template <typename Reader>
TargetAddress ReadTargetUnion(Reader& r) {
    // Left() is tested before NextName(), so a name is looked at only when there is a member. An
    // empty union returns this default target, whose kind is None.
    TargetAddress target;
    if (r.Left() == 0) {
        r.Finish();
        return target;
    }
    // Only "ipv6" is compared here. Any other name falls to the else branch, where
    // ReadAddressMember is told to read "ipv4", so a wrong name is left for that call to deal
    // with.
    if (r.NextName() == "ipv6") {
        target.kind = TargetKind::Ipv6;
        target.bytes = ReadAddressMember<16>(r, "ipv6");
    } else {
        target.kind = TargetKind::Ipv4;
        const Ipv4Bytes ipv4 = ReadAddressMember<4>(r, "ipv4");
        // The IPv4 bytes go to the front of the larger array: 10, 1, 2, 3 land at indexes 0 to 3.
        // The reply writer takes them back from the same place.
        std::copy(ipv4.begin(), ipv4.end(), target.bytes.begin());
    }
    r.Finish();
    return target;
}

// An interface target's member names, where the stream reader knows them by (ExpectMembers).
constexpr std::array<std::string_view, 2> TARGET_MEMBERS{"ifHandle", "targetAddress"};

// Reads one list element. ExpectMembers has to come before the first read, and the reads follow
// the order of TARGET_MEMBERS, so a new member needs a place in both.
template <typename Reader>
InterfaceTarget ReadInterfaceTarget(Reader& r) {
    InterfaceTarget target;
    r.ExpectMembers(TARGET_MEMBERS);
    target.ifHandle = r.U32(TARGET_MEMBERS[0]);
    // The union gets a reader of its own, which ReadTargetUnion finishes before the outer reader
    // is used again.
    Reader address = r.Union(TARGET_MEMBERS[1]);
    target.targetAddress = ReadTargetUnion(address);
    r.Finish();
    return target;
}

// The request's members around its list of targets, which readTargets(r) reads.
template <typename Reader, typename ReadTargets>
StartLearningRequest ReadStartLearning(Reader& r, ReadTargets readTargets) {
    // The target list sits between streamBlockIndexList and reqAsyncNotification, which is why its
    // reader is passed in as a callback instead of being run before or after. Finish is not called
    // here; the message overload does that once this returns.
    StartLearningRequest start;
    start.streamBlockIndexList = r.U32s("streamBlockIndexList");
    start.ifList = readTargets(r);
    start.reqAsyncNotification = r.Bool("reqAsyncNotification");
    start.bllAsyncNotifierId = r.U32("bllAsyncNotifierId");
    start.bllAsyncNotifierIntervalMsec = r.U32("bllAsyncNotifierIntervalMsec");
    return start;
}

// Leaves the reader unfinished on purpose, because ReadRequestStateNotificationRequest goes on to
// read more members from it. Callers must call Finish themselves.
StreamAndInterfaceLists ReadStreamAndInterfaceLists(StrictStructReader& r) {
    StreamAndInterfaceLists lists;
    lists.streamBlockIndexList = ReadU32List(r.Array("streamBlockIndexList"));
    lists.ifHandleList = ReadU32List(r.Array("ifHandleList"));
    return lists;
}

// Serves the requests whose body is just the two lists; the name tells RequestBody which request
// to expect.
StreamAndInterfaceLists ReadListsOnly(const wynrpc::Message& request, std::string_view name) {
    StrictStructReader r = RequestBody(request, name);
    StreamAndInterfaceLists lists = ReadStreamAndInterfaceLists(r);
    r.Finish();
    return lists;
}

std::uint32_t ReadNotifierOnly(const wynrpc::Message& request, std::string_view name) {
    StrictStructReader r = RequestBody(request, name);
    const std::uint32_t id = r.U32("bllAsyncNotifierId");
    r.Finish();
    return id;
}

// Opens a separate reader on the nested struct and finishes it here, so the caller has only its
// own reader left to finish. The retry count is read as 8 bits and the MAC pattern as 16, while
// the rate, burst and timeout are 32.
ArpParams ReadArpParams(const wynrpc::Rv_struct& s) {
    StrictStructReader r(s, "arpConfig");
    ArpParams p;
    p.ratePps = r.U32("ratePps");
    p.maxBurst = r.U32("maxBurst");
    p.cyclicAddressExpansion = r.Bool("cyclicAddressExpansion");
    p.dupGatewayDetection = r.Bool("dupGatewayDetection");
    p.retryCount = r.U8("retryCount");
    p.retryTimeoutMsec = r.U32("retryTimeoutMsec");
    p.replyReqs = r.Bool("replyReqs");
    p.replyAllReqsUniqueMac = r.Bool("replyAllReqsUniqueMac");
    p.uniqueMacPattern = r.U16("uniqueMacPattern");
    p.allowGratuitousRequests = r.Bool("allowGratuitousRequests");
    p.allowUnsolicitedReplies = r.Bool("allowUnsolicitedReplies");
    r.Finish();
    return p;
}

// Differs from the ARP settings in having separate retry counts and timeouts for rs and ns, and in
// having no allowGratuitousRequests.
NdParams ReadNdParams(const wynrpc::Rv_struct& s) {
    StrictStructReader r(s, "ndConfig");
    NdParams p;
    p.ratePps = r.U32("ratePps");
    p.maxBurst = r.U32("maxBurst");
    p.cyclicAddressExpansion = r.Bool("cyclicAddressExpansion");
    p.dupGatewayDetection = r.Bool("dupGatewayDetection");
    p.rsRetryCount = r.U8("rsRetryCount");
    p.rsRetryTimeoutMsec = r.U32("rsRetryTimeoutMsec");
    p.nsRetryCount = r.U8("nsRetryCount");
    p.nsRetryTimeoutMsec = r.U32("nsRetryTimeoutMsec");
    p.replyReqs = r.Bool("replyReqs");
    p.replyAllReqsUniqueMac = r.Bool("replyAllReqsUniqueMac");
    p.uniqueMacPattern = r.U16("uniqueMacPattern");
    p.allowUnsolicitedReplies = r.Bool("allowUnsolicitedReplies");
    r.Finish();
    return p;
}

}  // namespace

std::vector<InterfaceStack> ReadConfigInterfacesRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "learning_1.ConfigInterfaces");
    std::vector<InterfaceStack> stacks = ReadInterfaceStackList(r.Array("ifStackList"));
    r.Finish();
    return stacks;
}

std::vector<InterfaceStack> ReadConfigInterfacesRequest(std::span<const std::uint8_t> request) {
    return ReadRequestBytes(request, "learning_1.ConfigInterfaces",
                            [](StrictStreamReader& r) { return ReadInterfaceStackList(r, "ifStackList"); });
}

// Passes each stack to the visitor rather than returning a vector; the result is the number that
// ReadInterfaceStackList returns.
std::uint32_t ReadConfigInterfacesRequest(std::span<const std::uint8_t> request, const StackVisitor& visit) {
    return ReadRequestBytes(request, "learning_1.ConfigInterfaces",
                            [&visit](StrictStreamReader& r) { return ReadInterfaceStackList(r, "ifStackList", visit); });
}

U32List ReadDeleteInterfacesRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "learning_1.DeleteInterfaces");
    U32List handles = ReadU32List(r.Array("ilHandleList"));
    r.Finish();
    return handles;
}

// Handles are read before stacks, and the two list lengths are not compared here, so a caller that
// pairs them by position must check that itself.
UpdateInterfacesRequest ReadUpdateInterfacesRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "learning_1.UpdateInterfaces");
    UpdateInterfacesRequest update;
    update.ifHandleList = ReadU32List(r.Array("ifHandleList"));
    update.ifStackList = ReadInterfaceStackList(r.Array("ifStackList"));
    r.Finish();
    return update;
}

StartLearningRequest ReadStartLearningRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "learning_1.StartLearning");
    StartLearningRequest start = ReadStartLearning(r, [](StrictStructReader& body) {
        // This reader's Structs is given the element name as a std::string, whereas the stream
        // reader's takes the string_view directly.
        return body.Structs(TARGETS, std::string(TARGET),
                            [](StrictStructReader& entry) { return ReadInterfaceTarget(entry); });
    });
    r.Finish();
    return start;
}

StartLearningRequest ReadStartLearningRequest(std::span<const std::uint8_t> request) {
    return ReadRequestBytes(request, "learning_1.StartLearning", [](StrictStreamReader& r) {
        return ReadStartLearning(r, [](StrictStreamReader& body) {
            return body.Structs(TARGETS, TARGET, [](StrictStreamReader& entry) { return ReadInterfaceTarget(entry); });
        });
    });
}

// The visitor runs while ifList is being read, after streamBlockIndexList but before
// reqAsyncNotification and the notifier fields. It therefore cannot rely on those later values,
// and if reading one of them fails it has already seen the targets.
StartLearningRequest ReadStartLearningRequest(std::span<const std::uint8_t> request, const TargetVisitor& visit) {
    return ReadRequestBytes(request, "learning_1.StartLearning", [&visit](StrictStreamReader& r) {
        return ReadStartLearning(r, [&visit](StrictStreamReader& body) {
            body.ForEachStruct(TARGETS, TARGET,
                               [&visit](StrictStreamReader& entry, std::uint32_t) { visit(ReadInterfaceTarget(entry)); });
            // The targets have gone to the visitor, so ifList in the returned request is empty,
            // which does not mean that the request had none.
            return std::vector<InterfaceTarget>();
        });
    });
}

StreamAndInterfaceLists ReadStopLearningRequest(const wynrpc::Message& request) {
    return ReadListsOnly(request, "learning_1.StopLearning");
}

StreamAndInterfaceLists ReadGetLearningResultRequest(const wynrpc::Message& request) {
    return ReadListsOnly(request, "learning_1.GetLearningResult");
}

StateNotifierRequest ReadRequestStateNotificationRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "learning_1.RequestStateNotification");
    StateNotifierRequest notifier;
    // The two lists come first in the body, so the shared helper must run before the notifier
    // fields are read.
    StreamAndInterfaceLists lists = ReadStreamAndInterfaceLists(r);
    notifier.streamBlockIndexList = std::move(lists.streamBlockIndexList);
    notifier.ifHandleList = std::move(lists.ifHandleList);
    notifier.bllAsyncNotifierId = r.U32("bllAsyncNotifierId");
    notifier.bllAsyncNotifierIntervalMsec = r.U32("bllAsyncNotifierIntervalMsec");
    r.Finish();
    return notifier;
}

std::uint32_t ReadDeleteStateNotifierRequest(const wynrpc::Message& request) {
    return ReadNotifierOnly(request, "learning_1.DeleteStateNotifier");
}

StatsNotifierRequest ReadRequestStatsNotificationRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "learning_1.RequestStatsNotification");
    StatsNotifierRequest notifier;
    notifier.bllAsyncNotifierId = r.U32("bllAsyncNotifierId");
    notifier.bllAsyncNotifierIntervalMsec = r.U32("bllAsyncNotifierIntervalMsec");
    r.Finish();
    return notifier;
}

std::uint32_t ReadDeleteStatsNotifierRequest(const wynrpc::Message& request) {
    return ReadNotifierOnly(request, "learning_1.DeleteStatsNotifier");
}

// There are no members to read, so opening the body under its name and finishing it is the whole
// job.
void ReadResetStatsRequest(const wynrpc::Message& request) { RequestBody(request, "learning_1.ResetStats").Finish(); }

LearningParams ReadSetLearningParamsRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "learning_1.SetLearningParams");
    // Three levels are nested here: the body, config, and the two parameter structs. They are
    // finished from the inside out, with the body last.
    StrictStructReader config(r.Struct("config"), "config");
    LearningParams params;
    params.arp = ReadArpParams(config.Struct("arpConfig"));
    params.nd = ReadNdParams(config.Struct("ndConfig"));
    config.Finish();
    r.Finish();
    return params;
}

}  // namespace chassis::il::wire
