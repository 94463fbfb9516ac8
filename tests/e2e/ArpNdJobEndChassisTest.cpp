// How an ARP/ND run ends when its answers do not come, against the simulated chassis: the IL falls
// silent, the port goes offline (before or after the start answer), the port has no state notifier, or
// the user cancels. Each run ends in bounded virtual time with a report whose counts agree with the
// interfaces, and with nothing left pending in the RPC manager.
#include "e2e/ChassisFixture.h"

#include <core/CRpcManager.h>
#include <framework/CClock.h>
#include <framework/CCommand.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

const std::string kJobUser = "user.arpnd.ArpNdHelper";
const std::string kStart = "learning_1.StartLearning";
const std::string kResult = "learning_1.GetLearningResult";

constexpr std::uint8_t RESOLVED = core::CIpv4If::GATEWAY_MAC_RESOLVED;
constexpr std::uint8_t RESOLVE_FAILED = core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED;

// Past this much virtual time a run counts as hanging.
constexpr std::uint64_t RUN_LIMIT_MS = 600000;

core::CRpcManager& Rpc() { return core::CRpcManager::Instance(); }

using Counts = ChassisFixture::ReportCounts;

// A port with an IPv4 and an IPv6 host whose gateways answer (or not), and the start command.
class ArpNdJobEnd : public ChassisFixture {
protected:
    void SetUp() override {
        ChassisFixture::SetUp();
        testsupport::ScopedLogCapture::Factory().SetLevel(kJobUser, framework::LOG_DEBUG);
    }
    void TearDown() override {
        for (framework::CCommand* command : m_commands) command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        Rpc().GetFaultInjector().Clear();
        ChassisFixture::TearDown();
    }

    void AddHosts(bool gatewaysAnswer = true) {
        m_port = &AddPort();
        m_ipv4 = AddIpv4Host(*m_port, {"10.0.0.2", "10.0.0.1", 0, gatewaysAnswer});
        m_ipv6 = AddIpv6Host(*m_port, {"2001:db8::2", "2001:db8::1", 0, gatewaysAnswer});
    }
    framework::CCommand& NewCommand(bool waitForArp) {
        auto* command = dynamic_cast<framework::CCommand*>(
            framework::CScriptableCreator::Create("ArpNdStartCommand", &Builder().Project()));
        EXPECT_NE(command, nullptr);
        command->Set("HandleList", std::to_string(m_port->GetObjectHandle()));
        command->Set("WaitForArpToFinish", waitForArp ? "true" : "false");
        m_commands.push_back(command);
        return *command;
    }
    // Lets time pass until the port's report leaves INPROGRESS and no reply is outstanding; how long.
    std::uint64_t RunToEnd() {
        const std::uint64_t start = framework::CClock::NowMs();
        while (framework::CClock::NowMs() - start < RUN_LIMIT_MS &&
               (Report().status == "INPROGRESS" || Rpc().GetOutstandingCount() != 0))
            Advance(100);
        Advance(100);
        return framework::CClock::NowMs() - start;
    }
    Counts Report() const { return CountsOf(*m_port); }
    // The interfaces agree with the report.
    void ExpectGateways(bool resolved) {
        const auto expect = [resolved](const auto& host) {
            SCOPED_TRACE(host.ip->GetAddress().ToString());
            EXPECT_EQ(host.ip->GetGatewayMacResolveState(), resolved ? RESOLVED : RESOLVE_FAILED);
            EXPECT_EQ(host.ip->GetGatewayMac(), resolved ? host.gatewayMac : common::CMacAddress());
        };
        expect(m_ipv4);
        expect(m_ipv6);
    }
    // The bound the job derives from the port's learning parameters for its two interfaces.
    std::uint64_t SilenceBoundMs() {
        const std::uint64_t attempts = Config().GetRetryCount() + 1;
        const std::uint64_t rate = Config().GetLearningRate();
        const std::uint64_t sendMs = rate == 0 ? 0 : (2 * 1000 + rate - 1) / rate;
        return attempts * (Config().GetTimeOut() + sendMs) + arp::CArpNdIlEventHandler::NOTIFICATION_INTERVAL_MSEC +
               Rpc().GetReplyTimeout();
    }
    bool JobLogged(const std::string& text) { return Log().Contains(kJobUser, framework::LOG_ERROR, text); }

    core::CPort* m_port = nullptr;
    Host<core::CIpv4If> m_ipv4;
    Host<core::CIpv6If> m_ipv6;
    std::vector<framework::CCommand*> m_commands;
};

// The IL stops reporting once the start is answered: after the bound the job asks the IL once, and
// what it learned counts.
TEST_F(ArpNdJobEnd, ASilentIlIsAskedOnceAfterTheBoundAndItsAnswerCounts) {
    struct Case {
        const char* name;
        bool gatewaysAnswer;
        Counts counts;
    };
    const Case cases[] = {
        {"the IL resolved both", true, {"SUCCESSFUL", 2, 2, 0}},
        {"the IL resolved neither", false, {"FAILURE", 2, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddHosts(c.gatewaysAnswer);
        framework::CCommand& command = NewCommand(false);
        command.Execute(false);
        ASSERT_EQ(command.Get("ArpNdState"), "WAITING");
        chassis::CLearningEngine& engine = Endpoint(*m_port).Port().Engine();
        for (std::uint32_t notifier : engine.StateNotifierIds()) engine.DeleteStateNotifier(notifier);

        const std::uint64_t took = RunToEnd();
        EXPECT_GT(took, SilenceBoundMs());
        EXPECT_LE(took, SilenceBoundMs() + 300);
        EXPECT_EQ(Report(), c.counts);
        ExpectGateways(c.gatewaysAnswer);
        EXPECT_EQ(Served(*m_port, kResult), 1u);
        EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
        m_port->MarkDelete(true, true);
        Apply();
    }
}

// A dropped or held start answer is a fault after the RPC time-out; the IL did start, so what it
// resolved counts, and nothing the job counts failed is left resolved.
TEST_F(ArpNdJobEnd, ALostStartAnswerCountsWhatTheIlResolved) {
    const std::function<void()> loseIt[] = {
        [] { Rpc().GetFaultInjector().DropReply(kStart, 1); },
        [] { Rpc().GetFaultInjector().HoldReply(kStart, 1); },
    };
    for (const auto& lose : loseIt) {
        AddHosts();
        lose();
        framework::CCommand& command = NewCommand(true);
        command.Execute(false);
        EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
        EXPECT_EQ(Report(), (Counts{"SUCCESSFUL", 2, 2, 0}));
        ExpectGateways(true);
        EXPECT_EQ(Served(*m_port, kResult), 1u);
        EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
        m_port->MarkDelete(true, true);
        Apply();
        Rpc().GetFaultInjector().Clear();
    }
}

TEST_F(ArpNdJobEnd, APortGoingOfflineEndsItsJob) {
    struct Case {
        const char* name;
        bool beforeTheStartAnswer;
    };
    const Case cases[] = {{"after the start answer", false}, {"before the start answer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddHosts();
        framework::CTaskManager::TaskId offline = 0;
        if (c.beforeTheStartAnswer) {
            Rpc().GetFaultInjector().HoldReply(kStart, 1);
            offline = framework::CTaskManager::Instance().Schedule(100, [this] { m_port->SetOnline(false); });
        }
        framework::CCommand& command = NewCommand(false);
        command.Execute(false);
        if (!c.beforeTheStartAnswer) m_port->SetOnline(false);

        EXPECT_LE(RunToEnd(), Rpc().GetReplyTimeout() + 300);
        framework::CTaskManager::Instance().Cancel(offline);
        EXPECT_EQ(Report(), (Counts{"FAILURE", 2, 0, 2}));
        ExpectGateways(false);
        EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
        Rpc().GetFaultInjector().Clear();
        m_port->MarkDelete(true, true);
        Apply();
    }
}

// Without the port's state notifier no result could reach the job: it does not start, and its items
// fail at once.
TEST_F(ArpNdJobEnd, APortWithoutItsStateNotifierFailsItsItemsAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> breakNotifier;
    };
    const Case cases[] = {
        {"the registration fails",
         [] { Rpc().GetFaultInjector().FailRegistration("learning_1.StateNotification"); }},
        {"the IL refuses the request",
         [] { Rpc().GetFaultInjector().FaultRequest("learning_1.RequestStateNotification", 4, "refused"); }},
        {"the request cannot be sent",
         [] { Rpc().GetFaultInjector().RefuseSend("learning_1.RequestStateNotification"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddHosts();
        c.breakNotifier();
        Log().Clear();
        framework::CCommand& command = NewCommand(true);
        const std::uint64_t before = framework::CClock::NowMs();
        command.Execute(false);
        EXPECT_LE(framework::CClock::NowMs() - before, 100u);
        EXPECT_EQ(command.Get("ArpNdState"), "FAILURE");
        EXPECT_EQ(Report(), (Counts{"FAILURE", 2, 0, 2}));
        ExpectGateways(false);
        EXPECT_EQ(Served(*m_port, kStart), 0u);
        EXPECT_TRUE(JobLogged("No learning state notifier on port " + m_port->GetDisplayName() +
                              ": ARP/ND cannot run there"));
        EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
        Rpc().GetFaultInjector().Clear();
        m_port->MarkDelete(true, true);
        Apply();
    }
}

// A cancel of the running start ends the wait at its next poll: what is unresolved fails.
TEST_F(ArpNdJobEnd, ACancelEndsTheRunInFailureAtTheNextPoll) {
    AddHosts(false);
    const std::uint32_t retries = Config().GetRetryCount();
    const std::uint32_t timeOut = Config().GetTimeOut();
    Config().SetRetryCount(50);
    Config().SetTimeOut(5000);
    framework::CCommand& command = NewCommand(true);
    const framework::CTaskManager::TaskId cancel =
        framework::CTaskManager::Instance().Schedule(550, [&command] { command.SetProgressCancelled(true); });
    const std::uint64_t before = framework::CClock::NowMs();
    command.Execute(false);
    framework::CTaskManager::Instance().Cancel(cancel);
    EXPECT_LE(framework::CClock::NowMs() - before, 700u);
    EXPECT_EQ(command.Get("ArpNdState"), "FAILURE");
    EXPECT_EQ(Report(), (Counts{"FAILURE", 2, 0, 2}));
    ExpectGateways(false);
    EXPECT_GE(Served(*m_port, "learning_1.StopLearning"), 1u);
    EXPECT_EQ(Engine(*m_port).CurrentState(false, IlHandleOf(*m_port, *m_ipv4.ip)).state, chassis::LearningState::Idle)
        << "stopped on the IL";
    EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
    Config().SetRetryCount(retries);
    Config().SetTimeOut(timeOut);
}

}  // namespace
}  // namespace zel::e2e
