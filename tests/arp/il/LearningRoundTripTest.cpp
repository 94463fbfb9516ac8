// learning_1 both ways: the plug-in's writers through the codec into the chassis's strict readers, and
// the chassis's writers through the codec into the plug-in's readers.
#include "WireTrip.h"

#include "il/Learning1Messages.h"
#include "il/SharedMessageBodies.h"

#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace wire = chassis::il::wire;
using learning_1_bll::IfListEntry_t;
using learning_1_bll::targetAddress_t;

// The write and check lambdas of a case name the same list objects, so a check compares the
// decoded lists with the very ones the writer was given.
const std::vector<std::uint32_t> kStreams{0x04002001, 0x04002002};
const std::vector<std::uint32_t> kHandles{11, 12, 13};
// Stands for an empty stream block list, which must arrive as an empty list and not as a missing
// member.
const std::vector<std::uint32_t> kNone;
// A referenced list must outlive the request it is written into.
const InterfaceStackList kNoStacks;
const std::vector<IfListEntry_t> kNoEntries;

// Fills all 16 bytes whatever the kind, so Target(0, 192) holds 192 to 207 although an IPv4
// address uses four of them. The surplus bytes are nonzero on purpose: ExpectTarget can then tell
// whether they leaked into the message.
targetAddress_t Target(std::uint32_t kind, std::uint8_t first) {
    targetAddress_t target;
    target.kind = kind;
    for (std::uint8_t i = 0; i < 16; ++i) target.address[i] = static_cast<std::uint8_t>(first + i);
    return target;
}

// Kind 0 is read back as IPv4 and kind 1 as IPv6. Kind 7 is neither, and its entry still has to
// arrive, with TargetKind::None, so the list keeps its three elements.
const std::vector<IfListEntry_t> kEntries{{21, Target(0, 192)}, {22, Target(1, 0x20)}, {23, Target(7, 1)}};

// The values are positional and follow the member order of the two structs. Rates, bursts, retry
// counts, timeouts and patterns all differ between ARP and ND, so a value written into the wrong
// member shows up in the SetLearningParams case.
learning_1_bll::LearningConfig_t Config() {
    learning_1_bll::LearningConfig_t c;
    c.arpConfig = {1000, 16, true, false, 200, 3000, true, false, 0xABCD, true, false};
    c.ndConfig = {2000, 32, false, true, 201, 4000, 202, 5000, true, true, 0xBEEF, true};
    return c;
}

// The copy flag given to write selects whether the request takes copies of the lists or refers to
// the caller's. The check function isn't told which, because both forms must read back alike.
struct RequestCase {
    const char* name;
    std::function<void(wynrpc::Message&, bool copy)> write;
    std::function<void(const wynrpc::Message&)> check;
};

class LearningRequestTrip : public ::testing::TestWithParam<std::tuple<RequestCase, bool>> {};

// The check gets the result of the trip, not the request that was written. The request stays alive
// until the check is done, which the referenced form relies on for its lists.
TEST_P(LearningRequestTrip, ChassisReadsEveryMember) {
    const auto& [c, copy] = GetParam();
    wynrpc::Message request;
    c.write(request, copy);
    c.check(il_test::OverTheWire(request));
}

// Runs the same writers but leaves the case's check function unused: the helper is given the
// request itself, once for the copied and once for the referenced form.
TEST_P(LearningRequestTrip, GoesOutAsTheTreeItStandsFor) {
    const auto& [c, copy] = GetParam();
    wynrpc::Message request;
    c.write(request, copy);
    il_test::ExpectSentAsTheTreeItStandsFor(request);
}

// The width is the number of bytes that count for the kind: the first width bytes must equal what
// was sent, and those after them must be zero. For Target(0, 192) the reader must give 192, 193,
// 194, 195 and then zeros, although the sent struct goes on with 196.
void ExpectTarget(const wire::TargetAddress& got, wire::TargetKind kind, const targetAddress_t& sent, std::size_t width) {
    EXPECT_EQ(got.kind, kind);
    EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.begin() + static_cast<std::ptrdiff_t>(width), sent.address));
    EXPECT_TRUE(std::all_of(got.bytes.begin() + static_cast<std::ptrdiff_t>(width), got.bytes.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

// The start of kEntries, with kStreams, notifier 42 and its interval of 1000 ms.
void ExpectStartOfTheEntries(const wynrpc::Message& m) {
    const wire::StartLearningRequest start = wire::ReadStartLearningRequest(m);
    EXPECT_EQ(start.streamBlockIndexList, kStreams);
    // An assertion and not an expectation, because the lines below index the list. On a wrong size
    // it returns from this function before any element is touched.
    ASSERT_EQ(start.ifList.size(), 3u);
    EXPECT_EQ(start.ifList[0].ifHandle, 21u);
    ExpectTarget(start.ifList[0].targetAddress, wire::TargetKind::Ipv4, kEntries[0].targetAddress, 4);
    ExpectTarget(start.ifList[1].targetAddress, wire::TargetKind::Ipv6, kEntries[1].targetAddress, 16);
    // The entry with kind 7 has no address to compare, so its kind alone is checked.
    EXPECT_EQ(start.ifList[2].targetAddress.kind, wire::TargetKind::None);
    EXPECT_TRUE(start.reqAsyncNotification);
    EXPECT_EQ(start.bllAsyncNotifierId, 42u);
    EXPECT_EQ(start.bllAsyncNotifierIntervalMsec, 1000u);
}

// Each name becomes part of a test name, so it may hold only letters, digits and underscores and
// must be unique in the table. A new request needs just one more row here; both tests above then
// run it in both copy modes.
const RequestCase kRequests[] = {
    {"DeleteInterfaces_ilHandleList",
     [](wynrpc::Message& m, bool copy) { BuildLearningDeleteInterfacesRequest(m, kHandles, copy); },
     [](const wynrpc::Message& m) { EXPECT_EQ(wire::ReadDeleteInterfacesRequest(m), kHandles); }},
    {"UpdateInterfaces_ifHandleList",
     [](wynrpc::Message& m, bool copy) { BuildLearningUpdateInterfacesRequest(m, kHandles, kNoStacks, copy); },
     [](const wynrpc::Message& m) {
         // Only the handle list is filled. The empty stack list must still be readable and come
         // out empty.
         const wire::UpdateInterfacesRequest update = wire::ReadUpdateInterfacesRequest(m);
         EXPECT_EQ(update.ifHandleList, kHandles);
         EXPECT_TRUE(update.ifStackList.empty());
     }},
    {"StartLearning",
     [](wynrpc::Message& m, bool copy) { BuildStartLearningRequest(m, kStreams, kEntries, true, 42, 1000, copy); },
     ExpectStartOfTheEntries},
    {"StartLearning_its_list_moved_in",
     [](wynrpc::Message& m, bool copy) {
         // Makes a temporary copy of the entries, which is gone once this statement ends and so
         // before the check runs. Even with copy false the request can't refer to the caller's
         // list here and has to keep the entries itself.
         BuildStartLearningRequest(m, kStreams, std::vector(kEntries), true, 42, 1000, copy);
     },
     ExpectStartOfTheEntries},
    {"StartLearning_without_stream_blocks",
     [](wynrpc::Message& m, bool copy) { BuildStartLearningRequest(m, kNone, kNoEntries, false, 2, 1000, copy); },
     [](const wynrpc::Message& m) {
         // Both lists are empty and notification is off, yet the notifier id must still arrive as
         // 2: the writer may not drop it because the flag is false.
         const wire::StartLearningRequest start = wire::ReadStartLearningRequest(m);
         EXPECT_TRUE(start.streamBlockIndexList.empty());
         EXPECT_TRUE(start.ifList.empty());
         EXPECT_FALSE(start.reqAsyncNotification);
         EXPECT_EQ(start.bllAsyncNotifierId, 2u);
     }},
    {"StopLearning",
     [](wynrpc::Message& m, bool copy) { BuildStopLearningRequest(m, kStreams, kHandles, copy); },
     [](const wynrpc::Message& m) {
         // StopLearning and GetLearningResult are read into the same struct. The two lists have
         // different contents and lengths here, so swapping them would fail.
         const wire::StreamAndInterfaceLists lists = wire::ReadStopLearningRequest(m);
         EXPECT_EQ(lists.streamBlockIndexList, kStreams);
         EXPECT_EQ(lists.ifHandleList, kHandles);
     }},
    {"GetLearningResult",
     [](wynrpc::Message& m, bool copy) { BuildGetLearningResultRequest(m, kNone, kHandles, copy); },
     [](const wynrpc::Message& m) {
         // One list is empty and the other filled, which shows that an empty stream block list
         // neither hides the handles nor receives them.
         const wire::StreamAndInterfaceLists lists = wire::ReadGetLearningResultRequest(m);
         EXPECT_TRUE(lists.streamBlockIndexList.empty());
         EXPECT_EQ(lists.ifHandleList, kHandles);
     }},
    {"RequestStateNotification",
     [](wynrpc::Message& m, bool copy) { BuildRequestStateNotificationRequest(m, kStreams, kHandles, 7, 500, copy); },
     [](const wynrpc::Message& m) {
         // The id 7 and the interval 500 are both plain numbers, so they are chosen to differ;
         // written in the wrong order, both expectations would fail.
         const wire::StateNotifierRequest r = wire::ReadRequestStateNotificationRequest(m);
         EXPECT_EQ(r.streamBlockIndexList, kStreams);
         EXPECT_EQ(r.ifHandleList, kHandles);
         EXPECT_EQ(r.bllAsyncNotifierId, 7u);
         EXPECT_EQ(r.bllAsyncNotifierIntervalMsec, 500u);
     }},
    {"DeleteStateNotifier", [](wynrpc::Message& m, bool) { BuildDeleteStateNotifierRequest(m, 9); },
     [](const wynrpc::Message& m) { EXPECT_EQ(wire::ReadDeleteStateNotifierRequest(m), 9u); }},
    {"RequestStatsNotification", [](wynrpc::Message& m, bool) { BuildRequestStatsNotificationRequest(m, 3, 1000); },
     [](const wynrpc::Message& m) {
         const wire::StatsNotifierRequest r = wire::ReadRequestStatsNotificationRequest(m);
         EXPECT_EQ(r.bllAsyncNotifierId, 3u);
         EXPECT_EQ(r.bllAsyncNotifierIntervalMsec, 1000u);
     }},
    {"DeleteStatsNotifier", [](wynrpc::Message& m, bool) { BuildDeleteStatsNotifierRequest(m, 4); },
     [](const wynrpc::Message& m) { EXPECT_EQ(wire::ReadDeleteStatsNotifierRequest(m), 4u); }},
    {"ResetStats_carries_no_member", [](wynrpc::Message& m, bool) { BuildResetStatsRequest(m); },
     [](const wynrpc::Message& m) { EXPECT_NO_THROW(wire::ReadResetStatsRequest(m)); }},
    {"SetLearningParams_u8_retries_u16_pattern",
     [](wynrpc::Message& m, bool copy) { BuildSetLearningParamsRequest(m, Config(), copy); },
     [](const wynrpc::Message& m) {
         // Reads back what Config() holds. The writer was given a temporary Config(), so nothing
         // in the request may refer to it by the time this runs.
         const wire::LearningParams p = wire::ReadSetLearningParamsRequest(m);
         EXPECT_EQ(p.arp.ratePps, 1000u);
         EXPECT_EQ(p.arp.maxBurst, 16u);
         EXPECT_TRUE(p.arp.cyclicAddressExpansion);
         EXPECT_FALSE(p.arp.dupGatewayDetection);
         // 200 needs all eight bits of the retry count: taken as a signed byte it would come back
         // as -56.
         EXPECT_EQ(p.arp.retryCount, 200);
         EXPECT_EQ(p.arp.retryTimeoutMsec, 3000u);
         EXPECT_TRUE(p.arp.replyReqs);
         EXPECT_FALSE(p.arp.replyAllReqsUniqueMac);
         // 0xABCD needs all 16 bits of the pattern; cut to one byte it would come back as 0xCD.
         EXPECT_EQ(p.arp.uniqueMacPattern, 0xABCD);
         EXPECT_TRUE(p.arp.allowGratuitousRequests);
         EXPECT_FALSE(p.arp.allowUnsolicitedReplies);
         EXPECT_EQ(p.nd.ratePps, 2000u);
         EXPECT_EQ(p.nd.maxBurst, 32u);
         EXPECT_FALSE(p.nd.cyclicAddressExpansion);
         EXPECT_TRUE(p.nd.dupGatewayDetection);
         // ND has two retry pairs where ARP has one. The rs pair is 201 and 4000, the ns pair 202
         // and 5000, so a mix-up between them is visible.
         EXPECT_EQ(p.nd.rsRetryCount, 201);
         EXPECT_EQ(p.nd.rsRetryTimeoutMsec, 4000u);
         EXPECT_EQ(p.nd.nsRetryCount, 202);
         EXPECT_EQ(p.nd.nsRetryTimeoutMsec, 5000u);
         EXPECT_TRUE(p.nd.replyReqs);
         EXPECT_TRUE(p.nd.replyAllReqsUniqueMac);
         EXPECT_EQ(p.nd.uniqueMacPattern, 0xBEEF);
         EXPECT_TRUE(p.nd.allowUnsolicitedReplies);
     }},
};

// Combines each case with false and true for the copy flag, so the 13 rows give 26 instances of
// each test. Cases whose writer ignores the flag simply run twice with the same request.
INSTANTIATE_TEST_SUITE_P(Requests, LearningRequestTrip,
                         ::testing::Combine(::testing::ValuesIn(kRequests), ::testing::Bool()), [](const auto& info) {
                             // The suffix keeps the two instances of a case apart, since test
                             // names must be unique: StartLearning becomes StartLearning_copied
                             // and StartLearning_referenced.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_copied" : "_referenced");
                         });

// ---- the other way

wire::MacBytes Mac(std::uint8_t last) { return {0x02, 0x10, 0x92, 0x00, 0x00, last}; }

// The size is asserted first so that the loop can't index past the end of the received list. A
// failed assertion leaves only this helper; the calling check goes on with its next line.
void ExpectMacs(const MacAddressList& got, const std::vector<wire::MacBytes>& sent) {
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_TRUE(std::equal(sent[i].begin(), sent[i].end(), got[i].address));
}

void ExpectAddresses(const std::vector<targetAddress_t>& got, const std::vector<wire::TargetAddress>& sent) {
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // The plug-in's struct knows only 1 for IPv6 and 0 for the rest, so an address sent with
        // neither family is also expected as 0.
        EXPECT_EQ(got[i].kind, sent[i].kind == wire::TargetKind::Ipv6 ? 1u : 0u);
        // For IPv4 only four bytes are compared, because the plug-in's reader leaves the remaining
        // twelve as they were. For the other kinds all 16 count.
        const std::size_t width = sent[i].kind == wire::TargetKind::Ipv4 ? 4 : 16;
        EXPECT_TRUE(std::equal(got[i].address, got[i].address + width, sent[i].bytes.begin()));
    }
}

// Unlike RequestCase there is no copy flag: the chassis's writers are called with the message and
// the values only.
struct ReplyCase {
    const char* name;
    std::function<void(wynrpc::Message&)> write;
    std::function<void(const wynrpc::Message&)> check;
};

class LearningReplyTrip : public ::testing::TestWithParam<ReplyCase> {};

// The plug-in's readers fill variables passed by reference, so many checks start with leftover
// values in them to prove that a reader replaces old content and doesn't append to it.
TEST_P(LearningReplyTrip, PluginReadsEveryMember) {
    wynrpc::Message reply;
    GetParam().write(reply);
    GetParam().check(il_test::OverTheWire(reply));
}

wire::StateNotification StateSample() {
    using S = wire::LearningState;
    // Three stream blocks but two interfaces, with states and MACs that differ throughout, so a
    // reader that took one group of lists for the other would fail on size as well as on content.
    return {5, {101, 102, 103}, {S::Successful, S::Failure, S::LearningMac}, {Mac(1), Mac(2), Mac(3)},
            {11, 12},       {S::RetryingGateway, S::Idle}, {Mac(4), Mac(5)}};
}

// Every state, some in runs, each interface with a MAC of its own.
wire::StateNotification EveryState() {
    using S = wire::LearningState;
    // Successful stands three times in a row, then alone after Failure, and once more at the end;
    // Idle stands twice. A state must therefore be read correctly both when it repeats its
    // predecessor and when it returns after others.
    const std::vector<S> states = {S::Successful,  S::Successful,  S::Successful,      S::Failure,
                                   S::Successful,  S::Idle,        S::Idle,            S::LearningMac,
                                   S::RetryingMac, S::LearningGateway, S::RetryingGateway, S::Successful};
    // The stream block lists stay empty. The interface handles and MACs are added below, one for
    // each state, because the three interface lists run in parallel.
    wire::StateNotification notification{7, {}, {}, {}, {}, states, {}};
    for (std::uint8_t i = 0; i < states.size(); ++i) {
        // Twelve states give the handles 1000 to 1011 and MACs ending in 0xF0 to 0xFB, so the last
        // byte doesn't overflow.
        notification.ifHandleList.push_back(1000u + i);
        notification.ifLearnedMacList.push_back(Mac(static_cast<std::uint8_t>(0xF0 + i)));
    }
    return notification;
}

wire::TargetAddress WireTarget(wire::TargetKind kind, std::uint8_t first) {
    wire::TargetAddress target;
    target.kind = kind;
    const std::size_t width = kind == wire::TargetKind::Ipv4 ? 4 : 16;
    // Sets only the bytes the kind uses, unlike Target(). The cast lets a value wrap: starting at
    // 0xFE, an IPv6 address runs 0xFE, 0xFF, 0x00 and on to 0x0D.
    for (std::size_t i = 0; i < width; ++i) target.bytes[i] = static_cast<std::uint8_t>(first + i);
    return target;
}

wire::LearningResultResponse ResultSample() {
    using S = wire::LearningState;
    // The lists are source addresses, target addresses and learned MACs. The IPv6 entry has two
    // MACs against one here, so the nested lists differ in length between entries.
    wire::LearnedEntry v4{{WireTarget(wire::TargetKind::Ipv4, 10)}, {WireTarget(wire::TargetKind::Ipv4, 20)}, {Mac(7)}};
    wire::LearnedEntry v6{{WireTarget(wire::TargetKind::Ipv6, 0x20)}, {WireTarget(wire::TargetKind::Ipv6, 0xFE)},
                          {Mac(8), Mac(9)}};
    // The second interface has an entry with all its lists empty. It must keep its place, or the
    // results would no longer line up with the handles 31 and 32.
    return {{201}, {S::Successful}, {v4}, {31, 32}, {S::Failure, S::RetryingMac}, {v6, {}}};
}

const ReplyCase kReplies[] = {
    {"ConfigInterfaces_ilHandleList",
     [](wynrpc::Message& m) { wire::WriteIlHandleListResponse(m, "learning_1.ConfigInterfaces", {5, 6, 7}); },
     [](const wynrpc::Message& m) {
         // The leftover 99 must be gone afterwards; a reader that appended would return 99, 5, 6,
         // 7.
         std::vector<std::uint32_t> handles{99};
         ReadIlHandleList(m, handles);
         EXPECT_EQ(handles, (std::vector<std::uint32_t>{5, 6, 7}));
     }},
    {"StartLearning_streamBlockSizes", [](wynrpc::Message& m) { wire::WriteStartLearningResponse(m, {64, 128}); },
     [](const wynrpc::Message& m) {
         // Starts longer than the reply, so the reader also has to shrink the list from three
         // elements to two.
         std::vector<std::uint32_t> sizes{1, 2, 3};
         ReadStreamBlockSizes(m, sizes);
         EXPECT_EQ(sizes, (std::vector<std::uint32_t>{64, 128}));
     }},
    {"StateNotification_streamBlock_lists", [](wynrpc::Message& m) { wire::WriteStateNotification(m, StateSample()); },
     [](const wynrpc::Message& m) {
         const wire::StateNotification sent = StateSample();
         std::uint32_t id = 0;
         HandleList streams{9}, ifs{9};
         LearningStateList streamStates{9}, ifStates{9};
         // Four MACs are there before the read, while three and two arrive, so both lists must
         // shrink.
         MacAddressList streamMacs(4), ifMacs(4);
         ReadStateNotification(m, id, streams, streamStates, streamMacs, ifs, ifStates, ifMacs);
         EXPECT_EQ(id, 5u);
         EXPECT_EQ(streams, sent.streamBlockIndexList);
         // The plug-in keeps states as numbers: Successful is 5, Failure 6 and LearningMac 1.
         EXPECT_EQ(streamStates, (LearningStateList{5, 6, 1}));
         ExpectMacs(streamMacs, sent.streamBlockLearnedMacList);
         EXPECT_EQ(ifs, sent.ifHandleList);
         EXPECT_EQ(ifStates, (LearningStateList{4, 0}));
         ExpectMacs(ifMacs, sent.ifLearnedMacList);
     }},
    {"StateNotification_every_state_in_runs_and_alone", [](wynrpc::Message& m) { wire::WriteStateNotification(m, EveryState()); },
     [](const wynrpc::Message& m) {
         const wire::StateNotification sent = EveryState();
         std::uint32_t id = 0;
         // The stream block lists start filled and must be emptied by the empty lists received;
         // the interface lists start empty and must grow to twelve.
         HandleList streams{9}, ifs;
         LearningStateList streamStates{9}, ifStates;
         MacAddressList streamMacs(4), ifMacs;
         ReadStateNotification(m, id, streams, streamStates, streamMacs, ifs, ifStates, ifMacs);
         EXPECT_EQ(id, 7u);
         EXPECT_TRUE(streams.empty());
         EXPECT_TRUE(streamStates.empty());
         EXPECT_TRUE(streamMacs.empty());
         EXPECT_EQ(ifs, sent.ifHandleList);
         // Follows the order in EveryState(): three Successful, Failure, Successful, two Idle,
         // then 1 to 4 for LearningMac, RetryingMac, LearningGateway and RetryingGateway, and
         // Successful again.
         EXPECT_EQ(ifStates, (LearningStateList{5, 5, 5, 6, 5, 0, 0, 1, 2, 3, 4, 5}));
         ExpectMacs(ifMacs, sent.ifLearnedMacList);
     }},
    {"GetLearningResult_stream_lists", [](wynrpc::Message& m) { wire::WriteLearningResultResponse(m, ResultSample()); },
     [](const wynrpc::Message& m) {
         const wire::LearningResultResponse sent = ResultSample();
         HandleList streams, ifs;
         LearningStateList streamStates, ifStates;
         // One result list has to shrink from three to one and the other to grow from one to two.
         LearningResultList streamResults(3), ifResults(1);
         ReadLearningResultResponse(m, streams, streamStates, streamResults, ifs, ifStates, ifResults);
         EXPECT_EQ(streams, sent.streamIndexList);
         EXPECT_EQ(streamStates, (LearningStateList{5}));
         ASSERT_EQ(streamResults.size(), 1u);
         ExpectAddresses(streamResults[0].sourceAddressList, sent.streamLearningResultList[0].sourceAddressList);
         ExpectAddresses(streamResults[0].targetAddressList, sent.streamLearningResultList[0].targetAddressList);
         ExpectMacs(streamResults[0].learnedMacList, sent.streamLearningResultList[0].learnedMacList);
         EXPECT_EQ(ifs, sent.ifHandleList);
         EXPECT_EQ(ifStates, (LearningStateList{6, 2}));
         ASSERT_EQ(ifResults.size(), 2u);
         ExpectAddresses(ifResults[0].targetAddressList, sent.ifLearningResultList[0].targetAddressList);
         ExpectMacs(ifResults[0].learnedMacList, sent.ifLearningResultList[0].learnedMacList);
         // This is the entry sent empty; it must not carry over addresses from the entry before
         // it.
         EXPECT_TRUE(ifResults[1].sourceAddressList.empty());
     }},
    {"StatsNotification",
     [](wynrpc::Message& m) {
         // The counters run from 1 to 21 across both structs, so no two are equal and a shift by
         // one place is noticed.
         wire::WriteStatsNotification(m, 8, {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
     },
     [](const wynrpc::Message& m) {
         std::uint32_t id = 0;
         learning_1_bll::ArpStats_t arp;
         learning_1_bll::NdStats_t nd;
         ReadStatsNotification(m, id, arp, nd);
         EXPECT_EQ(id, 8u);
         EXPECT_EQ(arp.txArpRequests, 1u);
         EXPECT_EQ(arp.txArpReplies, 2u);
         EXPECT_EQ(arp.rxArpRequests, 3u);
         EXPECT_EQ(arp.rxArpGratuitousRequests, 4u);
         EXPECT_EQ(arp.rxArpReplies, 5u);
         EXPECT_EQ(arp.rxArpHeaderErrors, 6u);
         // Lists the ND counters in the order in which the writer was given them, so that element
         // i must hold 7 + i, up to 21 for the last.
         const std::uint32_t got[] = {nd.txNeighborSolicitations, nd.txNeighborAdvertisements, nd.rxNeighborSolicitations,
                                      nd.rxNeighborAdvertisements, nd.txRouterSolicitations, nd.rxRouterAdvertisements,
                                      nd.rxIpV6HopLimitErrors, nd.rxIpV6PayloadLengthErrors, nd.rxIcmpV6ChecksumErrors,
                                      nd.rxIcmpV6CodeErrors, nd.rxIcmpV6LengthErrors, nd.rxNDSourceAddressErrors,
                                      nd.rxNDDestAddressErrors, nd.rxNDTargetAddressErrors, nd.rxNDOptionErrors};
         for (std::uint32_t i = 0; i < 15; ++i) EXPECT_EQ(got[i], 7 + i) << "counter " << i;
     }},
};

// The case name alone is enough here, as each reply runs once.
INSTANTIATE_TEST_SUITE_P(Replies, LearningReplyTrip, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
