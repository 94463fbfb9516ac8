// The learning database against the simulated chassis when the IL does not take a request: the work
// stays pending, the next apply carries it to the chassis, and an ARP/ND start then resolves as usual.
#include "e2e/ChassisFixture.h"

#include <core/CRpcManager.h>
#include <framework/CCommand.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>

#include <gmock/gmock.h>

#include <string>

namespace zel::e2e {
namespace {

using ::testing::IsEmpty;

const char* const CONFIG_INTERFACES = "learning_1.ConfigInterfaces";

class LearningRetry : public ChassisFixture {
protected:
    void SetUp() override {
        ChassisFixture::SetUp();
        // A start that never ends fails the test instead of hanging it: its ports go offline.
        m_watchdog = framework::CTaskManager::Instance().Schedule(600000, [this] {
            ADD_FAILURE() << "the start did not end";
            for (core::CPort* port : m_ports) port->SetOnline(false);
        });
    }
    void TearDown() override {
        framework::CTaskManager::Instance().Cancel(m_watchdog);
        core::CRpcManager::Instance().GetFaultInjector().Clear();
        ChassisFixture::TearDown();
    }
    core::CPort& AddLearningPort() { return *m_ports.emplace_back(&AddPort()); }
    static arp::CLearningDb::HandleVec Unconfigured(const core::CPort& port) {
        arp::CLearningDb::HandleVec interfaces;
        Db().GetUnconfiguredInterfacesOnPort(port.GetObjectHandle(), interfaces);
        return interfaces;
    }
    // Runs an ARP/ND start on the port as a script does; its ArpNdState afterwards.
    std::string StartOn(const core::CPort& port) {
        auto* command = dynamic_cast<framework::CCommand*>(
            framework::CScriptableCreator::Create("ArpNdStartCommand", &Builder().Project()));
        EXPECT_NE(command, nullptr);
        if (!command) return {};
        command->Set("HandleList", std::to_string(port.GetObjectHandle()));
        command->Execute(false);
        const std::string state = command->Get("ArpNdState");
        command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        return state;
    }

private:
    std::vector<core::CPort*> m_ports;
    framework::CTaskManager::TaskId m_watchdog = 0;
};

TEST_F(LearningRetry, InterfacesWhoseConfigurationFaultedAreConfiguredByTheNextApplyAndResolve) {
    core::CPort& port = AddLearningPort();
    const Host<core::CIpv4If> ipv4 = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const Host<core::CIpv6If> ipv6 = AddIpv6Host(port, {"2001:db8::2", "2001:db8::1"});
    core::CRpcManager::Instance().GetFaultInjector().FaultRequest(CONFIG_INTERFACES, 17, "no room", 1);
    Apply();
    EXPECT_THAT(ChassisIlHandles(port), IsEmpty());
    EXPECT_EQ(Unconfigured(port),
              (arp::CLearningDb::HandleVec{ipv4.ip->GetObjectHandle(), ipv6.ip->GetObjectHandle()}));
    EXPECT_TRUE(Db().HasPortNotifier(port.GetObjectHandle()));

    Apply();
    EXPECT_EQ(Served(port, CONFIG_INTERFACES), 1u);
    EXPECT_EQ(ChassisIlHandles(port).size(), 2u);
    EXPECT_THAT(Unconfigured(port), IsEmpty());
    EXPECT_NE(IlHandleOf(port, *ipv4.ip), 0u);
    EXPECT_NE(IlHandleOf(port, *ipv6.ip), 0u);

    EXPECT_EQ(StartOn(port), "SUCCESSFUL");
    const arp::CArpNdReport& report = ArpNdReport(port);
    EXPECT_EQ(report.Get("ArpNdStatus") + " " + report.Get("AttemptedArpNdCount") + " " +
                  report.Get("SuccessfulArpNdCount") + " " + report.Get("FailedArpNdCount"),
              "SUCCESSFUL 2 2 0");
    EXPECT_EQ(ipv4.ip->GetGatewayMac(), ipv4.gatewayMac);
    EXPECT_EQ(ipv6.ip->GetGatewayMac(), ipv6.gatewayMac);
    EXPECT_EQ(core::CRpcManager::Instance().GetOutstandingCount(), 0u);
}

TEST_F(LearningRetry, AnApplyWithNothingNewLeavesThePortNotifierInPlace) {
    core::CPort& port = AddLearningPort();
    AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    Apply();
    ASSERT_TRUE(Db().HasPortNotifier(port.GetObjectHandle()));
    // The apply asks for the port's notifier again and does not wait for the answer: the start that
    // follows at once must still find it in place.
    Apply();
    EXPECT_TRUE(Db().HasPortNotifier(port.GetObjectHandle()));
    EXPECT_EQ(StartOn(port), "SUCCESSFUL");
    EXPECT_EQ(ArpNdReport(port).Get("SuccessfulArpNdCount"), "1");
}

}  // namespace
}  // namespace zel::e2e
