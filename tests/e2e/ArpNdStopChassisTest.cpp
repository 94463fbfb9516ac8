// The ARP/ND stop command run as a user's script runs it, against the simulated chassis, while an ARP/ND
// start goes on in the background: made by class name, executed at a moment of virtual time while the
// start's wait is polling; then its status, the user logs, the port's report, the interfaces and stream
// block, and what the port's chassis side sent are read.
#include "e2e/ChassisFixture.h"

#include <core/CRpcManager.h>
#include <framework/CCommand.h>
#include <framework/CTaskManager.h>
#include <framework/CZelException.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using ::testing::ElementsAre;

const std::string kStopUser = "user.arpnd.ArpNdStopCommand";
const std::string kStartUser = "user.arpnd.ArpNdStartCommand";
const std::string kStopLearning = "learning_1.StopLearning";

std::string Info(const std::string& logger, const std::string& text) { return "INFO " + logger + ": " + text; }
std::string Error(const std::string& logger, const std::string& text) { return "ERROR " + logger + ": " + text; }

class ArpNdStopChassis : public ChassisFixture {
protected:
    framework::CCommand& Start(bool waitForArpToFinish) {
        framework::CCommand& start = NewCommand("ArpNdStartCommand");
        start.Set("WaitForArpToFinish", waitForArpToFinish ? "true" : "false");
        start.Execute(false);
        return start;
    }
    // The stop runs atMs from now, inside whatever wait polls then; what the chassis had sent by then is
    // kept.
    framework::CCommand& StopAt(std::uint64_t atMs, const core::CPort& port) {
        framework::CCommand& stop = NewCommand("ArpNdStopCommand");
        framework::CTaskManager::Instance().Schedule(atMs, [this, &stop, &port] {
            m_requestsAtStop = Engine(port).Counters().txArpRequests;
            stop.Execute(false);
        });
        return stop;
    }

    std::vector<std::string> LinesOf(const std::string& logger) {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == logger) lines.push_back(record.FormatLine());
        return lines;
    }
    std::string ReportText(const core::CPort& port) {
        const ReportCounts counts = CountsOf(port);
        return counts.status + " " + std::to_string(counts.attempted) + "/" + std::to_string(counts.successful) + "/" +
               std::to_string(counts.failed);
    }

    std::uint32_t m_requestsAtStop = 0;
};

// One gateway answers at once; another gateway and a stream block's destination never do, so the
// chassis asks them again every TimeOut. The stop in between, while the start waits in the background
// or in its own run, ends them: the chassis asks no more, and the start's job fails what it lost.
class ArpNdStopDuringStart : public ArpNdStopChassis, public ::testing::WithParamInterface<bool> {};

TEST_P(ArpNdStopDuringStart, EndsWhatIsUnresolved) {
    const bool waitForArpToFinish = GetParam();
    core::CPort& port = AddPort();
    const auto answering = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const auto silent = AddIpv4Host(port, {"10.0.1.2", "10.0.1.1", 100, false});
    ScriptNeighbour(port, "10.0.9.1", 0, false);
    const l2l3::CStreamBlock& block = AddStreamBlock(port, "10.0.9.2", {"10.0.9.1"});
    const std::uint32_t fullRunRequests = 1 + 2 * (1 + Config().GetRetryCount());

    framework::CCommand& stop = StopAt(Config().GetTimeOut() + 500, port);
    framework::CCommand& start = Start(waitForArpToFinish);
    EXPECT_EQ(start.Get("ArpNdState"), waitForArpToFinish ? "FAILURE" : "WAITING");
    Advance(static_cast<int>(fullRunRequests * Config().GetTimeOut() + 5000));

    EXPECT_EQ(stop.GetStatus(), "Successful");
    EXPECT_THAT(LinesOf(kStopUser), ElementsAre(Info(kStopUser, "Attempting to Stop ARP/ND on requested items..."),
                                                Info(kStopUser, "StopArpNd completed successfully")));
    EXPECT_EQ(Engine(port).Counters().txArpRequests, m_requestsAtStop) << "the chassis asked no more after the stop";
    EXPECT_LT(m_requestsAtStop, fullRunRequests) << "the stop came before the retries ran out";
    EXPECT_GE(Served(port, kStopLearning), 1u);

    EXPECT_EQ(ReportText(port), "FAILURE 3/1/2");
    EXPECT_EQ(answering.ip->GetGatewayMac(), answering.gatewayMac);
    EXPECT_EQ(answering.ip->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVED);
    EXPECT_EQ(silent.ip->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED);
    EXPECT_FALSE(block.GetIsArpResolved());
    EXPECT_TRUE(block.GetArpAlarm());
    EXPECT_THAT(LinesOf(kStartUser), ElementsAre(Info(kStartUser, "Checking link on ports..."),
                                                 Info(kStartUser, "Starting ARP/ND..."),
                                                 Error(kStartUser, "Some Arps failed to resolve.")));
    for (std::uint32_t notifier : Interfaces(port).notifiers) EXPECT_EQ(notifier, 0u) << "nothing is left running";
}

INSTANTIATE_TEST_SUITE_P(StartWaits, ArpNdStopDuringStart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InItsRun" : "InTheBackground";
                         });

// The chassis refuses the stop request: the items are withdrawn from the job all the same, and the
// command fails with the count of its refused requests.
TEST_F(ArpNdStopChassis, AStopTheChassisRefusesFailsTheCommand) {
    core::CPort& port = AddPort();
    const auto silent = AddIpv4Host(port, {"10.0.1.2", "10.0.1.1", 0, false});
    core::CRpcManager::Instance().GetFaultInjector().FaultRequest(kStopLearning, 3, "busy", 1);
    framework::CCommand& start = Start(false);
    framework::CCommand& stop = NewCommand("ArpNdStopCommand");
    const std::string text = "Attempt to stop ARP ND on failed on 1 ports";
    try {
        stop.Execute(false);
        ADD_FAILURE() << "the stop went through";
    } catch (const framework::CZelException& error) {
        EXPECT_EQ(error.what(), text);
    }
    EXPECT_EQ(stop.GetStatus(), text);
    EXPECT_EQ(stop.GetState(), framework::CCommand::COMMAND_STATE_FAILED);
    EXPECT_THAT(LinesOf(kStopUser), ElementsAre(Info(kStopUser, "Attempting to Stop ARP/ND on requested items..."),
                                                Error(kStopUser, text)));
    EXPECT_EQ(silent.ip->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED);
    EXPECT_EQ(start.Get("ArpNdState"), "WAITING");
    EXPECT_EQ(ReportText(port), "FAILURE 1/0/1");
}

TEST_F(ArpNdStopChassis, AStopWithNothingRunningSendsNothing) {
    core::CPort& port = AddPort();
    AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    Apply();
    framework::CCommand& stop = NewCommand("ArpNdStopCommand");
    stop.Execute(false);

    const std::string text = "None of the input items require ARP/ND to be stopped at this time";
    EXPECT_EQ(stop.GetStatus(), text);
    EXPECT_THAT(LinesOf(kStopUser), ElementsAre(Info(kStopUser, text)));
    EXPECT_EQ(Served(port, kStopLearning), 0u);
    EXPECT_EQ(Engine(port).Counters().txArpRequests, 0u);
}

}  // namespace
}  // namespace zel::e2e
