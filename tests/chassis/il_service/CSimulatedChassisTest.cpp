/*
 * Connects project ports to a simulated chassis and checks what each connection installs, serves
 * and leaves behind. Requests go through CRpcManager to the port's transport, which is the
 * chassis's endpoint for that port; traffic goes from a port's generator through one shared switch
 * to the analyzers of the others. Time passes on the host's clock when a test yields to
 * CTaskManager. That manager is shared by the whole process, so its pending tasks are compared
 * before and after a step and not with a fixed number.
 */
#include "chassis/il/CSimulatedChassis.h"

#include <core/CRpcManager.h>
#include <framework/CClock.h>
#include <framework/CHandleRegistry.h>
#include <framework/CSafePoint.h>
#include <framework/CTaskManager.h>
#include <gtest/gtest.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CTxStreamBlockResults.h>
#include <l2l3/ITrafficPort.h>

#include <functional>

#include "LearningRequests.h"
#include "StreamFrames.h"
#include "support/ProjectBuilder.h"

namespace zel::chassis {
namespace {

using core::CRpcManager;
using framework::CTaskManager;

// The builder belongs to the fixture and the chassis to each test body, so the chassis goes first
// and can still clear the transports of the ports that remain.
class SimulatedChassisTest : public ::testing::Test {
protected:
    core::CPort& AddPort() {
        testsupport::ProjectBuilder::PortOptions options;
        options.withPeer = false;
        // The counter gives each port of a test a location of its own.
        return m_builder.AddPort("//10.0.0.1/1/" + std::to_string(++m_ports), options);
    }
    // A request the port's transport answers at once; false when it could not be sent.
    static bool ResetStats(core::CPort& port) {
        wynrpc::Message request = test::Request("ResetStats");
        wynrpc::Message response;
        // A call that was delivered can still bring back something other than a response, so both
        // parts are checked.
        return CRpcManager::Instance().SendSyncMessage(port, request, response) == 0 &&
               response.get_msg_type() == wynrpc::MSG_TYPE_RESPONSE;
    }
    // Leaves the port's endpoint with a state notifier ticking, so that it keeps an event on the host.
    static void KeepTicking(CSimulatedChassis& chassis, core::CPort& port) {
        CLearningEndpoint& endpoint = chassis.Endpoint(port);
        // The notifier is set on the engine directly. Callers read the number of pending tasks
        // after this helper and expect exactly one less when the endpoint is gone.
        endpoint.Port().Engine().RequestStateNotification(7, {}, {}, 1000, endpoint.Port().NowMs());
        ASSERT_TRUE(ResetStats(port));
    }
    static void Free(core::CPort& port) {
        // Read beforehand, because the port must not be touched once it has been collected.
        const std::uint32_t handle = port.GetObjectHandle();
        port.MarkDelete(true, true);
        // MarkDelete only marks the port; the collection frees it. The lookup by handle then
        // proves that it is gone, which the tests built on this depend on.
        framework::CSafePoint::Collect();
        ASSERT_EQ(framework::CHandleRegistry::Instance().Find(handle), nullptr);
    }

    // count new ports, each connected to chassis.
    std::vector<core::CPort*> AddConnectedPorts(CSimulatedChassis& chassis, int count) {
        std::vector<core::CPort*> ports;
        for (int i = 0; i < count; ++i) {
            ports.push_back(&AddPort());
            chassis.Connect(*ports.back());
        }
        return ports;
    }
    // A burst of frames at 10 per second from the host behind one port to the host behind another.
    static void DefineBurst(CSimulatedChassis& chassis, core::CPort& port, std::uint32_t streamId,
                            const common::CMacAddress& to, const common::CMacAddress& from, std::uint64_t frames) {
        // The IP addresses stay the same in both directions. The switch goes by the MAC addresses
        // and the analyzers count by stream id.
        const common::CIpAddress fromIp("10.0.0.1");
        const common::CIpAddress toIp("10.0.0.2");
        StreamDefinition stream = test::Stream(streamId, test::Ipv4StreamFrame(to, from, {}, fromIp, toIp));
        stream.durationMode = DurationMode::Bursts;
        stream.burstCount = frames;
        chassis.Endpoint(port).Port().Generator().DefineStream(stream);
    }

    testsupport::ProjectBuilder m_builder;
    int m_ports = 0;
};

// The hosts behind the first and the second port. The switch knows neither until a frame from it
// arrives.
const common::CMacAddress FIRST_HOST("02:10:92:00:00:01");
const common::CMacAddress SECOND_HOST("02:10:92:00:00:02");

TEST_F(SimulatedChassisTest, ConnectInstallsOneEndpointWithItsOwnDevice) {
    CSimulatedChassis chassis;
    core::CPort& first = AddPort();
    core::CPort& second = AddPort();
    CLearningEndpoint& endpoint = chassis.Connect(first);
    chassis.Connect(second);

    EXPECT_TRUE(chassis.IsConnected(first));
    EXPECT_EQ(first.GetTransport(), &endpoint);
    EXPECT_EQ(&chassis.Endpoint(first), &endpoint);
    // The device reached through the endpoint and the one the chassis hands out must be the same
    // object, or a test would script a device that its port never talks to.
    EXPECT_EQ(&endpoint.Port().Dut(), &chassis.Dut(first));
    EXPECT_NE(&chassis.Dut(first), &chassis.Dut(second));
    EXPECT_NE(&chassis.Endpoint(first), &chassis.Endpoint(second));

    EXPECT_TRUE(ResetStats(first));
    // Requests are counted per endpoint, so the zero on the second port shows that the request did
    // not reach both.
    EXPECT_EQ(endpoint.Served("learning_1.ResetStats"), 1u);
    EXPECT_EQ(chassis.Endpoint(second).Served("learning_1.ResetStats"), 0u);
}

TEST_F(SimulatedChassisTest, ASecondConnectIsRefusedAndKeepsTheFirst) {
    CSimulatedChassis chassis;
    core::CPort& port = AddPort();
    CLearningEndpoint& endpoint = chassis.Connect(port);
    // The refusal must come before anything is replaced; the transport and the endpoint are
    // compared by address afterwards.
    EXPECT_THROW(chassis.Connect(port), CChassisConnectionError);
    EXPECT_EQ(port.GetTransport(), &endpoint);
    EXPECT_EQ(&chassis.Endpoint(port), &endpoint);
}

TEST_F(SimulatedChassisTest, DisconnectClearsTheTransportAndAllowsANewConnection) {
    CSimulatedChassis chassis;
    core::CPort& port = AddPort();
    chassis.Connect(port);
    KeepTicking(chassis, port);
    // Taken while the notifier ticks, so that the endpoint's event is part of the number.
    const std::size_t withEndpoint = CTaskManager::Instance().GetPendingTaskCount();

    chassis.Disconnect(port);
    EXPECT_FALSE(chassis.IsConnected(port));
    EXPECT_EQ(port.GetTransport(), nullptr);
    EXPECT_EQ(CTaskManager::Instance().GetPendingTaskCount(), withEndpoint - 1);
    EXPECT_FALSE(ResetStats(port));

    CLearningEndpoint& again = chassis.Connect(port);
    // A new connection starts with a new endpoint, so the request served before the disconnect is
    // not counted.
    EXPECT_EQ(again.Served("learning_1.ResetStats"), 0u);
    EXPECT_TRUE(ResetStats(port));
}

// Every lookup of a port the chassis does not serve is refused, whatever the reason.
TEST_F(SimulatedChassisTest, LookupsOfAPortThatIsNotConnectedAreRefused) {
    struct Case {
        const char* name;
        std::function<void(CSimulatedChassis&, core::CPort&)> prepare;
    };
    const Case cases[] = {
        {"never connected", [](CSimulatedChassis&, core::CPort&) {}},
        {"disconnected", [](CSimulatedChassis& chassis, core::CPort& port) {
             chassis.Connect(port);
             chassis.Disconnect(port);
         }},
        {"transport replaced", [](CSimulatedChassis& chassis, core::CPort& port) {
             chassis.Connect(port);
             // The chassis still has its entry, but the port no longer points to the endpoint. A
             // connection counts only while both sides agree.
             port.SetTransport(nullptr);
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // A new chassis and port for each case, so that no connection carries over. The chassis
        // also has to be destroyed cleanly after each of these states.
        CSimulatedChassis chassis;
        core::CPort& port = AddPort();
        one.prepare(chassis, port);
        EXPECT_FALSE(chassis.IsConnected(port));
        EXPECT_THROW(chassis.Endpoint(port), CChassisConnectionError);
        EXPECT_THROW(chassis.Dut(port), CChassisConnectionError);
        EXPECT_THROW(chassis.Disconnect(port), CChassisConnectionError);
    }
}

TEST_F(SimulatedChassisTest, DestructionDisconnectsThePortsStillConnected) {
    core::CPort& port = AddPort();
    std::size_t withEndpoint = 0;
    {
        // The inner scope ends the chassis while the port lives on, so that the port can be
        // examined afterwards.
        CSimulatedChassis chassis;
        chassis.Connect(port);
        KeepTicking(chassis, port);
        withEndpoint = CTaskManager::Instance().GetPendingTaskCount();
    }
    EXPECT_EQ(port.GetTransport(), nullptr);
    EXPECT_EQ(CTaskManager::Instance().GetPendingTaskCount(), withEndpoint - 1);
    EXPECT_FALSE(ResetStats(port));
}

// The freed port takes its endpoint along: no event of it is left to run, and the chassis does not
// touch the port afterwards.
TEST_F(SimulatedChassisTest, APortFreedWhileConnectedTakesItsSimulatedSideAlong) {
    core::CPort& kept = AddPort();
    {
        CSimulatedChassis chassis;
        core::CPort& freed = AddPort();
        chassis.Connect(freed);
        chassis.Connect(kept);
        KeepTicking(chassis, freed);
        const std::size_t withEndpoint = CTaskManager::Instance().GetPendingTaskCount();
        Free(freed);
        EXPECT_EQ(CTaskManager::Instance().GetPendingTaskCount(), withEndpoint - 1);
        // Long enough for three periods of the 1000 ms notifier; an event left behind would run
        // here, on an endpoint whose port is gone.
        CTaskManager::Instance().CtmYield(3000);
        EXPECT_TRUE(chassis.IsConnected(kept));
        EXPECT_TRUE(ResetStats(kept));
    }
    // The chassis has been destroyed by now, and had to clear the port that was kept without
    // reaching for the freed one.
    EXPECT_EQ(kept.GetTransport(), nullptr);
}

TEST_F(SimulatedChassisTest, TrafficRunsOnTheHostsClockThroughOneSwitchJoiningThePorts) {
    CSimulatedChassis chassis;
    const std::vector<core::CPort*> ports = AddConnectedPorts(chassis, 3);
    core::CPort& first = *ports[0];
    core::CPort& second = *ports[1];
    core::CPort& third = *ports[2];
    DefineBurst(chassis, second, 2, FIRST_HOST, SECOND_HOST, 1);
    DefineBurst(chassis, first, 1, SECOND_HOST, FIRST_HOST, 3);
    // The second port sends first, so that the switch learns its host. The first host is still
    // unknown, so this frame is flooded to the first and the third port.
    chassis.Endpoint(second).StartTraffic();
    CTaskManager::Instance().CtmYield(50);
    chassis.Endpoint(first).StartTraffic();
    EXPECT_TRUE(chassis.Endpoint(first).IsTransmitting());

    // The first port's frames leave 0, 100 and 200 ms after its start, so two have arrived after
    // 150 ms and the burst is still running.
    CTaskManager::Instance().CtmYield(150);
    EXPECT_TRUE(chassis.Endpoint(first).IsTransmitting());
    EXPECT_EQ(chassis.Endpoint(second).Port().Analyzer().Received(1), 2u);
    CTaskManager::Instance().CtmYield(1000);
    EXPECT_FALSE(chassis.Endpoint(first).IsTransmitting());
    EXPECT_EQ(chassis.Endpoint(second).Port().Analyzer().Received(1), 3u);
    EXPECT_EQ(chassis.Endpoint(third).Port().Analyzer().Received(1), 0u) << "the second host was learned from stream 2";
    EXPECT_EQ(chassis.Endpoint(third).Port().Analyzer().Received(2), 1u) << "the first host was not known yet";
    // One entry for each host that has sent; the third port sent nothing.
    EXPECT_EQ(chassis.Fabric().MacTable().Entries(framework::CClock::NowMs()).size(), 2u);
}

TEST_F(SimulatedChassisTest, StopTrafficEndsThePortsStreamsAtTheHostsTime) {
    CSimulatedChassis chassis;
    const std::vector<core::CPort*> ports = AddConnectedPorts(chassis, 2);
    core::CPort& first = *ports[0];
    core::CPort& second = *ports[1];
    DefineBurst(chassis, first, 1, SECOND_HOST, FIRST_HOST, 100);
    chassis.Endpoint(first).StartTraffic();
    // Frames leave at 0, 100 and 200 ms, so three are out when the stop comes, long before the
    // burst of 100 is done.
    CTaskManager::Instance().CtmYield(250);
    chassis.Endpoint(first).StopTraffic();
    EXPECT_FALSE(chassis.Endpoint(first).IsTransmitting());
    // Another second in which ten more frames would leave if the stop had not taken hold.
    CTaskManager::Instance().CtmYield(1000);
    EXPECT_EQ(chassis.Endpoint(first).Port().Generator().Transmitted(1), 3u);
    EXPECT_EQ(chassis.Endpoint(second).Port().Analyzer().Received(1), 3u);
}

TEST_F(SimulatedChassisTest, APortThatGoesLeavesTheSwitchWithWhatItLearned) {
    CSimulatedChassis chassis;
    const std::vector<core::CPort*> ports = AddConnectedPorts(chassis, 3);
    core::CPort& kept = *ports[0];
    core::CPort& freed = *ports[1];
    core::CPort& disconnected = *ports[2];
    DefineBurst(chassis, freed, 2, FIRST_HOST, SECOND_HOST, 1);
    chassis.Endpoint(freed).StartTraffic();
    CTaskManager::Instance().CtmYield(10);
    // The one entry is the second host, learned on the port that is about to be freed.
    ASSERT_EQ(chassis.Fabric().MacTable().Entries(framework::CClock::NowMs()).size(), 1u);

    Free(freed);
    chassis.Disconnect(disconnected);
    // An entry that stayed would send the next frame for the second host to a port that no longer
    // exists.
    EXPECT_TRUE(chassis.Fabric().MacTable().Entries(framework::CClock::NowMs()).empty());
    DefineBurst(chassis, kept, 1, SECOND_HOST, FIRST_HOST, 1);
    chassis.Endpoint(kept).StartTraffic();
    CTaskManager::Instance().CtmYield(10);
    EXPECT_EQ(chassis.Endpoint(kept).Port().Generator().Transmitted(1), 1u);
    // One flood for each of the two frames sent. The first reached two ports and the second none,
    // so floods are counted by frame and not by copy.
    EXPECT_EQ(chassis.Fabric().FramesFlooded(), 2u) << "flooded to no port left";
}

TEST_F(SimulatedChassisTest, AConnectedPortsGeneratorSendsThroughItUntilThePortIsDisconnectedOrFreed) {
    CSimulatedChassis chassis;
    const std::vector<core::CPort*> ports = AddConnectedPorts(chassis, 3);
    core::CPort& sender = *ports[0];
    core::CPort& receiver = *ports[1];
    core::CPort& disconnected = *ports[2];
    std::vector<l2l3::CGenerator*> generators;
    for (core::CPort* port : ports) {
        generators.push_back(l2l3::CGenerator::OfPort(*port));
        // Connecting the port is what gives its generator a traffic port; the test sets none
        // itself.
        ASSERT_NE(generators.back()->GetTrafficPort(), nullptr);
        m_builder.AddStreamBlock(*port).SetLoadUnit(l2l3::CStreamBlock::LOAD_FRAMES_PER_SECOND);
        generators.back()->GetGeneratorConfig()->SetSchedulingMode(l2l3::CGeneratorConfig::SCHEDULING_RATE_BASED);
    }
    // Started through the generators themselves and not through the endpoints, so this covers the
    // way from the project's own objects into the simulated port.
    l2l3::CGenerator::StartTraffic(generators, {});
    CTaskManager::Instance().CtmYield(1000);
    for (const l2l3::CGenerator* generator : generators) EXPECT_TRUE(generator->IsRunning());

    chassis.Disconnect(disconnected);
    // Disconnecting takes the traffic port back and stops the generator, though the port itself
    // lives on.
    EXPECT_EQ(generators[2]->GetTrafficPort(), nullptr);
    EXPECT_FALSE(generators[2]->IsRunning()) << "its traffic went with its connection";
    // The receiver goes while the sender's frames still reach it, then the sender while it sends.
    Free(receiver);
    CTaskManager::Instance().CtmYield(1000);
    // The block belongs to the sender, so its count has to be read before the sender is freed.
    l2l3::CStreamBlock& sent = *static_cast<l2l3::CStreamBlock*>(sender.GetObject(l2l3::CStreamBlock::CLASS_ID));
    // Two yields of 1000 ms with both ends included: 2000 / 100 + 1 = 21. Losing the receiver
    // halfway does not slow the sender.
    EXPECT_EQ(l2l3::CTxStreamBlockResults::OfBlock(sent).GetFrameCount(), 21u) << "10 a second, at 0 to 2000 ms";
    Free(sender);
    // Gives any send event left over from the freed port time to run. The chassis must then still
    // answer for the port that was disconnected but not freed.
    CTaskManager::Instance().CtmYield(1000);
    EXPECT_FALSE(chassis.IsConnected(disconnected));
}

}  // namespace
}  // namespace zel::chassis
