/*
 * Pins the Ethernet frame encoder and decoder to fixed hex text. KNOWN_FRAMES pairs a function
 * that builds a frame with the bytes it must give, and the parameterized tests run each row in
 * both directions. The padding, truncation and print tests draw on the same table, some tests by
 * row number, so the order of its rows matters. MALFORMED_FRAMES lists input that must end in a
 * CFrameError with a given reason. Further tests take neighbor discovery bodies, multicast
 * addresses and echo replies on their own.
 */
#include "chassis/frames/CFrame.h"

#include <gtest/gtest.h>

#include <functional>

#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CNdMessage.h"
#include "FrameBytes.h"

namespace zel::chassis {
namespace {

using common::CIpAddress;
using common::CIpv6Address;
using common::CMacAddress;
using test::FromHex;
using test::ToHex;

// These addresses are spelled out again in the hex and the printed text below, so a change here
// also changes the expected bytes, checksums included.
const CMacAddress HOST_MAC("02:10:92:00:00:02");
const CMacAddress DUT_MAC("00:00:5e:00:01:01");
const CMacAddress BROADCAST("ff:ff:ff:ff:ff:ff");
const CIpAddress HOST_IP("10.0.0.2");
const CIpAddress DUT_IP("10.0.0.1");
const CIpv6Address HOST_IP6("2001:db8::2");
const CIpv6Address DUT_IP6("2001:db8::1");

// The priority fills the top three bits of the tag's second half: priority 5 with id 100 gives 5
// << 13 | 100 = 0xa064, as the QinQ row expects.
CVlanTag Vlan(std::uint16_t id, std::uint16_t tpid = CVlanTag::TPID_8021Q, std::uint8_t priority = 0) {
    return CVlanTag{tpid, priority, false, id};
}

// Neighbor discovery must travel with hop limit 255, which shows that no router forwarded it.
// Icmpv6 gets both addresses because the ICMPv6 checksum covers them too.
CIpv6Packet Nd(const CIpv6Address& from, const CIpv6Address& to, const CNdMessage& message) {
    std::vector<std::uint8_t> bytes;
    message.Serialize(bytes);
    return CIpv6Packet::Icmpv6(from, to, 255, std::move(bytes));
}

// Eight bytes of echo header and two of data make the payload length 10. The identifier 0x1234 is
// the 4660 of the printed text.
CIpv6Packet Echo6(std::uint8_t hopLimit) {
    std::vector<std::uint8_t> bytes;
    CIcmpEcho{CIcmpEcho::V6_REQUEST, 0, 0x1234, 2, {'x', 'y'}}.Serialize(bytes);
    return CIpv6Packet::Icmpv6(HOST_IP6, DUT_IP6, hopLimit, std::move(bytes));
}

// The frame is a function, so it is built while a test runs and each call gives a fresh one.
struct KnownFrame {
    const char* name;
    std::function<CFrame()> build;
    const char* hex;
};

const std::string ARP_REQUEST_BODY = "0001080006040001021092000002" "0a000002" "000000000000" "0a000001";

// Tests pick rows by index, 6 being the tagged advertisement, so a new row belongs at the end. The
// zeros that close a row are padding up to 60 bytes: 14 of Ethernet and 28 of ARP make 42 and
// leave 18, one VLAN tag of 4 bytes leaves 14, two leave 10.
const KnownFrame KNOWN_FRAMES[] = {
    {"arp_request_padded",
     [] { return CFrame::Of(BROADCAST, HOST_MAC, {}, CArpPacket::Request(HOST_MAC, HOST_IP, DUT_IP)); },
     "ffffffffffff0210920000020806"
     "0001080006040001021092000002"
     "0a000002000000000000"
     "0a000001"
     "000000000000000000000000000000000000"},
    {"arp_request_vlan_padded",
     [] { return CFrame::Of(BROADCAST, HOST_MAC, {Vlan(100)}, CArpPacket::Request(HOST_MAC, HOST_IP, DUT_IP)); },
     "ffffffffffff02109200000281000064"
     "0806"
     "0001080006040001021092000002"
     "0a000002000000000000"
     "0a000001"
     "0000000000000000000000000000"},
    {"arp_request_qinq_priority",
     [] {
         // Tags go out in list order, the outer one first: 88a8 with 200 (00c8), then 8100 with
         // 100. The EtherType 0806 follows the last tag.
         return CFrame::Of(BROADCAST, HOST_MAC, {Vlan(200, CVlanTag::TPID_8021AD), Vlan(100, CVlanTag::TPID_8021Q, 5)},
                           CArpPacket::Request(HOST_MAC, HOST_IP, DUT_IP));
     },
     "ffffffffffff021092000002" "88a800c8" "8100a064" "0806"
     "0001080006040001021092000002"
     "0a000002000000000000"
     "0a000001"
     "00000000000000000000"},
    {"arp_reply",
     [] { return CFrame::Of(HOST_MAC, DUT_MAC, {}, CArpPacket::Reply(DUT_MAC, DUT_IP, HOST_MAC, HOST_IP)); },
     "02109200000200005e0001010806"
     "000108000604000200005e000101"
     "0a000001021092000002"
     "0a000002"
     "000000000000000000000000000000000000"},
    {"arp_gratuitous",
     [] { return CFrame::Of(BROADCAST, DUT_MAC, {}, CArpPacket::Gratuitous(DUT_MAC, DUT_IP)); },
     "ffffffffffff00005e0001010806"
     "000108000604000100005e000101"
     "0a000001000000000000"
     "0a000001"
     "000000000000000000000000000000000000"},
    {"neighbor_solicitation",
     [] {
         // Both destinations derive from the target: its low 24 bits give the group
         // ff02::1:ff00:1, and the group's low 32 bits give the MAC 33:33:ff:00:00:01.
         const CIpv6Address group = CNdMessage::SolicitedNodeAddress(DUT_IP6);
         return CFrame::Of(CNdMessage::MulticastMac(group), HOST_MAC, {},
                           Nd(HOST_IP6, group, CNdMessage::Solicitation(DUT_IP6, HOST_MAC)));
     },
     "3333ff00000102109200000286dd6000000000203aff20010db8000000000000000000000002ff0200000000000000000001ff000001"
     "87008a160000000020010db80000000000000000000000010101021092000002"},
    {"neighbor_advertisement_vlan",
     [] {
         // The last argument marks the advertisement as an answer to a solicitation. Its flags
         // byte is 0x60, solicited (0x40) plus override (0x20), with the router bit clear.
         return CFrame::Of(HOST_MAC, DUT_MAC, {Vlan(100)},
                           Nd(DUT_IP6, HOST_IP6, CNdMessage::Advertisement(DUT_IP6, DUT_MAC, true)));
     },
     "02109200000200005e0001018100006486dd6000000000203aff20010db800000000000000000000000120010db8000000000000000000"
     "00000288002d736000000020010db8000000000000000000000001020100005e000101"},
    {"icmp_echo_request_padded",
     [] {
         // The total length is 20 + 8 + 4 = 32, so the frame has 46 bytes and gets 14 of padding.
         // The decoder has to stop at the total length, or those zeros would join the echo data
         // and the decoded frame would differ from the built one.
         CIpv4Packet ip{0, 7, 64, HOST_IP, DUT_IP, CIcmpEcho{CIcmpEcho::V4_REQUEST, 0, 0x1234, 1, {'a', 'b', 'c', 'd'}}};
         return CFrame::Of(DUT_MAC, HOST_MAC, {}, ip);
     },
     "00005e00010102109200000208004500002000074000400126d40a0000020a0000010800210412340001616263640000000000000000000000"
     "000000"},
    {"icmpv6_echo_request",
     [] { return CFrame::Of(DUT_MAC, HOST_MAC, {}, Echo6(64)); },
     "00005e00010102109200000286dd60000000000a3a4020010db800000000000000000000000220010db8000000000000000000000001800099"
     "96123400027879"},
};

// GoogleTest finds this by argument lookup and prints the row's name for a parameter instead of
// its raw bytes.
void PrintTo(const KnownFrame& known, std::ostream* os) { *os << known.name; }

class KnownFrameTest : public ::testing::TestWithParam<KnownFrame> {};

TEST_P(KnownFrameTest, EncodesToTheKnownBytes) {
    EXPECT_EQ(ToHex(GetParam().build().Serialize()), GetParam().hex);
}

// Equality with the built frame shows that padding does not leak into the values. Encoding again
// also catches a lost field that the comparison might not look at.
TEST_P(KnownFrameTest, DecodesTheKnownBytesBackToTheSameValues) {
    const CFrame decoded = CFrame::Deserialize(FromHex(GetParam().hex));
    EXPECT_EQ(decoded, GetParam().build());
    EXPECT_EQ(ToHex(decoded.Serialize()), GetParam().hex);
}

// GoogleTest builds test names from these, so row names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Frames, KnownFrameTest, ::testing::ValuesIn(KNOWN_FRAMES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FramePaddingTest, EveryFrameIsAtLeastSixtyBytesAndLongerOnesAreNotPadded) {
    for (const KnownFrame& known : KNOWN_FRAMES) {
        const std::size_t size = known.build().Serialize().size();
        // Two hex digits make a byte. The solicitation has 14 + 40 + 32 = 86 bytes and stays as it
        // is, while a bare ARP frame of 42 must come out as 60.
        EXPECT_EQ(size, std::max<std::size_t>(CFrame::MIN_SIZE, std::string_view(known.hex).size() / 2)) << known.name;
        EXPECT_GE(size, CFrame::MIN_SIZE) << known.name;
    }
}

struct MalformedFrame {
    const char* name;
    std::string hex;
    FrameErrorReason reason;
};

// Both headers stand above the table because its rows join them while the file's statics are
// initialized, which happens in order of definition.
const std::string ETH_ARP = "ffffffffffff0210920000020806";
const std::string ETH_IPV6 = "00005e00010102109200000286dd";

// Filler zeros keep a row long enough to reach the check it is meant for: 8 bytes plus 40 digits
// is a full 28-byte ARP packet. The IPv6 length row announces 32 bytes and brings 31. The UDP and
// unreachable rows carry a zero IPv4 header checksum, yet the protocol must be the reason given.
// In the bad checksum row 2104 has become 2105.
const MalformedFrame MALFORMED_FRAMES[] = {
    {"empty", "", FrameErrorReason::Truncated},
    {"short_ethernet", "ffffffffffff021092", FrameErrorReason::Truncated},
    {"vlan_tag_cut", "ffffffffffff021092000002810000", FrameErrorReason::Truncated},
    {"ethertype_after_tag_missing", "ffffffffffff02109200000281000064", FrameErrorReason::Truncated},
    {"arp_cut", ETH_ARP + "00010800060400010210920000", FrameErrorReason::Truncated},
    {"arp_hardware_length_8", ETH_ARP + "0001080008040001" + std::string(40, '0'), FrameErrorReason::BadArpFormat},
    {"arp_protocol_ipv6", ETH_ARP + "000186dd06040001" + std::string(40, '0'), FrameErrorReason::BadArpFormat},
    {"arp_hardware_ieee802", ETH_ARP + "0006080006040002" + std::string(40, '0'), FrameErrorReason::BadArpFormat},
    {"arp_protocol_length_16", ETH_ARP + "0001080006100002" + std::string(40, '0'), FrameErrorReason::BadArpFormat},
    {"lldp", "0180c200000e0210920000020" "88cc" + std::string(92, '0'), FrameErrorReason::UnknownEtherType},
    {"ipv6_version_4", ETH_IPV6 + "4" + std::string(79, '0'), FrameErrorReason::BadIpVersion},
    {"ipv6_header_cut", ETH_IPV6 + "60000000002", FrameErrorReason::Truncated},
    {"ipv6_payload_length_too_long", ETH_IPV6 + "6000000000203aff" + std::string(64, '0') + std::string(62, '0'),
     FrameErrorReason::PayloadLengthMismatch},
    {"ipv4_header_length_4", "00005e000101021092000002080044000020" + std::string(84, '0'),
     FrameErrorReason::BadIpv4HeaderLength},
    {"ipv4_total_length_past_frame", "00005e0001010210920000020800450000ff" + std::string(84, '0'),
     FrameErrorReason::PayloadLengthMismatch},
    {"ipv4_udp", "00005e00010102109200000208004500001c000040004011" + std::string(76, '0'),
     FrameErrorReason::UnsupportedProtocol},
    {"icmp_bad_checksum", "00005e00010102109200000208004500002000074000400126d40a0000020a000001080021051234000161626364" +
                              std::string(28, '0'),
     FrameErrorReason::BadChecksum},
    {"icmp_unreachable", "00005e00010102109200000208004500001c000040004001" + std::string(20, '0') + "0300" +
                             std::string(68, '0'),
     FrameErrorReason::UnsupportedProtocol},
};

void PrintTo(const MalformedFrame& malformed, std::ostream* os) { *os << malformed.name; }

class MalformedFrameTest : public ::testing::TestWithParam<MalformedFrame> {};

TEST_P(MalformedFrameTest, IsRefusedWithItsReason) {
    // Only CFrameError is caught, so an exception of another type also fails the test.
    try {
        CFrame::Deserialize(FromHex(GetParam().hex));
        FAIL() << "decoded a malformed frame";
    } catch (const CFrameError& error) {
        EXPECT_EQ(error.Reason(), GetParam().reason) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, MalformedFrameTest, ::testing::ValuesIn(MALFORMED_FRAMES),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes header and packet one after the other into the same buffer, going round CFrame::Serialize
// and its padding: 14 + 28 = 42 for a plain ARP frame.
std::size_t UnpaddedSize(const CFrame& frame) {
    std::vector<std::uint8_t> bytes;
    frame.ethernet.Serialize(bytes);
    std::visit([&bytes](const auto& packet) { packet.Serialize(bytes); }, frame.payload);
    return bytes.size();
}

TEST(FrameTruncationTest, EveryPrefixOfAValidFrameIsRefusedNeverOverRead) {
    for (const KnownFrame& known : KNOWN_FRAMES) {
        const std::vector<std::uint8_t> bytes = FromHex(known.hex);
        // Stops at the unpadded size because a cut within the padding still leaves a whole packet.
        for (std::size_t length = 0; length < UnpaddedSize(known.build()); ++length) {
            // A copy of exactly this length, so the decoder is not handed the rest of the frame
            // behind the cut.
            const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_THROW(CFrame::Deserialize(prefix), CFrameError) << known.name << " cut at " << length;
        }
    }
}

struct NdBodyCase {
    const char* name;
    std::string hex;
    FrameErrorReason reason;
};

TEST(NdMessageTest, RefusesShortBodiesAndBadOptions) {
    // A solicitation (type 0x87) up to the end of its target, 24 bytes, so whatever is appended is
    // read as options.
    const std::string head = "8700000000000000" "20010db8000000000000000000000001";
    // An option's length counts units of 8 bytes. Length 0 would never move the reader on, and
    // length 2 claims 16 bytes where 8 are left. Type 0x85 has the full 24 bytes, so only its type
    // can be refused.
    const NdBodyCase cases[] = {
        {"under_24", "87000000000000002001", FrameErrorReason::Truncated},
        {"option_length_0", head + "0100021092000002", FrameErrorReason::BadNdOption},
        {"option_past_end", head + "0102021092000002", FrameErrorReason::BadNdOption},
        {"option_head_cut", head + "01", FrameErrorReason::Truncated},
        {"router_solicitation", "85000000" + std::string(40, '0'), FrameErrorReason::UnsupportedProtocol},
    };
    for (const NdBodyCase& c : cases) {
        try {
            CNdMessage::Deserialize(FromHex(c.hex));
            // ADD_FAILURE does not return, so the remaining cases still run.
            ADD_FAILURE() << c.name << " decoded";
        } catch (const CFrameError& error) {
            EXPECT_EQ(error.Reason(), c.reason) << c.name << ": " << error.what();
        }
    }
}

TEST(NdMessageTest, ReadsFlagsAndLinkLayerOptions) {
    // Row 6 is the tagged advertisement. The temporary frame lives until the end of this
    // statement, long enough for its payload to be read.
    const CNdMessage na = CNdMessage::Deserialize(CFrame::Deserialize(FromHex(KNOWN_FRAMES[6].hex)).Ipv6()->payload);
    EXPECT_FALSE(na.router);
    EXPECT_TRUE(na.solicited);
    EXPECT_TRUE(na.override);
    EXPECT_EQ(na.LinkLayerAddress(CNdMessage::OPTION_TARGET_LINK_LAYER), DUT_MAC);
    // An option that is not there reads as no value, not as a zero MAC.
    EXPECT_EQ(na.LinkLayerAddress(CNdMessage::OPTION_SOURCE_LINK_LAYER), std::nullopt);
}

TEST(NdMessageTest, SolicitedNodeGroupAndItsMac) {
    // Only the low 24 bits, 56:789a, go into the group; the 12 and the 34 are dropped.
    const CIpv6Address group = CNdMessage::SolicitedNodeAddress(CIpv6Address("2001:db8::12:3456:789a"));
    EXPECT_EQ(group.ToString(), "ff02::1:ff56:789a");
    EXPECT_EQ(CNdMessage::MulticastMac(group).ToString(), "33:33:ff:56:78:9a");
}

TEST(FramePrintTest, PrintsOneLinePerLayer) {
    // Tags print outermost first, and the type is the one behind them. The IPv6 len counts the
    // payload after the header (8 + 2 = 10 for the echo), while the echo's own len counts its data
    // alone.
    const struct {
        std::size_t index;
        const char* text;
    } cases[] = {
        {1, "eth 02:10:92:00:00:02 > ff:ff:ff:ff:ff:ff [vlan 100 pri 0 tpid 0x8100] type 0x0806\n"
            "arp request 10.0.0.2 (02:10:92:00:00:02) > 10.0.0.1 (00:00:00:00:00:00)"},
        {2, "eth 02:10:92:00:00:02 > ff:ff:ff:ff:ff:ff [vlan 200 pri 0 tpid 0x88a8] [vlan 100 pri 5 tpid 0x8100] "
            "type 0x0806\narp request 10.0.0.2 (02:10:92:00:00:02) > 10.0.0.1 (00:00:00:00:00:00)"},
        {4, "eth 00:00:5e:00:01:01 > ff:ff:ff:ff:ff:ff type 0x0806\n"
            "arp gratuitous request 10.0.0.1 (00:00:5e:00:01:01) > 10.0.0.1 (00:00:00:00:00:00)"},
        {5, "eth 02:10:92:00:00:02 > 33:33:ff:00:00:01 type 0x86dd\n"
            "ip6 2001:db8::2 > ff02::1:ff00:1 hlim 255 len 32 nh 58\n"
            "nd ns target 2001:db8::1 sll 02:10:92:00:00:02"},
        {6, "eth 00:00:5e:00:01:01 > 02:10:92:00:00:02 [vlan 100 pri 0 tpid 0x8100] type 0x86dd\n"
            "ip6 2001:db8::1 > 2001:db8::2 hlim 255 len 32 nh 58\n"
            "nd na target 2001:db8::1 flags SO tll 00:00:5e:00:01:01"},
        {7, "eth 02:10:92:00:00:02 > 00:00:5e:00:01:01 type 0x0800\n"
            "ip 10.0.0.2 > 10.0.0.1 ttl 64 icmp echo request id 4660 seq 1 len 4"},
        {8, "eth 02:10:92:00:00:02 > 00:00:5e:00:01:01 type 0x86dd\n"
            "ip6 2001:db8::2 > 2001:db8::1 hlim 64 len 10 nh 58\n"
            "icmp6 echo request id 4660 seq 2 len 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KNOWN_FRAMES[c.index].build().ToString(), c.text) << KNOWN_FRAMES[c.index].name;
    }
}

// The reply types differ by family, 0 for IPv4 and 129 for IPv6, so ReplyTo must choose by the
// request's own type.
TEST(IcmpEchoTest, ReplyKeepsIdentifierSequenceAndDataInItsFamily) {
    const CIcmpEcho v4{CIcmpEcho::V4_REQUEST, 0, 7, 9, {1, 2, 3}};
    const CIcmpEcho v6{CIcmpEcho::V6_REQUEST, 0, 7, 9, {1, 2, 3}};
    // The extra parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(v4.ReplyTo(), (CIcmpEcho{CIcmpEcho::V4_REPLY, 0, 7, 9, {1, 2, 3}}));
    EXPECT_EQ(v6.ReplyTo(), (CIcmpEcho{CIcmpEcho::V6_REPLY, 0, 7, 9, {1, 2, 3}}));
}

}  // namespace
}  // namespace zel::chassis
