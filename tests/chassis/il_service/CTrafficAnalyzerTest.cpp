/*
 * Runs traffic between three simulated ports joined by one switch fabric and checks what each
 * port's analyzer counted. A test defines bursts on the generators, starts them at a simulated
 * time and then moves all ports forward together. The fabric learns hosts from the source MACs it
 * sees, and so decides whether a frame reaches one port or all the others. Since that table and
 * the counters live on between runs, the order of starts and runs within a test determines the
 * expected numbers.
 */
#include "chassis/il/CTrafficAnalyzer.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

#include "chassis/il/CSimulatedPort.h"
#include "PortFixture.h"
#include "StreamFrames.h"

namespace zel::chassis {
namespace {

using common::CIpAddress;
using common::CMacAddress;
using test::Ipv4StreamFrame;

// The host behind each of the three test ports.
const std::array<CMacAddress, 3> MACS{CMacAddress("02:10:92:00:01:01"), CMacAddress("02:10:92:00:02:01"),
                                      CMacAddress("02:10:92:00:03:01")};
const std::array<CIpAddress, 3> IPS{CIpAddress("10.0.1.1"), CIpAddress("10.0.2.1"), CIpAddress("10.0.3.1")};

// Three test ports on one device under test.
class TrafficThroughTheSwitchTest : public ::testing::Test {
protected:
    // The port is built from the other two members, so they have to be declared before it.
    struct TestPort {
        CDut dut;
        test::RecordingObserver observer;
        CSimulatedPort port{dut, observer};
    };

    // The fabric numbers its ports from 1 while the tests index them from 0, so Port(0) is the
    // fabric's port 1.
    void SetUp() override {
        for (std::uint32_t i = 0; i < m_ports.size(); ++i) {
            m_ports[i].port.JoinFabric(m_fabric, i + 1);
        }
    }
    CSimulatedPort& Port(std::size_t i) { return m_ports[i].port; }
    // A burst from port from's host to port to's host, with id 10 * from + to.
    void DefineStream(std::size_t from, std::size_t to, std::uint64_t frames, std::uint32_t delayMs = 0) {
        // Port 0 to port 1 gives stream 1 and port 1 to port 0 gives stream 10, the ids used in
        // the expected counts.
        StreamDefinition stream = test::Stream(static_cast<std::uint32_t>(10 * from + to),
                                               Ipv4StreamFrame(MACS[to], MACS[from], {100}, IPS[from], IPS[to]), 100);
        stream.durationMode = DurationMode::Bursts;
        stream.burstCount = frames;
        stream.startDelayMs = delayMs;
        Port(from).Generator().DefineStream(stream);
    }
    // Runs every port in step up to untilMs.
    void RunUntil(std::uint64_t untilMs) {
        // Each round finds the earliest event due on any port and brings all ports to that moment.
        // Running one port to the end first would let its later frames reach the fabric before
        // another port's earlier ones, and the switch would learn in the wrong order. The loop
        // ends only because RunUntil uses up the events that are due.
        for (;;) {
            std::optional<std::uint64_t> next;
            for (TestPort& test : m_ports) {
                const auto due = test.port.NextEventMs();
                if (due && (!next || *due < *next)) {
                    next = due;
                }
            }
            if (!next || *next > untilMs) {
                break;
            }
            for (TestPort& test : m_ports) {
                test.port.RunUntil(*next);
            }
        }
        // Brings the ports to the same final time even when no event falls there.
        for (TestPort& test : m_ports) {
            test.port.RunUntil(untilMs);
        }
    }
    // Per port, its analyzer's counts by stream id.
    std::vector<std::map<std::uint32_t, std::uint64_t>> Received() {
        // A stream that never reached a port has no entry in that port's map, rather than an entry
        // of zero.
        std::vector<std::map<std::uint32_t, std::uint64_t>> received;
        for (TestPort& test : m_ports) {
            received.push_back(test.port.Analyzer().ReceivedPerStream());
        }
        return received;
    }

    std::shared_ptr<CSwitchFabric> m_fabric = std::make_shared<CSwitchFabric>();
    std::array<TestPort, 3> m_ports;
};

TEST_F(TrafficThroughTheSwitchTest, FloodsBeforeTheDestinationIsLearnedAndForwardsAfter) {
    DefineStream(0, 1, 5);
    // The delay of 100 ms lets stream 1 pass first, so port 0's host is already known when stream
    // 10 is sent to it.
    DefineStream(1, 0, 5, 100);
    Port(0).Generator().Start(0);
    Port(1).Generator().Start(0);
    RunUntil(1000);
    EXPECT_EQ(Received(), (std::vector<std::map<std::uint32_t, std::uint64_t>>{{{10, 5}}, {{1, 5}}, {{1, 5}}}))
        << "port 1's host was unknown while stream 1 ran: flooded; port 0's host was known when stream 10 ran";

    // Starting again repeats the burst already defined, and the counters run on: port 1 goes from
    // 5 to 10 while port 2 stays at 5.
    Port(0).Generator().Start(1000);
    RunUntil(2000);
    EXPECT_EQ(Received(), (std::vector<std::map<std::uint32_t, std::uint64_t>>{{{10, 5}}, {{1, 10}}, {{1, 5}}}))
        << "port 1's host learned from stream 10: forwarded";
    EXPECT_EQ(Port(0).Generator().Transmitted(1), 10u);
    EXPECT_EQ(Port(1).Generator().Transmitted(10), 5u);
    EXPECT_EQ(Port(0).FramesSent(), 10u);
    EXPECT_EQ(Port(2).FramesReceived(), 5u);
    // A flooded frame counts once, however many ports receive it. The forwarded ones are 5 of
    // stream 10 and 5 of the second run of stream 1.
    EXPECT_EQ(m_fabric->FramesFlooded(), 5u);
    EXPECT_EQ(m_fabric->FramesForwarded(), 10u);
}

TEST_F(TrafficThroughTheSwitchTest, AHostSilentLongerThanTheAgeingTimeIsFloodedToAgain) {
    m_fabric->MacTable().SetAgeingMs(500);
    // Port 1's host sends this one frame at 0 and then stays silent, so nothing renews its entry.
    // By 600 it is older than the 500 ms allowed.
    DefineStream(1, 0, 1);
    Port(1).Generator().Start(0);
    DefineStream(0, 1, 1);
    Port(0).Generator().Start(100);
    RunUntil(200);
    Port(0).Generator().Start(600);
    RunUntil(700);
    EXPECT_EQ(Received(), (std::vector<std::map<std::uint32_t, std::uint64_t>>{{{10, 1}}, {{1, 2}}, {{1, 1}, {10, 1}}}))
        << "stream 10 found no one known; at 100 port 1's host was known for 100 ms; at 600 it had aged out";
}

TEST_F(TrafficThroughTheSwitchTest, TheEnginesArpTeachesTheSwitchButIsAnsweredByThePortsOwnDevice) {
    CNeighbourScript gateway;
    gateway.mac = test::GATEWAY_MAC;
    // The gateway is known only to port 1's own device, so an answer can come from nowhere else.
    m_ports[1].dut.SetNeighbour(test::VLANS, test::GATEWAY_IP, gateway);
    InterfaceStack stack;
    stack.mac = MACS[1];
    stack.vlans = test::VlanTags(test::VLANS);
    stack.address = IPS[1];
    const std::vector<std::uint32_t> handles = Port(1).Engine().ConfigInterfaces({stack});
    Port(1).Engine().StartLearning({}, {LearningTarget{handles.front(), test::GATEWAY_IP}}, false, 0, 1000, 0);
    RunUntil(50);
    ASSERT_EQ(Port(1).Engine().CurrentState(false, handles.front()).state, LearningState::Successful);
    EXPECT_EQ(Port(0).FramesReceived() + Port(2).FramesReceived(), 0u) << "the ARP request stays on port 1";

    // Port 1 has sent no stream, so its ARP request is all the fabric can have learned its host
    // from. If it had not, this frame would be flooded and show up on port 2 as well.
    DefineStream(0, 1, 1);
    Port(0).Generator().Start(100);
    RunUntil(200);
    EXPECT_EQ(Received(), (std::vector<std::map<std::uint32_t, std::uint64_t>>{{}, {{1, 1}}, {}}));
}

TEST_F(TrafficThroughTheSwitchTest, CountsFramesWithoutASignatureApartAndClearStartsOver) {
    std::vector<std::uint8_t> plain = Ipv4StreamFrame(MACS[1], MACS[0], {}, IPS[0], IPS[1]);
    plain.resize(60, 0);
    // Handed straight to the fabric as if from Port(0), bypassing the generator, so it carries no
    // stream signature.
    m_fabric->Forward(1, plain, 0);
    DefineStream(0, 1, 2);
    Port(0).Generator().Start(0);
    RunUntil(100);

    // Port 2 is addressed by neither frame source. It sees them all because port 1's host never
    // sends, stays unknown and is flooded to: 1 plain frame and 2 of stream 1 make 3.
    const CTrafficAnalyzer& analyzer = Port(2).Analyzer();
    EXPECT_EQ(analyzer.ReceivedWithoutSignature(), 1u);
    EXPECT_EQ(analyzer.Received(1), 2u);
    EXPECT_EQ(analyzer.Received(99), 0u);
    EXPECT_EQ(analyzer.ReceivedTotal(), 3u);
    Port(2).Analyzer().Clear();
    EXPECT_EQ(analyzer.ReceivedTotal(), 0u);
    EXPECT_EQ(analyzer.ReceivedWithoutSignature(), 0u);
    EXPECT_TRUE(analyzer.ReceivedPerStream().empty());
}

}  // namespace
}  // namespace zel::chassis
