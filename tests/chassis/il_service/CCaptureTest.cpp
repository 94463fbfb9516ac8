#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "chassis/il/CPcapWriter.h"
#include "PortFixture.h"
#include "StreamFrames.h"
#include "support/Tshark.h"

namespace zel::chassis {
namespace {

using test::GATEWAY_IP;
using test::GATEWAY_IP6;
using test::HOST_IP;
using test::HOST_IP6;
using test::VLANS;

using testsupport::RunCommand;

class CaptureTest : public test::PortFixture {
protected:
    void SetUp() override {
        m_dir = testsupport::ProcessTempDir() /
                ("chassis-capture-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Tshark(const std::string& filter, const std::string& fields, const std::string& file = "port.pcap") const {
        return RunCommand("tshark -r " + (m_dir / file).string() + " -Y '" + filter + "' -T fields -E separator=, " +
                   fields + " 2>/dev/null");
    }

    std::filesystem::path m_dir;
};

TEST_F(CaptureTest, TsharkDecodesTheArpAndNdFieldsAsSent) {
    if (!testsupport::HasTshark()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    m_dut.SetNeighbour(VLANS, GATEWAY_IP6, Gateway());
    m_port.Capture((m_dir / "port.pcap").string());
    Learn({{HOST_IP, GATEWAY_IP}, {HOST_IP6, GATEWAY_IP6}});
    m_port.RunUntil(10);
    m_port.StopCapture();

    EXPECT_EQ(Tshark("arp", "-e arp.opcode -e arp.src.hw_mac -e arp.src.proto_ipv4 -e arp.dst.hw_mac -e arp.dst.proto_ipv4"),
              "1,02:10:92:00:00:00,10.0.0.2,00:00:00:00:00:00,10.0.0.1\n"
              "2,00:00:5e:00:01:01,10.0.0.1,02:10:92:00:00:00,10.0.0.2\n");
    EXPECT_EQ(Tshark("icmpv6.type == 135",
                     "-e vlan.id -e ipv6.hlim -e icmpv6.nd.ns.target_address -e icmpv6.opt.linkaddr -e icmpv6.checksum.status"),
              "100,255,2001:db8::1,02:10:92:00:00:01,1\n");
    EXPECT_EQ(Tshark("icmpv6.type == 136",
                     "-e icmpv6.nd.na.target_address -e icmpv6.nd.na.flag.r -e icmpv6.nd.na.flag.s -e icmpv6.nd.na.flag.o "
                     "-e icmpv6.opt.linkaddr -e icmpv6.checksum.status"),
              "2001:db8::1,0,1,1,00:00:5e:00:01:01,1\n");
}

TEST_F(CaptureTest, TsharkDecodesThePingEchoesAsSentAndAnswered) {
    if (!testsupport::HasTshark()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    m_dut.SetNeighbour(VLANS, GATEWAY_IP, Gateway());
    m_dut.SetNeighbour(VLANS, GATEWAY_IP6, Gateway());
    m_port.ToolInterfaces().Add({Stack(HOST_IP), Stack(HOST_IP6)});
    m_port.Capture((m_dir / "port.pcap").string());
    m_port.Commands().Start("ping -c 2 -i 1 -I eth1.100 10.0.0.1", true, 1, m_port.NowMs());
    m_port.Commands().Start("ping6 -c 1 -i 1 -I eth2.100 2001:db8::1", true, 2, m_port.NowMs());
    m_port.RunUntil(5000);
    m_port.StopCapture();

    EXPECT_EQ(Tshark("icmp", "-e vlan.id -e ip.src -e ip.dst -e icmp.type -e icmp.ident -e icmp.seq "
                             "-e icmp.checksum.status -e data.len"),
              "100,10.0.0.2,10.0.0.1,8,1,1,1,56\n"
              "100,10.0.0.1,10.0.0.2,0,1,1,1,56\n"
              "100,10.0.0.2,10.0.0.1,8,1,2,1,56\n"
              "100,10.0.0.1,10.0.0.2,0,1,2,1,56\n");
    EXPECT_EQ(Tshark("icmpv6.type == 128 || icmpv6.type == 129",
                     "-e ipv6.src -e ipv6.dst -e icmpv6.type -e icmpv6.echo.identifier -e icmpv6.echo.sequence_number "
                     "-e icmpv6.checksum.status"),
              "2001:db8::2,2001:db8::1,128,0x0002,1,1\n"
              "2001:db8::1,2001:db8::2,129,0x0002,1,1\n");
}

TEST_F(CaptureTest, TsharkDecodesTheGeneratedFramesAsSentAndAsReceivedBehindTheSwitch) {
    if (!testsupport::HasTshark()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    const common::CMacAddress peerMac("02:10:92:00:01:02");
    CDut peerDut;
    test::RecordingObserver peerObserver;
    CSimulatedPort peer(peerDut, peerObserver);
    const auto fabric = std::make_shared<CSwitchFabric>();
    m_port.JoinFabric(fabric, 1);
    peer.JoinFabric(fabric, 2);

    StreamDefinition ipv4 = test::Stream(1, test::Ipv4StreamFrame(peerMac, test::HOST_MAC, VLANS, HOST_IP,
                                                                  common::CIpAddress("10.0.1.2")));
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
    ipv6.startDelayMs = 500;
    m_port.Generator().DefineStream(ipv4);
    m_port.Generator().DefineStream(ipv6);
    m_port.Capture((m_dir / "port.pcap").string());
    peer.Capture((m_dir / "peer.pcap").string());
    m_port.Generator().Start(0);
    m_port.RunUntil(1000);
    peer.RunUntil(1000);
    m_port.StopCapture();
    peer.StopCapture();

    const std::string ipv4Fields =
        "-o ip.check_checksum:TRUE -e frame.time_relative -e frame.len -e vlan.id -e ip.src -e ip.dst -e ip.len "
        "-e ip.proto -e ip.checksum.status";
    const std::string sent = "0.000000000,124,100,10.0.0.2,10.0.1.2,106,253,1\n"
                             "0.100000000,124,100,10.0.0.3,10.0.1.2,106,253,1\n"
                             "0.200000000,124,100,10.0.0.4,10.0.1.2,106,253,1\n";
    EXPECT_EQ(Tshark("ip", ipv4Fields), sent);
    EXPECT_EQ(Tshark("ip", ipv4Fields, "peer.pcap"), sent) << "flooded to the peer: its destination was unknown";
    const std::string ipv6Fields =
        "-e frame.time_relative -e frame.len -e ipv6.plen -e ipv6.nxt -e ipv6.src -e ipv6.dst";
    EXPECT_EQ(Tshark("ipv6", ipv6Fields), "0.500000000,92,38,59,2001:db8::2,2001:db8:1::2\n");
    EXPECT_EQ(Tshark("ipv6", ipv6Fields, "peer.pcap"), "0.500000000,92,38,59,2001:db8::2,2001:db8:1::2\n");
}

TEST_F(CaptureTest, RefusesACaptureFileThatCannotBeCreated) {
    EXPECT_THROW(CPcapWriter((m_dir / "missing" / "port.pcap").string()), CCaptureError);
}

}  // namespace
}  // namespace zel::chassis
