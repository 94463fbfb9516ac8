/*
 * Checks the frame decoder against frames written byte by byte. One test compares complete results
 * for intact frames; most others alter or cut those frames at fixed offsets and look at the fields
 * or layers that should react. Offsets are sums of layer starts: Ethernet ends at 14, a single
 * VLAN tag at 18, an option-free IPv4 header at 34 and an IPv6 header at 54, so changing a
 * hand-made frame's layout means revisiting them.
 */
#include "support/CDecodedFrame.h"

#include "support/HandMadeFrames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zel::testsupport {
namespace {

using namespace handmade;
using Fields = std::map<std::string, std::string>;
using Layers = std::vector<std::string>;

TEST(DecodedFrame, ReadsEachLayerOfTheHandMadeFrames) {
    struct Case {
        const char* what;
        Frame frame;
        Layers layers;
        Fields fields;
    };
    // The IPv4 frame has 18 bytes of padding after its packet, so an icmp.data_len of 0 shows that
    // the length comes from ip.len (28 - 20 - 8 = 0) and not from the frame's 60 bytes.
    const Case cases[] = {
        {"tagged ARP request", TaggedArpRequest(), {"eth", "vlan", "arp"},
         {{"eth.dst", "ff:ff:ff:ff:ff:ff"}, {"eth.src", "02:10:92:00:00:01"}, {"vlan.id", "100"},
          {"arp.hw_type", "0x0001"}, {"arp.proto_type", "0x0800"}, {"arp.hw_size", "6"}, {"arp.proto_size", "4"},
          {"arp.opcode", "1"}, {"arp.sender_mac", "02:10:92:00:00:01"}, {"arp.sender_ip", "10.0.0.2"},
          {"arp.target_mac", "00:00:00:00:00:00"}, {"arp.target_ip", "10.0.0.1"}}},
        {"padded IPv4 echo request", Ipv4EchoRequest(), {"eth", "ip", "icmp"},
         {{"eth.dst", "00:00:5e:00:01:01"}, {"eth.src", "02:10:92:00:00:01"}, {"ip.len", "28"}, {"ip.proto", "1"},
          {"ip.checksum_good", "1"}, {"ip.src", "10.0.0.2"}, {"ip.dst", "10.0.0.1"}, {"icmp.type", "8"},
          {"icmp.checksum_good", "1"}, {"icmp.id", "1"}, {"icmp.seq", "1"}, {"icmp.data_len", "0"}}},
        {"neighbour solicitation", NeighbourSolicitation(), {"eth", "ipv6", "icmpv6"},
         {{"eth.dst", "33:33:ff:00:00:01"}, {"eth.src", "02:10:92:00:00:01"}, {"ipv6.plen", "32"},
          {"ipv6.next", "58"}, {"ipv6.hlim", "255"}, {"ipv6.src", "2001:db8::2"}, {"ipv6.dst", "ff02::1:ff00:1"},
          {"icmpv6.type", "135"}, {"icmpv6.checksum_good", "1"}, {"nd.target", "2001:db8::1"},
          {"nd.link_addr", "02:10:92:00:00:01"}}},
        {"neighbour advertisement", NeighbourAdvertisement(), {"eth", "ipv6", "icmpv6"},
         {{"eth.dst", "02:10:92:00:00:01"}, {"eth.src", "00:00:5e:00:01:01"}, {"ipv6.plen", "32"},
          {"ipv6.next", "58"}, {"ipv6.hlim", "255"}, {"ipv6.src", "2001:db8::1"}, {"ipv6.dst", "2001:db8::2"},
          {"icmpv6.type", "136"}, {"icmpv6.checksum_good", "1"}, {"nd.target", "2001:db8::1"}, {"nd.router", "0"},
          {"nd.solicited", "1"}, {"nd.override", "1"}, {"nd.link_addr", "00:00:5e:00:01:01"}}},
        {"IPv6 echo request", Ipv6EchoRequest(), {"eth", "ipv6", "icmpv6"},
         {{"eth.dst", "00:00:5e:00:01:01"}, {"eth.src", "02:10:92:00:00:01"}, {"ipv6.plen", "11"},
          {"ipv6.next", "58"}, {"ipv6.hlim", "64"}, {"ipv6.src", "2001:db8::2"}, {"ipv6.dst", "2001:db8::1"},
          {"icmpv6.type", "128"}, {"icmpv6.checksum_good", "1"}, {"icmpv6.id", "0x0002"}, {"icmpv6.seq", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CDecodedFrame decoded = CDecodedFrame::Decode(c.frame);
        EXPECT_EQ(decoded.layers, c.layers);
        // Comparing the whole map also rejects extra fields, so an unexpected "malformed" entry
        // fails here.
        EXPECT_EQ(decoded.fields, c.fields);
    }
}

TEST(DecodedFrame, AChangedByteInTheCoveredBytesFailsOnlyThatChecksum) {
    struct Case {
        const char* what;
        Frame frame;
        std::size_t changedByte;
        Fields checksums;
    };
    // Both IPv4 checksums are listed, so the one that does not cover the changed byte must stay
    // good. ICMPv6 also sums the addresses: byte 37, the last of the source, breaks its checksum
    // from outside the message. The echo payload is 11 bytes, so its last byte is summed as the
    // high half of a word filled up with zero.
    const Case cases[] = {
        {"IPv4 time to live", Ipv4EchoRequest(), 14 + 8, {{"ip.checksum_good", "0"}, {"icmp.checksum_good", "1"}}},
        {"ICMP sequence", Ipv4EchoRequest(), 34 + 7, {{"ip.checksum_good", "1"}, {"icmp.checksum_good", "0"}}},
        {"ICMP checksum itself", Ipv4EchoRequest(), 34 + 2, {{"ip.checksum_good", "1"}, {"icmp.checksum_good", "0"}}},
        {"IPv6 source, in the pseudo-header", NeighbourSolicitation(), 14 + 8 + 15, {{"icmpv6.checksum_good", "0"}}},
        {"IPv6 destination, in the pseudo-header", NeighbourAdvertisement(), 14 + 24 + 15,
         {{"icmpv6.checksum_good", "0"}}},
        {"ND option", NeighbourAdvertisement(), 14 + 40 + 24 + 7, {{"icmpv6.checksum_good", "0"}}},
        {"odd last byte of echo data", Ipv6EchoRequest(), 14 + 40 + 10, {{"icmpv6.checksum_good", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame frame = c.frame;
        // One flipped bit changes a 16-bit word by 1 or 256, never by a multiple of 0xffff, so a
        // ones' complement sum must notice it.
        frame[c.changedByte] ^= 0x01;
        const CDecodedFrame decoded = CDecodedFrame::Decode(frame);
        for (const auto& [field, value] : c.checksums) EXPECT_EQ(decoded.Field(field), value) << field;
    }
}

TEST(DecodedFrame, EveryFrameCutShortNamesTheLayerItEndsInAndReadsNothingBeyond) {
    const Frame padded = Ipv4EchoRequest();
    // Ethernet's 14 bytes and the packet's 28 make 42. Cutting the padded frame anywhere from 42
    // to 59 would lose only padding and leave nothing malformed.
    const Frame unpadded(padded.begin(), padded.begin() + 42);
    for (const Frame& whole :
         {TaggedArpRequest(), NeighbourSolicitation(), NeighbourAdvertisement(), Ipv6EchoRequest(), unpadded}) {
        for (std::size_t size = 0; size < whole.size(); ++size) {
            SCOPED_TRACE(size);
            const Frame cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_NE(CDecodedFrame::Decode(cut).Field("malformed"), "");
        }
        EXPECT_EQ(CDecodedFrame::Decode(whole).Field("malformed"), "");
    }
    struct Case {
        const char* what;
        Frame frame;
        std::size_t size;
        std::string layer;
    };
    // The layer named is the one whose announced bytes run out. At 38 bytes the IPv4 header is
    // whole, but its total length reaches to 42, so the answer is "ip" and not "icmp". At 16 bytes
    // the VLAN id is there and the EtherType after it is not.
    const Case cases[] = {
        {"inside the MAC addresses", Ipv4EchoRequest(), 10, "eth"},
        {"inside the VLAN tag", TaggedArpRequest(), 16, "vlan"},
        {"inside the ARP addresses", TaggedArpRequest(), 40, "arp"},
        {"no IPv4 header", Ipv4EchoRequest(), 14, "ip"},
        {"IPv4 header whole, packet cut", Ipv4EchoRequest(), 38, "ip"},
        {"IPv6 header cut", NeighbourSolicitation(), 50, "ipv6"},
        {"IPv6 payload cut", NeighbourSolicitation(), 80, "ipv6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CDecodedFrame decoded =
            CDecodedFrame::Decode(Frame(c.frame.begin(), c.frame.begin() + static_cast<std::ptrdiff_t>(c.size)));
        EXPECT_EQ(decoded.Field("malformed"), c.layer);
    }
}

// A frame that says it holds less than its layout needs: the lengths it gives are believed, never read past.
TEST(DecodedFrame, HeadersTooShortForWhatTheyAnnounceAreMalformedInTheirLayer) {
    // Checksums are left as they were, so reading must go on past a bad one to reach the expected
    // layer. A total length of 24 leaves 4 of the 8 ICMP header bytes.
    Frame icmpInShortPacket = Ipv4EchoRequest();
    icmpInShortPacket[14 + 3] = 24;  // four bytes of ICMP
    Frame shortIpv4Header = Ipv4EchoRequest();
    // The low four bits count 4-byte words, so 4 announces a 16-byte header.
    shortIpv4Header[14] = 0x44;
    Frame shortSolicitation = NeighbourSolicitation();
    // A solicitation needs 8 bytes of header and 16 of target, 24 in all.
    shortSolicitation[14 + 5] = 20;
    Frame zeroLengthOption = NeighbourSolicitation();
    // Option lengths count units of 8 bytes. Zero would never move a reader to the next option;
    // the 2 set below claims 16 bytes where 8 remain.
    zeroLengthOption[14 + 40 + 25] = 0;
    Frame overlongOption = NeighbourAdvertisement();
    overlongOption[14 + 40 + 25] = 2;
    Frame shortEcho = Ipv6EchoRequest();
    shortEcho[14 + 5] = 6;
    Frame arpOverrunningItsFrame = TaggedArpRequest();
    // The ARP message now needs 8 + 2 * (6 + 16) = 52 bytes, but 28 follow the tag.
    arpOverrunningItsFrame[18 + 5] = 16;
    struct Case {
        const char* what;
        Frame frame;
        std::string layer;
    };
    const Case cases[] = {
        {"ICMP shorter than its header", icmpInShortPacket, "icmp"},
        {"IPv4 header length under 20", shortIpv4Header, "ip"},
        {"solicitation shorter than its target", shortSolicitation, "icmpv6"},
        {"ND option of length 0", zeroLengthOption, "icmpv6"},
        {"ND option longer than the rest", overlongOption, "icmpv6"},
        {"IPv6 echo shorter than its header", shortEcho, "icmpv6"},
        {"ARP addresses longer than the frame", arpOverrunningItsFrame, "arp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CDecodedFrame::Decode(c.frame).Field("malformed"), c.layer);
    }
}

TEST(DecodedFrame, ArpOfOtherLengthsGivesTheLengthsAsReadAndNoAddresses) {
    // Lengths 8 and 16 need 8 + 2 * (8 + 16) = 56 bytes; 28 zeros added to the request's own 28
    // give exactly that, so the message is unusual but not cut short.
    Frame frame = Join({TaggedArpRequest(), Frame(28, 0)});
    frame[18 + 4] = 8;
    frame[18 + 5] = 16;
    const CDecodedFrame decoded = CDecodedFrame::Decode(frame);
    EXPECT_EQ(decoded.Field("arp.hw_size"), "8");
    EXPECT_EQ(decoded.Field("arp.proto_size"), "16");
    EXPECT_EQ(decoded.Field("malformed"), "");
    EXPECT_FALSE(decoded.fields.contains("arp.sender_ip"));
}

TEST(DecodedFrame, ReverseArpAndStackedTagsAreReadThrough) {
    Frame reverse = TaggedArpRequest();
    reverse[17] = 0x35;
    reverse[16] = 0x80;
    EXPECT_EQ(CDecodedFrame::Decode(reverse).Field("arp.sender_ip"), "10.0.0.2");

    const Frame frame = TaggedArpRequest();
    // The extra tag goes right after the MAC addresses. Its 0x20c8 holds priority 1 in the top
    // three bits and id 0xc8 = 200 in the low twelve.
    const Frame stacked = Join({Frame(frame.begin(), frame.begin() + 12), {0x88, 0xa8, 0x20, 0xc8},
                                Frame(frame.begin() + 12, frame.end())});
    const CDecodedFrame decoded = CDecodedFrame::Decode(stacked);
    EXPECT_EQ(decoded.layers, (Layers{"eth", "vlan", "vlan", "arp"}));
    EXPECT_EQ(decoded.Field("vlan.id"), "200/100") << "the priority bits are not the id";
    EXPECT_EQ(decoded.Field("arp.target_ip"), "10.0.0.1");
}

TEST(DecodedFrame, AFragmentsPayloadIsNotReadAsIcmp) {
    // Both kinds of fragment are tried: 0x20 sets more-fragments at offset 0, the first piece,
    // while 0x00 with a low byte of 1 means offset 8 bytes and nothing to follow, the last piece.
    for (const std::uint8_t flagsAndOffset : {0x20, 0x00}) {
        Frame frame = Ipv4EchoRequest();
        frame[14 + 6] = flagsAndOffset;
        frame[14 + 7] = flagsAndOffset == 0 ? 0x01 : 0x00;
        const CDecodedFrame decoded = CDecodedFrame::Decode(frame);
        EXPECT_EQ(decoded.layers, (Layers{"eth", "ip"}));
        EXPECT_EQ(decoded.Field("ip.src"), "10.0.0.2");
    }
}

TEST(DecodedFrame, Ipv6AddressesAreWrittenShortestWithTheLongestZeroRunElided) {
    // In 2001:0:0:1::1 the run of three zero groups wins over the run of two; in 1::2:0:0:3:4 the
    // runs are equal and the first is elided; a lone zero group stays written.
    const std::map<std::string, std::vector<std::uint16_t>> cases = {
        {"2001:db8::1", {0x2001, 0x0db8, 0, 0, 0, 0, 0, 1}},
        {"::", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"::1", {0, 0, 0, 0, 0, 0, 0, 1}},
        {"fe80::", {0xfe80, 0, 0, 0, 0, 0, 0, 0}},
        {"2001:0:0:1::1", {0x2001, 0, 0, 1, 0, 0, 0, 1}},
        {"1::2:0:0:3:4", {1, 0, 0, 2, 0, 0, 3, 4}},
        {"1:0:2:3:4:5:6:7", {1, 0, 2, 3, 4, 5, 6, 7}},
        {"ff02::1:ff00:1", {0xff02, 0, 0, 0, 0, 1, 0xff00, 1}},
        {"abcd:ef01:2345:6789:abcd:ef01:2345:6789",
         {0xabcd, 0xef01, 0x2345, 0x6789, 0xabcd, 0xef01, 0x2345, 0x6789}},
    };
    for (const auto& [text, groups] : cases) {
        Frame address;
        for (const std::uint16_t group : groups) address.insert(address.end(), {std::uint8_t(group >> 8), std::uint8_t(group)});
        // The header announces no payload, so there is no ICMPv6 message to read; only the source
        // address is checked.
        const Frame frame = Join({kGatewayMac, kHostMac, {0x86, 0xdd}, Ipv6Header(0, 64, address, kHostIp6)});
        EXPECT_EQ(CDecodedFrame::Decode(frame).Field("ipv6.src"), text);
    }
}

}  // namespace
}  // namespace zel::testsupport
