/*
 * Plays a host on the wire against a CDut: serialized ARP, solicitation and echo frames go in
 * through Receive with a time in milliseconds, and the answers come out of TakeDue once their time
 * has come. No clock runs, so delays are checked by passing numbers alone. A neighbour is found by
 * its VLAN stack and address together; its script shapes the answers and its traffic counters
 * record them. Most tests use the fixture's two gateway neighbours on VLAN 100, while tables that
 * compare counters or due times build a new CDut for each case.
 */
#include "chassis/dut/CDut.h"

#include <gtest/gtest.h>

#include <optional>

#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CNdMessage.h"
#include "chassis/frames/CNdValidator.h"

namespace zel::chassis {
namespace {

using common::CIpAddress;
using common::CIpv6Address;
using common::CMacAddress;

const CMacAddress HOST_MAC("02:10:92:00:00:02");
const CMacAddress GATEWAY_MAC("00:00:5e:00:01:01");
const CMacAddress OTHER_MAC("00:00:5e:00:01:99");
const CIpAddress HOST_IP("10.0.0.2");
const CIpAddress GATEWAY_IP("10.0.0.1");
const CIpv6Address HOST_IP6("2001:db8::2");
const CIpv6Address GATEWAY_IP6("2001:db8::1");

// Keeps the order of the ids, since a stack is matched as a whole; an empty list gives an untagged
// frame.
std::vector<CVlanTag> Tags(const std::vector<std::uint16_t>& vlans) {
    std::vector<CVlanTag> tags;
    for (std::uint16_t id : vlans) {
        tags.push_back(CVlanTag{CVlanTag::TPID_8021Q, 0, false, id});
    }
    return tags;
}

// Broadcast, as the asker does not know the owner's MAC yet. The default stack is the one the
// fixture's neighbours sit on, so a test passes its own only to miss them or to reach another
// neighbour.
std::vector<std::uint8_t> ArpRequest(const std::vector<std::uint16_t>& vlans = {100}) {
    return CFrame::Of(CMacAddress(CMacAddress::Bytes_t{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), HOST_MAC, Tags(vlans),
                      CArpPacket::Request(HOST_MAC, HOST_IP, GATEWAY_IP))
        .Serialize();
}

// The IPv6 and the Ethernet destination both derive from the target: 2001:db8::1 gives the group
// ff02::1:ff00:1 and the MAC 33:33:ff:00:00:01. The hop limit is 255 because neighbour discovery
// requires it of a valid message.
std::vector<std::uint8_t> Solicitation() {
    std::vector<std::uint8_t> body;
    CNdMessage::Solicitation(GATEWAY_IP6, HOST_MAC).Serialize(body);
    const CIpv6Address group = CNdMessage::SolicitedNodeAddress(GATEWAY_IP6);
    return CFrame::Of(CNdMessage::MulticastMac(group), HOST_MAC, Tags({100}),
                      CIpv6Packet::Icmpv6(HOST_IP6, group, 255, std::move(body)))
        .Serialize();
}

class DutTest : public ::testing::Test {
protected:
    // Both address families get the same script, with only the MAC set: the defaults answer at the
    // time of the request and without a fault, which is why tests can ask and collect at the same
    // time.
    void SetUp() override {
        CNeighbourScript script;
        script.mac = GATEWAY_MAC;
        m_dut.SetNeighbour({100}, GATEWAY_IP, script);
        m_dut.SetNeighbour({100}, GATEWAY_IP6, script);
    }
    // Decodes as it collects, so it throws CFrameError on a frame the decoder refuses; tests of
    // such frames call TakeDue themselves. Frames handed out are gone from the device, so each
    // call sees only what fell due since the last.
    std::vector<CFrame> DueAt(std::uint64_t nowMs) {
        std::vector<CFrame> frames;
        for (const auto& bytes : m_dut.TakeDue(nowMs)) {
            frames.push_back(CFrame::Deserialize(bytes));
        }
        return frames;
    }

    CDut m_dut;
};

TEST_F(DutTest, AnswersAnArpRequestForAnOwnedAddressOnItsVlan) {
    m_dut.Receive(ArpRequest(), 10);
    const std::vector<CFrame> answers = DueAt(10);
    ASSERT_EQ(answers.size(), 1u);
    // Comparing whole frames also pins down the Ethernet header: the answer is unicast to the
    // asker, from the neighbour's MAC, under the tag it was asked with.
    EXPECT_EQ(answers[0], CFrame::Of(HOST_MAC, GATEWAY_MAC, Tags({100}),
                                     CArpPacket::Reply(GATEWAY_MAC, GATEWAY_IP, HOST_MAC, HOST_IP)));
}

// A neighbour set again is replaced where it is: it answers with the new script, its traffic starts afresh,
// and a reference taken to its script before sees the new one.
TEST_F(DutTest, ANeighbourSetAgainIsReplacedInPlace) {
    const CNeighbourScript& script = m_dut.Neighbour({100}, GATEWAY_IP);
    m_dut.Receive(ArpRequest(), 0);
    // Takes the first answer out as well as checking it; left queued, it would turn up again in
    // the collection at 10 and make two.
    ASSERT_EQ(DueAt(0).size(), 1u);
    ASSERT_EQ(m_dut.Traffic({100}, GATEWAY_IP)->requests, 1u);
    CNeighbourScript other;
    other.mac = OTHER_MAC;
    m_dut.SetNeighbour({100}, GATEWAY_IP, other);
    EXPECT_EQ(m_dut.Traffic({100}, GATEWAY_IP)->requests, 0u);
    EXPECT_EQ(script.mac, OTHER_MAC);
    m_dut.Receive(ArpRequest(), 10);
    const std::vector<CFrame> answers = DueAt(10);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Arp()->senderMac, OTHER_MAC);
    EXPECT_EQ(m_dut.Traffic({100}, GATEWAY_IP)->requests, 1u);
}

// Neighbours set with one script answer each with its own MAC; a script changed through one of them, or
// set again for one, changes that one alone, and a neighbour set again keeps the traffic of others.
TEST_F(DutTest, NeighboursSetWithOneScriptAnswerAndChangeEachOnItsOwn) {
    CDut dut;
    dut.Reserve(3);
    const CIpAddress addresses[] = {CIpAddress("10.0.1.1"), CIpAddress("10.0.2.1"), CIpAddress("10.0.3.1")};
    const CMacAddress macs[] = {CMacAddress("00:00:5e:00:01:01"), CMacAddress("00:00:5e:00:01:02"),
                                CMacAddress("00:00:5e:00:01:03")};
    for (std::size_t n = 0; n < 3; ++n) {
        dut.SetNeighbour({100}, addresses[n], {.mac = macs[n], .answerDelayMs = 5});
    }
    // The three neighbours now part ways: the first is silenced through the reference, the third
    // is set again with a new MAC and delay, and the second is left alone to show that neither
    // change reached it.
    dut.Neighbour({100}, addresses[0]).answers = false;
    dut.SetNeighbour({100}, addresses[2], {.mac = OTHER_MAC, .answerDelayMs = 7});
    const auto requestFor = [](const CIpAddress& address) {
        return CFrame::Of(CMacAddress(CMacAddress::Bytes_t{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), HOST_MAC, Tags({100}),
                          CArpPacket::Request(HOST_MAC, HOST_IP, address))
            .Serialize();
    };
    for (const CIpAddress& address : addresses) {
        dut.Receive(requestFor(address), 0);
    }
    std::vector<std::pair<std::uint64_t, CMacAddress>> seen;
    // NextDueMs is empty once nothing is queued, which ends the loop. Taking the frames of each
    // due time is what moves it on.
    while (const auto due = dut.NextDueMs()) {
        for (const auto& bytes : dut.TakeDue(*due)) {
            seen.emplace_back(*due, CFrame::Deserialize(bytes).Arp()->senderMac);
        }
    }
    // All requests came at 0, so the second neighbour answers at 0 + 5 and the third at 0 + 7; the
    // silenced first one adds nothing.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, CMacAddress>>{{5, macs[1]}, {7, OTHER_MAC}}));
    EXPECT_FALSE(dut.Script({100}, addresses[0]).answers);
    EXPECT_EQ(dut.Script({100}, addresses[1]), (CNeighbourScript{.mac = macs[1], .answerDelayMs = 5}));
    EXPECT_EQ(dut.Script({100}, addresses[2]).mac, OTHER_MAC);
    // Even the same MAC set again clears the counters. After this the second neighbour shows 0
    // requests and 0 answers, the first 1 request and 0 answers as it was silenced, and the third
    // 1 and 1.
    dut.SetNeighbour({100}, addresses[1], {.mac = macs[1]});
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(dut.Traffic({100}, addresses[n])->requests, n == 1 ? 0u : 1u) << n;
        EXPECT_EQ(dut.Traffic({100}, addresses[n])->answers, n == 2 ? 1u : 0u) << n;
    }
    EXPECT_THROW(dut.Script({}, addresses[0]), std::out_of_range);
}

// A fault or a second MAC counts where the neighbour's script has it, not where a neighbour of the
// same script but another MAC answers.
TEST_F(DutTest, CountsFaultyAnswersOfEachNeighbourApart) {
    const CIpv6Address other("2001:db8::3");
    m_dut.SetNeighbour({100}, other, {.mac = OTHER_MAC});
    // Only the gateway's script gets the fault; the other neighbour must go on sending good
    // advertisements.
    m_dut.Neighbour({100}, GATEWAY_IP6).ndFault = NdFault::Checksum;
    m_dut.Receive(Solicitation(), 0);
    std::vector<std::uint8_t> body;
    CNdMessage::Solicitation(other, HOST_MAC).Serialize(body);
    const CIpv6Address group = CNdMessage::SolicitedNodeAddress(other);
    m_dut.Receive(CFrame::Of(CNdMessage::MulticastMac(group), HOST_MAC, Tags({100}),
                             CIpv6Packet::Icmpv6(HOST_IP6, group, 255, std::move(body)))
                      .Serialize(),
                  0);
    // Both answers are sent, as a faulty advertisement still goes out and still counts as an
    // answer.
    EXPECT_EQ(m_dut.TakeDue(0).size(), 2u);
    EXPECT_EQ(m_dut.Traffic({100}, GATEWAY_IP6)->faultyAdvertisements, 1u);
    EXPECT_EQ(m_dut.Traffic({100}, other)->faultyAdvertisements, 0u);
    EXPECT_EQ(m_dut.Traffic({100}, other)->answers, 1u);
    m_dut.SetNeighbour({100}, GATEWAY_IP6, {.mac = GATEWAY_MAC});
    EXPECT_EQ(m_dut.Traffic({100}, GATEWAY_IP6)->faultyAdvertisements, 0u);
}

TEST_F(DutTest, IgnoresRequestsOnAnotherVlanStack) {
    // The stack has to match in full: untagged, a different id, and a stack that merely contains
    // 100 all miss the neighbour on {100}.
    for (const auto& vlans : std::vector<std::vector<std::uint16_t>>{{}, {101}, {200, 100}}) {
        m_dut.Receive(ArpRequest(vlans), 0);
    }
    EXPECT_FALSE(m_dut.NextDueMs());
    // A request that no neighbour owns is not counted as seen at all, unlike one that a script
    // chooses not to answer.
    EXPECT_EQ(m_dut.RequestsSeen(), 0u);
}

// One address owned on two VLAN stacks is two neighbours, each answering and counting on its own stack.
TEST_F(DutTest, TellsApartOneAddressOnTwoVlanStacks) {
    CNeighbourScript other;
    other.mac = OTHER_MAC;
    m_dut.SetNeighbour({200, 100}, GATEWAY_IP, other);
    m_dut.Receive(ArpRequest({200, 100}), 0);
    m_dut.Receive(ArpRequest({200, 100}), 0);
    m_dut.Receive(ArpRequest({100}), 0);
    std::vector<CMacAddress> senders;
    for (const CFrame& answer : DueAt(0)) senders.push_back(answer.Arp()->senderMac);
    // Answers due at the same time come out in the order their requests were received.
    EXPECT_EQ(senders, (std::vector<CMacAddress>{OTHER_MAC, OTHER_MAC, GATEWAY_MAC}));
    EXPECT_EQ(m_dut.Traffic({200, 100}, GATEWAY_IP)->requests, 2u);
    EXPECT_EQ(m_dut.Traffic({100}, GATEWAY_IP)->requests, 1u);
    EXPECT_EQ(m_dut.Neighbour({200, 100}, GATEWAY_IP).mac, OTHER_MAC);
    // Part of a known stack is no match either. Traffic reports this with an empty result, while
    // Neighbour, which returns a reference, has to throw.
    EXPECT_FALSE(m_dut.Traffic({200}, GATEWAY_IP));
    EXPECT_THROW(m_dut.Neighbour({200}, GATEWAY_IP), std::out_of_range);
}

TEST_F(DutTest, AnswersASolicitationWithAValidSolicitedAdvertisement) {
    m_dut.Receive(Solicitation(), 0);
    const std::vector<CFrame> answers = DueAt(0);
    ASSERT_EQ(answers.size(), 1u);
    const CIpv6Packet& packet = *answers[0].Ipv6();
    EXPECT_EQ(packet.destination, HOST_IP6);
    // Validate lists the checks that failed, so an empty list means the advertisement passed them
    // all.
    EXPECT_TRUE(CNdValidator::Validate(packet).empty());
    const CNdMessage na = CNdMessage::Deserialize(packet.payload);
    EXPECT_TRUE(na.solicited);
    EXPECT_EQ(na.target, GATEWAY_IP6);
    EXPECT_EQ(na.LinkLayerAddress(CNdMessage::OPTION_TARGET_LINK_LAYER), GATEWAY_MAC);
}

TEST_F(DutTest, ScriptShapesTheAnswers) {
    struct Case {
        const char* name;
        CNeighbourScript script;
        std::vector<std::pair<std::uint64_t, CMacAddress>> answers;  // due time, MAC, for requests at 0, 10, 20
    };
    // Requests arrive at 0, 10 and 20. A delay of 30 gives 30, 40 and 50; losing every 2nd drops
    // the answer to the request at 10. With two MACs the second answer follows 1 ms after the
    // first, so a delay of 5 gives 5 and 6, then 15 and 16, then 25 and 26.
    const Case cases[] = {
        {"delay_30",
         {.mac = GATEWAY_MAC, .answerDelayMs = 30},
         {{30, GATEWAY_MAC}, {40, GATEWAY_MAC}, {50, GATEWAY_MAC}}},
        {"no_answer", {.mac = GATEWAY_MAC, .answers = false}, {}},
        {"lose_every_2nd", {.mac = GATEWAY_MAC, .loseEveryNth = 2}, {{0, GATEWAY_MAC}, {20, GATEWAY_MAC}}},
        {"two_macs",
         {.mac = GATEWAY_MAC, .secondMac = OTHER_MAC, .answerDelayMs = 5},
         {{5, GATEWAY_MAC}, {6, OTHER_MAC}, {15, GATEWAY_MAC}, {16, OTHER_MAC}, {25, GATEWAY_MAC}, {26, OTHER_MAC}}},
    };
    for (const Case& c : cases) {
        // A new device for each case, so that the request count and the place in the every-Nth
        // sequence start from nothing.
        CDut dut;
        dut.SetNeighbour({100}, GATEWAY_IP, c.script);
        for (std::uint64_t at : {0, 10, 20}) {
            dut.Receive(ArpRequest(), at);
        }
        std::vector<std::pair<std::uint64_t, CMacAddress>> seen;
        while (const auto due = dut.NextDueMs()) {
            for (const auto& bytes : dut.TakeDue(*due)) {
                seen.emplace_back(*due, CFrame::Deserialize(bytes).Arp()->senderMac);
            }
        }
        EXPECT_EQ(seen, c.answers) << c.name;
        // Requests left unanswered or lost by the script still count as seen.
        EXPECT_EQ(dut.RequestsSeen(), 3u) << c.name;
    }
}

// What a neighbour saw tells a requester's failure apart: silence, a second MAC, a faulty advertisement.
TEST_F(DutTest, KeepsWhatEachNeighbourSaw) {
    struct Case {
        const char* name;
        CNeighbourScript script;
        bool ipv6;
        CNeighbourTraffic seen;  // after three requests
    };
    // The numbers stand for requests, answers, second-MAC answers, faulty advertisements and
    // faulty ARP replies, in that order. A second-MAC answer has its own counter and leaves the
    // answers at 3, but each frame sent with a fault counts: with two MACs, 3 requests make 3 * 2
    // = 6 faulty ones.
    const Case cases[] = {
        {"answers", {.mac = GATEWAY_MAC}, false, {3, 3, 0, 0}},
        {"no_answer", {.mac = GATEWAY_MAC, .answers = false}, false, {3, 0, 0, 0}},
        {"lose_every_2nd", {.mac = GATEWAY_MAC, .loseEveryNth = 2}, false, {3, 2, 0, 0}},
        {"two_macs", {.mac = GATEWAY_MAC, .secondMac = OTHER_MAC}, false, {3, 3, 3, 0}},
        {"nd_fault", {.mac = GATEWAY_MAC, .ndFault = NdFault::Checksum}, true, {3, 3, 0, 3}},
        {"nd_fault_two_macs",
         {.mac = GATEWAY_MAC, .secondMac = OTHER_MAC, .ndFault = NdFault::Code},
         true,
         {3, 3, 3, 6}},
        {"arp_fault", {.mac = GATEWAY_MAC, .arpFault = ArpFault::Operation}, false, {3, 3, 0, 0, 3}},
        {"arp_fault_two_macs",
         {.mac = GATEWAY_MAC, .secondMac = OTHER_MAC, .arpFault = ArpFault::Length},
         false,
         {3, 3, 3, 0, 6}},
    };
    for (const Case& c : cases) {
        CDut dut;
        // Both branches are wrapped because the conditional needs one common type for the two
        // address families.
        const AnyIpAddress gateway = c.ipv6 ? AnyIpAddress(GATEWAY_IP6) : AnyIpAddress(GATEWAY_IP);
        dut.SetNeighbour({100}, gateway, c.script);
        for (std::uint64_t at : {0, 10, 20}) {
            dut.Receive(c.ipv6 ? Solicitation() : ArpRequest(), at);
        }
        const std::optional<CNeighbourTraffic> seen = dut.Traffic({100}, gateway);
        ASSERT_TRUE(seen) << c.name;
        EXPECT_EQ(seen->requests, c.seen.requests) << c.name;
        EXPECT_EQ(seen->answers, c.seen.answers) << c.name;
        EXPECT_EQ(seen->secondMacAnswers, c.seen.secondMacAnswers) << c.name;
        EXPECT_EQ(seen->faultyAdvertisements, c.seen.faultyAdvertisements) << c.name;
        EXPECT_EQ(seen->faultyArpReplies, c.seen.faultyArpReplies) << c.name;
        EXPECT_FALSE(dut.Traffic({}, gateway)) << c.name << ": no neighbour owns it untagged";
    }
}

TEST_F(DutTest, EachNdFaultFailsItsOwnReceiveCheck) {
    // The payload length fault is not in this table: the decoder refuses that frame before a
    // validator could see it, so it has a test of its own.
    const std::pair<NdFault, NdCheck> cases[] = {
        {NdFault::HopLimit, NdCheck::HopLimit},      {NdFault::Checksum, NdCheck::Checksum},
        {NdFault::Code, NdCheck::Code},              {NdFault::Length, NdCheck::Length},
        {NdFault::DestAddress, NdCheck::DestAddress}, {NdFault::TargetAddress, NdCheck::TargetAddress},
        {NdFault::Option, NdCheck::Option},
    };
    for (const auto& [fault, check] : cases) {
        // The device is shared by all cases; each assignment overwrites the fault of the case
        // before.
        m_dut.Neighbour({100}, GATEWAY_IP6).ndFault = fault;
        m_dut.Receive(Solicitation(), 0);
        const std::vector<CFrame> answers = DueAt(0);
        ASSERT_EQ(answers.size(), 1u);
        // Exactly one check may fail. A wrong code sent with a checksum that no longer fits, for
        // instance, would report two and fail here.
        EXPECT_EQ(CNdValidator::Validate(*answers[0].Ipv6()), std::vector<NdCheck>{check}) << ToString(check);
    }
}

// The header faults are refused by the decoder; the others decode into a reply for nobody asked.
TEST_F(DutTest, EachArpFaultMakesAReplyAReceiverDrops) {
    struct Case {
        const char* name;
        ArpFault fault;
        // The decoder's reason for refusing the frame, or empty if it decodes; only then do
        // operation and sender matter.
        std::optional<FrameErrorReason> refused;
        std::uint16_t operation;
        CIpAddress sender;
    };
    const Case cases[] = {
        {"length", ArpFault::Length, FrameErrorReason::Truncated, 0, {}},
        {"hardware_type", ArpFault::HardwareType, FrameErrorReason::BadArpFormat, 0, {}},
        {"protocol_type", ArpFault::ProtocolType, FrameErrorReason::BadArpFormat, 0, {}},
        {"hardware_length", ArpFault::HardwareLength, FrameErrorReason::BadArpFormat, 0, {}},
        {"protocol_length", ArpFault::ProtocolLength, FrameErrorReason::BadArpFormat, 0, {}},
        {"operation", ArpFault::Operation, std::nullopt, 3, GATEWAY_IP},
        {"sender_address", ArpFault::SenderAddress, std::nullopt, CArpPacket::OP_REPLY, CIpAddress("10.0.0.254")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dut.Neighbour({100}, GATEWAY_IP).arpFault = c.fault;
        m_dut.Receive(ArpRequest(), 0);
        const auto due = m_dut.TakeDue(0);
        ASSERT_EQ(due.size(), 1u);
        try {
            // Copied, not referenced, because the decoded frame is a temporary that ends with this
            // statement.
            const CArpPacket reply = *CFrame::Deserialize(due[0]).Arp();
            // Reached only when the frame decoded, so a case that expects a refusal fails here; a
            // case that expects decoding fails in the handler, where its empty reason equals no
            // error.
            EXPECT_FALSE(c.refused) << "decoded";
            EXPECT_EQ(reply.operation, c.operation);
            EXPECT_EQ(reply.senderIp, c.sender);
            EXPECT_EQ(reply.senderMac, GATEWAY_MAC);
        } catch (const CFrameError& error) {
            EXPECT_EQ(error.Reason(), c.refused) << error.what();
        }
    }
}

TEST_F(DutTest, PayloadLengthFaultIsRefusedByTheDecoder) {
    m_dut.Neighbour({100}, GATEWAY_IP6).ndFault = NdFault::PayloadLength;
    m_dut.Receive(Solicitation(), 0);
    const auto due = m_dut.TakeDue(0);
    ASSERT_EQ(due.size(), 1u);
    try {
        CFrame::Deserialize(due[0]);
        // Without this the test would pass if the decoder accepted the frame, since the handler
        // below would never run.
        FAIL() << "decoded";
    } catch (const CFrameError& error) {
        EXPECT_EQ(error.Reason(), FrameErrorReason::PayloadLengthMismatch);
    }
}

TEST_F(DutTest, AnnouncesGratuitouslyAndUnsolicited) {
    // For ARP the last argument picks the form: a gratuitous request by default, a reply when
    // true. All three are due at 7 and come out in the order announced.
    m_dut.Announce({100}, GATEWAY_IP, 7);
    m_dut.Announce({100}, GATEWAY_IP, 7, true);
    m_dut.Announce({100}, GATEWAY_IP6, 7);
    const std::vector<CFrame> frames = DueAt(7);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].Arp()->IsRequest() && frames[0].Arp()->IsGratuitous());
    EXPECT_TRUE(frames[1].Arp()->IsReply());
    const CNdMessage na = CNdMessage::Deserialize(frames[2].Ipv6()->payload);
    // The solicited flag must be clear because nobody asked, and the message still has to pass
    // every receive check.
    EXPECT_FALSE(na.solicited);
    EXPECT_TRUE(CNdValidator::Validate(*frames[2].Ipv6()).empty());
    EXPECT_THROW(m_dut.Announce({}, GATEWAY_IP, 0), std::out_of_range);
}

TEST_F(DutTest, AnswersEchoRequestsToOwnedAddresses) {
    CIpv4Packet ping{0, 1, 64, HOST_IP, GATEWAY_IP, CIcmpEcho{CIcmpEcho::V4_REQUEST, 0, 9, 1, {1, 2}}};
    m_dut.Receive(CFrame::Of(GATEWAY_MAC, HOST_MAC, Tags({100}), ping).Serialize(), 0);
    const std::vector<CFrame> answers = DueAt(0);
    ASSERT_EQ(answers.size(), 1u);
    // The expected echo is made from the request that was sent, so the whole message is compared
    // and not just its type.
    EXPECT_EQ(answers[0].Ipv4()->icmp, ping.icmp.ReplyTo());
    EXPECT_EQ(answers[0].Ipv4()->destination, HOST_IP);
}

// An IPv4 packet that is no echo request is left unanswered, never read as IPv6.
TEST_F(DutTest, LeavesIpv4PacketsOtherThanEchoRequestsUnanswered) {
    CIpv4Packet reply{0, 1, 64, HOST_IP, GATEWAY_IP, CIcmpEcho{CIcmpEcho::V4_REQUEST, 0, 9, 1, {1, 2}}.ReplyTo()};
    m_dut.Receive(CFrame::Of(GATEWAY_MAC, HOST_MAC, Tags({100}), reply).Serialize(), 0);
    EXPECT_FALSE(m_dut.NextDueMs());
    // The packet decoded well and was merely ignored; the refused counter is kept for frames that
    // do not decode.
    EXPECT_EQ(m_dut.FramesRefused(), 0u);
}

TEST_F(DutTest, CountsAndDropsFramesItCannotDecode) {
    // Ten bytes cannot hold even the 14-byte Ethernet header. Receive must count the frame and
    // return without letting the decoding error out.
    m_dut.Receive(std::vector<std::uint8_t>(10, 0xAB), 0);
    EXPECT_EQ(m_dut.FramesRefused(), 1u);
    EXPECT_FALSE(m_dut.NextDueMs());
}

}  // namespace
}  // namespace zel::chassis
