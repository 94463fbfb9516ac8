#include "chassis/il/CSimulatedChassis.h"

#include <core/CRpcManager.h>
#include <framework/CHandleRegistry.h>
#include <framework/CSafePoint.h>
#include <framework/CTaskManager.h>
#include <gtest/gtest.h>

#include <functional>

#include "LearningRequests.h"
#include "support/ProjectBuilder.h"

namespace zel::chassis {
namespace {

using core::CRpcManager;
using framework::CTaskManager;

class SimulatedChassisTest : public ::testing::Test {
protected:
    core::CPort& AddPort() {
        testsupport::ProjectBuilder::PortOptions options;
        options.withPeer = false;
        return m_builder.AddPort("//10.0.0.1/1/" + std::to_string(++m_ports), options);
    }
    // A request the port's transport answers at once; false when it could not be sent.
    static bool ResetStats(core::CPort& port) {
        wynrpc::Message request = test::Request("ResetStats");
        wynrpc::Message response;
        return CRpcManager::Instance().SendSyncMessage(port, request, response) == 0 &&
               response.get_msg_type() == wynrpc::MSG_TYPE_RESPONSE;
    }
    // Leaves the port's endpoint with a state notifier ticking, so that it keeps an event on the host.
    static void KeepTicking(CSimulatedChassis& chassis, core::CPort& port) {
        CLearningEndpoint& endpoint = chassis.Endpoint(port);
        endpoint.Port().Engine().RequestStateNotification(7, {}, {}, 1000, endpoint.Port().NowMs());
        ASSERT_TRUE(ResetStats(port));
    }
    static void Free(core::CPort& port) {
        const std::uint32_t handle = port.GetObjectHandle();
        port.MarkDelete(true, true);
        framework::CSafePoint::Collect();
        ASSERT_EQ(framework::CHandleRegistry::Instance().Find(handle), nullptr);
    }

    testsupport::ProjectBuilder m_builder;
    int m_ports = 0;
};

TEST_F(SimulatedChassisTest, ConnectInstallsOneEndpointWithItsOwnDevice) {
    CSimulatedChassis chassis;
    core::CPort& first = AddPort();
    core::CPort& second = AddPort();
    CLearningEndpoint& endpoint = chassis.Connect(first);
    chassis.Connect(second);

    EXPECT_TRUE(chassis.IsConnected(first));
    EXPECT_EQ(first.GetTransport(), &endpoint);
    EXPECT_EQ(&chassis.Endpoint(first), &endpoint);
    EXPECT_EQ(&endpoint.Port().Dut(), &chassis.Dut(first));
    EXPECT_NE(&chassis.Dut(first), &chassis.Dut(second));
    EXPECT_NE(&chassis.Endpoint(first), &chassis.Endpoint(second));

    EXPECT_TRUE(ResetStats(first));
    EXPECT_EQ(endpoint.Served("learning_1.ResetStats"), 1u);
    EXPECT_EQ(chassis.Endpoint(second).Served("learning_1.ResetStats"), 0u);
}

TEST_F(SimulatedChassisTest, ASecondConnectIsRefusedAndKeepsTheFirst) {
    CSimulatedChassis chassis;
    core::CPort& port = AddPort();
    CLearningEndpoint& endpoint = chassis.Connect(port);
    EXPECT_THROW(chassis.Connect(port), CChassisConnectionError);
    EXPECT_EQ(port.GetTransport(), &endpoint);
    EXPECT_EQ(&chassis.Endpoint(port), &endpoint);
}

TEST_F(SimulatedChassisTest, DisconnectClearsTheTransportAndAllowsANewConnection) {
    CSimulatedChassis chassis;
    core::CPort& port = AddPort();
    chassis.Connect(port);
    KeepTicking(chassis, port);
    const std::size_t withEndpoint = CTaskManager::Instance().GetPendingTaskCount();

    chassis.Disconnect(port);
    EXPECT_FALSE(chassis.IsConnected(port));
    EXPECT_EQ(port.GetTransport(), nullptr);
    EXPECT_EQ(CTaskManager::Instance().GetPendingTaskCount(), withEndpoint - 1);
    EXPECT_FALSE(ResetStats(port));

    CLearningEndpoint& again = chassis.Connect(port);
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
             port.SetTransport(nullptr);
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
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
        CTaskManager::Instance().CtmYield(3000);
        EXPECT_TRUE(chassis.IsConnected(kept));
        EXPECT_TRUE(ResetStats(kept));
    }
    EXPECT_EQ(kept.GetTransport(), nullptr);
}

}  // namespace
}  // namespace zel::chassis
