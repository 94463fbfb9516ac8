/*
 * Checks capture files by what a reader decodes from them. A test opens a capture, lets simulated
 * time run so that learning, pings or generated streams put frames on the port, closes the
 * capture, and then compares chosen header fields with literal text. The capture is opened before
 * the traffic starts and stopped before the file is read. One test joins a second port through a
 * switch fabric and expects both files to tell the same story; the last has the writer refuse a
 * path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chassis/il/CPcapWriter.h"
#include "PortFixture.h"
#include "StreamFrames.h"
#include "support/CCaptureReader.h"
#include "support/ProcessTempDir.h"

namespace zel::chassis {
namespace {

using test::GATEWAY_IP;
using test::GATEWAY_IP6;
using test::HOST_IP;
using test::HOST_IP6;
using test::VLANS;

using testsupport::FrameFilter;
using testsupport::WithField;
using testsupport::WithLayer;

class CaptureTest : public test::PortFixture {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so tests of one process write to different
        // directories, and TearDown can remove this one whole without touching another test's
        // files.
        m_dir = testsupport::ProcessTempDir() /
                ("chassis-capture-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // Opens the file anew on every call and gives one line per frame the filter accepts, in file
    // order, with the values joined by commas in the order the fields were asked for. A frame too
    // many or too few therefore shows as a differing line count.
    std::string Fields(const FrameFilter& filter, const std::vector<std::string>& fields,
                       const std::string& file = "port.pcap") const {
        return testsupport::CCaptureReader(m_dir / file).Text(filter, fields);
    }

    std::filesystem::path m_dir;
};

TEST_F(CaptureTest, CaptureDecodesTheArpAndNdFieldsAsSent) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    m_dut.SetNeighbour(VLANS, GATEWAY_IP6, Gateway());
    // Opened before Learn, because the requests are what the first expected lines describe. The
    // ARP request still has an all-zero target MAC; the reply fills it in.
    m_port.Capture((m_dir / "port.pcap").string());
    Learn({{HOST_IP, GATEWAY_IP}, {HOST_IP6, GATEWAY_IP6}});
    m_port.RunUntil(10);
    m_port.StopCapture();

    EXPECT_EQ(Fields(WithLayer("arp"), {"arp.opcode", "arp.sender_mac", "arp.sender_ip", "arp.target_mac", "arp.target_ip"}),
              "1,02:10:92:00:00:00,10.0.0.2,00:00:00:00:00:00,10.0.0.1\n"
              "2,00:00:5e:00:01:01,10.0.0.1,02:10:92:00:00:00,10.0.0.2\n");
    EXPECT_EQ(Fields(WithField("icmpv6.type", {"135"}),
                     {"vlan.id", "ipv6.hlim", "nd.target", "nd.link_addr", "icmpv6.checksum_good"}),
              "100,255,2001:db8::1,02:10:92:00:00:01,1\n");
    EXPECT_EQ(Fields(WithField("icmpv6.type", {"136"}),
                     {"nd.target", "nd.router", "nd.solicited", "nd.override", "nd.link_addr", "icmpv6.checksum_good"}),
              "2001:db8::1,0,1,1,00:00:5e:00:01:01,1\n");
}

TEST_F(CaptureTest, CaptureDecodesThePingEchoesAsSentAndAnswered) {
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    m_dut.SetNeighbour(VLANS, GATEWAY_IP6, Gateway());
    // The order of the stacks gives the names used below: the IPv4 stack becomes eth1.100 and the
    // IPv6 stack eth2.100, so swapping them would point each ping at the wrong address family.
    m_port.ToolInterfaces().Add({Stack(HOST_IP), Stack(HOST_IP6)});
    m_port.Capture((m_dir / "port.pcap").string());
    m_port.Commands().Start("ping -c 2 -i 1 -I eth1.100 10.0.0.1", true, 1, m_port.NowMs());
    m_port.Commands().Start("ping6 -c 1 -i 1 -I eth2.100 2001:db8::1", true, 2, m_port.NowMs());
    m_port.RunUntil(5000);
    m_port.StopCapture();

    EXPECT_EQ(Fields(WithLayer("icmp"), {"vlan.id", "ip.src", "ip.dst", "icmp.type", "icmp.id", "icmp.seq",
                                         "icmp.checksum_good", "icmp.data_len"}),
              "100,10.0.0.2,10.0.0.1,8,1,1,1,56\n"
              "100,10.0.0.1,10.0.0.2,0,1,1,1,56\n"
              "100,10.0.0.2,10.0.0.1,8,1,2,1,56\n"
              "100,10.0.0.1,10.0.0.2,0,1,2,1,56\n");
    // Filtering by echo types 128 and 129 keeps neighbour discovery, which is ICMPv6 as well, out
    // of the comparison.
    EXPECT_EQ(Fields(WithField("icmpv6.type", {"128", "129"}),
                     {"ipv6.src", "ipv6.dst", "icmpv6.type", "icmpv6.id", "icmpv6.seq", "icmpv6.checksum_good"}),
              "2001:db8::2,2001:db8::1,128,0x0002,1,1\n"
              "2001:db8::1,2001:db8::2,129,0x0002,1,1\n");
}

TEST_F(CaptureTest, CaptureDecodesTheGeneratedFramesAsSentAndAsReceivedBehindTheSwitch) {
    const common::CMacAddress peerMac("02:10:92:00:01:02");
    CDut peerDut;
    test::RecordingObserver peerObserver;
    CSimulatedPort peer(peerDut, peerObserver);
    const auto fabric = std::make_shared<CSwitchFabric>();
    m_port.JoinFabric(fabric, 1);
    peer.JoinFabric(fabric, 2);

    StreamDefinition ipv4 = test::Stream(1, test::Ipv4StreamFrame(peerMac, test::HOST_MAC, VLANS, HOST_IP,
                                                                  common::CIpAddress("10.0.1.2")));
    // The captured length is 4 bytes less than the configured one, the size of the Ethernet
    // checksum: 128 gives 124, and without 18 bytes of Ethernet and tag the IP length is 106. The
    // untagged IPv6 frame goes from 96 to 92, and 92 - 14 - 40 leaves a payload of 38.
    ipv4.frameLength = 128;
    ipv4.durationMode = DurationMode::Bursts;
    ipv4.burstCount = 3;
    // The last byte of the IPv4 source, behind 18 bytes of Ethernet and tag.
    ipv4.modifier = FrameModifier{18 + 15, 1, 1, 3};
    StreamDefinition ipv6 = test::Stream(2, test::Ipv6StreamFrame(peerMac, test::HOST_MAC, {}, HOST_IP6,
                                                                  common::CIpv6Address("2001:db8:1::2")));
    ipv6.frameLength = 96;
    ipv6.durationMode = DurationMode::Bursts;
    ipv6.burstCount = 1;
    // The IPv4 bursts leave at 0, 100 and 200 ms, so this frame comes after them, at 0.5 s in both
    // files.
    ipv6.startDelayMs = 500;
    m_port.Generator().DefineStream(ipv4);
    m_port.Generator().DefineStream(ipv6);
    m_port.Capture((m_dir / "port.pcap").string());
    peer.Capture((m_dir / "peer.pcap").string());
    m_port.Generator().Start(0);
    // The sending port runs first, so its frames have entered the fabric by the time the peer runs
    // through the same second.
    m_port.RunUntil(1000);
    peer.RunUntil(1000);
    m_port.StopCapture();
    peer.StopCapture();

    const std::vector<std::string> ipv4Fields = {"frame.time", "frame.len", "vlan.id", "ip.src",
                                                 "ip.dst",     "ip.len",    "ip.proto", "ip.checksum_good"};
    const std::string sent = "0.000000000,124,100,10.0.0.2,10.0.1.2,106,253,1\n"
                             "0.100000000,124,100,10.0.0.3,10.0.1.2,106,253,1\n"
                             "0.200000000,124,100,10.0.0.4,10.0.1.2,106,253,1\n";
    EXPECT_EQ(Fields(WithLayer("ip"), ipv4Fields), sent);
    EXPECT_EQ(Fields(WithLayer("ip"), ipv4Fields, "peer.pcap"), sent) << "flooded to the peer: its destination was unknown";
    const std::vector<std::string> ipv6Fields = {"frame.time", "frame.len", "ipv6.plen",
                                                 "ipv6.next",  "ipv6.src",  "ipv6.dst"};
    EXPECT_EQ(Fields(WithLayer("ipv6"), ipv6Fields), "0.500000000,92,38,59,2001:db8::2,2001:db8:1::2\n");
    EXPECT_EQ(Fields(WithLayer("ipv6"), ipv6Fields, "peer.pcap"), "0.500000000,92,38,59,2001:db8::2,2001:db8:1::2\n");
}

TEST_F(CaptureTest, RefusesACaptureFileThatCannotBeCreated) {
    // SetUp creates the test's directory but not "missing" below it, so the file cannot be opened
    // and the constructor itself throws.
    EXPECT_THROW(CPcapWriter((m_dir / "missing" / "port.pcap").string()), CCaptureError);
}

}  // namespace
}  // namespace zel::chassis
