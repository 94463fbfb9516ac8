// The ping helper manager and the three ping commands as a script runs them, against ports that answer
// like the chassis.
#include "arp/ping/PingFixture.h"

#include "CPingHelper.h"
#include "CPingHelperManager.h"
#include "CPingStartCommand.h"
#include "CPingStopCommand.h"
#include "CPingVerifyConnectivityCommand.h"
#include "LearningNiUtils.h"
#include "model/ReportProperties.h"

#include <framework/CClock.h>
#include <framework/CPassFailCommand.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The texts below are compared whole with the log records, so a changed word or dot in a command's
// message fails the tests. Several of them are expected twice for a single event, and the expected
// lists spell that out.
const std::string kInvalid = "Invalid Handle for Ping...";
const std::string kProgress = "Ping is in progress...";
const std::string kReached = "Ping Successful for all hosts";
const std::string kNotReached = "Some of the host were not reached";
// Zero received out of three sent. A report built from this output shows 3 attempted and 3 failed
// pings, which fits the frame count of 3 set by NewStart.
const std::vector<std::string> kNoReply = {"\n--- 10.0.1.1 ping statistics ---\n",
                                           "3 packets transmitted, 0 received, 100% packet loss, time 2002ms\n"};

// Commands are created through the framework by class name, as a script would create them, and are
// run with Execute(false). The outcome is then read from the log, the port's report, the requests
// the peer saw and the manager's table.
class PingCommandsTest : public PingFixture {
protected:
    // The commands are marked and collected before the base class clears the injected faults and
    // runs the clock for another second. That second lets pings left over from a start without
    // waiting finish while their ports still exist.
    void TearDown() override {
        for (framework::CScriptable* command : m_commands) command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        PingFixture::TearDown();
    }
    // An empty device list leaves the command's list as it was created. This matters for the
    // verify command, whose new list holds the active project, while a new start command with no
    // devices starts nothing.
    template <typename Command>
    Command& NewCommand(const char* className, const std::vector<std::uint32_t>& devices = {}) {
        auto* command = dynamic_cast<Command*>(framework::CScriptableCreator::Create(className));
        EXPECT_NE(command, nullptr);
        // Remembered here so that TearDown can delete the command. The tests themselves hold no
        // more than a reference.
        m_commands.push_back(command);
        if (!devices.empty()) command->GetDeviceList().SetVector(devices);
        return *command;
    }
    // Prepares the command without running it. The caller chooses the moment of Execute, since
    // with wait set it does not return until the pings have ended.
    CPingStartCommand& NewStart(const std::vector<std::uint32_t>& devices, bool wait) {
        auto& start = NewCommand<CPingStartCommand>("PingStartCommand", devices);
        start.SetWaitForPingToFinish(wait);
        // Three frames match the statistics lines of kAllReplies and kNoReply, so the counts in
        // the report agree with what was asked for.
        start.SetFrameCount(3);
        return start;
    }
    // Leaves the frame count at the command's own default, which shows up as "-c 1" in the
    // expected command lines.
    CPingVerifyConnectivityCommand& NewVerify(const std::vector<std::uint32_t>& devices = {}) {
        return NewCommand<CPingVerifyConnectivityCommand>("PingVerifyConnectivityCommand", devices);
    }
    // A port with an IPv4 device whose ping gets the given output and exit code.
    const core::CEmulatedDevice& PingingDevice(core::CPort& port, std::vector<std::string> output = kAllReplies,
                                               std::int32_t exitCode = 0) {
        // The script has to be in place before the ping's ExecBg is answered, because the peer
        // schedules the output and the exit at that moment.
        Script(port).output = std::move(output);
        Script(port).exitCode = exitCode;
        return AddIpv4Device(port);
    }
    // The verdict is read right after Execute, which works because the command waits for its pings
    // before it returns.
    bool Passed(CPingVerifyConnectivityCommand& verify) {
        verify.Execute(false);
        return verify.GetPassFailState() == framework::CPassFailCommand::PASS_FAIL_STATE_PASSED;
    }
    // Reads the commands' logger alone. Errors written by a helper to its user log do not appear
    // here and must be looked up with Lines.
    std::vector<std::string> PingErrors() { return Lines(kPingLog, framework::LOG_ERROR); }
    std::vector<std::string> PingInfos() { return Lines(kPingLog, framework::LOG_INFO); }

    // Raw pointers that do not own: the commands are released through MarkDelete and the safe
    // point, not by this vector.
    std::vector<framework::CScriptable*> m_commands;
};

// ---- the manager

TEST_F(PingCommandsTest, TheManagerKeepsOneHelperPerDevice) {
    // The table is keyed by device handle. A second helper for the same device is refused and the
    // first keeps its place, and a removal reports whether there was an entry. Other tests use
    // that false result to show that a finished helper has left the table.
    CPingHelperManager& manager = CPingHelperManager::Instance();
    core::CPort& port = AddPort();
    const std::uint32_t device = AddIpv4Device(port).GetObjectHandle();
    // These helpers are never started and live on the stack, so the entry has to be taken out
    // again before the test returns. The manager is shared and outlives them.
    CPingHelper first(device, 1, 1, CLearningNiUtils::m_zeroIp, CLearningNiUtils::m_zeroIp6, false);
    CPingHelper second(device, 1, 1, CLearningNiUtils::m_zeroIp, CLearningNiUtils::m_zeroIp6, false);
    EXPECT_TRUE(manager.AddHelperToDb(device, &first));
    EXPECT_FALSE(manager.AddHelperToDb(device, &second));
    EXPECT_TRUE(manager.RemoveHelperFromDb(device));
    EXPECT_FALSE(manager.RemoveHelperFromDb(device));
}

TEST_F(PingCommandsTest, AReportedStatusShowsInThePortsReportOnlyOnceAPingWasInProgress) {
    CPingHelperManager& manager = CPingHelperManager::Instance();
    const core::CPort& fresh = AddPort();
    // No ping was in progress on this port, so the failure is dropped and the report stays idle.
    manager.UpdatePingStatusForPort(fresh.GetObjectHandle(), ReportStatus::FAILURE);
    EXPECT_EQ(Report(fresh).GetPingStatus(), ReportStatus::IDLE);
    const core::CPort& used = AddPort();
    // The order matters: INPROGRESS comes first and opens the way for the FAILURE and the IDLE
    // that follow. With FAILURE in front, the used port would behave like the fresh one.
    for (const auto& [reported, shown] : {std::pair{ReportStatus::INPROGRESS, ReportStatus::INPROGRESS},
                                          {ReportStatus::FAILURE, ReportStatus::FAILURE},
                                          {ReportStatus::IDLE, ReportStatus::IDLE}}) {
        manager.UpdatePingStatusForPort(used.GetObjectHandle(), reported);
        EXPECT_EQ(Report(used).GetPingStatus(), shown);
    }
    // A handle that belongs to no port must be tolerated. There is nothing to compare afterwards;
    // the call just has to return.
    manager.UpdatePingStatusForPort(0xDEAD, ReportStatus::INPROGRESS);
}

TEST_F(PingCommandsTest, APortMadeUnderAFreedPortsHandleStartsAsNeverPinged) {
    CPingHelperManager& manager = CPingHelperManager::Instance();
    core::CPort& freed = AddPort();
    const std::uint32_t handle = freed.GetObjectHandle();
    // Gives the handle a history of a ping in progress, which the port created later under the
    // same handle must not inherit.
    manager.UpdatePingStatusForPort(handle, ReportStatus::INPROGRESS);
    freed.MarkDelete(true, true);
    // Marking alone is not enough here: the object is collected at the safe point, and its handle
    // has to be free before another port can be created with it.
    framework::CSafePoint::Collect();
    // A report for an unrelated port arrives while the freed handle belongs to nobody, so the
    // manager handles an update between the deletion and the reuse.
    manager.UpdatePingStatusForPort(AddPort().GetObjectHandle(), ReportStatus::INPROGRESS);
    const auto* successor = dynamic_cast<core::CPort*>(framework::CScriptableCreator::Create(
        core::CPort::CLASS_ID, &Builder().Project(), true, true, handle));
    ASSERT_NE(successor, nullptr);
    // If the old port's history still counted, this failure would be shown. The successor has to
    // stay idle, like a port that was never pinged.
    manager.UpdatePingStatusForPort(handle, ReportStatus::FAILURE);
    EXPECT_EQ(Report(*successor).GetPingStatus(), ReportStatus::IDLE);
}

TEST_F(PingCommandsTest, StoppingEveryHelperGoesOnWhileHelpersWhoseQuitIsRefusedDeleteThemselves) {
    std::vector<std::uint32_t> devices;
    std::vector<const core::CPort*> ports;
    for (int n = 0; n < 3; ++n) {
        core::CPort& port = AddPort();
        // Without an exit of their own, the three programs are still running when the stop
        // arrives.
        Script(port).exits = false;
        devices.push_back(AddIpv4Device(port).GetObjectHandle());
        ports.push_back(&port);
    }
    NewStart(devices, false).Execute(false);
    // Gives the helpers time to learn their process ids. A stop that comes earlier sends no Quit,
    // and the refusal below would then not be met.
    RunFor(300);
    Injector().RefuseSend("command_2.Quit");
    // Handle 0 addresses every helper. Each refused Quit ends its helper, which then leaves the
    // table, so the walk over the helpers has to survive entries vanishing under it.
    CPingHelperManager::Instance().StopPing(0);
    RunFor(300);
    // A final DeleteInterfaces on all three ports shows that the stop did not break off after the
    // first helper.
    for (const core::CPort* port : ports) {
        EXPECT_EQ(Requests(*port).back(), "PortInterface_1.DeleteInterfaces");
        EXPECT_EQ(Report(*port).GetPingStatus(), ReportStatus::IDLE);
    }
    EXPECT_FALSE(CPingHelperManager::Instance().RemoveHelperFromDb(devices.front()));
}

// ---- the start command

TEST_F(PingCommandsTest, AStartWithoutWaitingReturnsAtOnceAndEachHelperReportsItsEnd) {
    core::CPort& port = AddPort();
    const auto& device = PingingDevice(port);
    NewStart({device.GetObjectHandle()}, false).Execute(false);
    // Just the first request is out when Execute returns. The rest of the exchange happens while
    // the clock runs.
    EXPECT_THAT(Requests(port), ElementsAre("PortInterface_1.ConfigInterfaces"));
    EXPECT_EQ(Report(port).GetPingStatus(), ReportStatus::INPROGRESS);
    // Ample time: the seven lines of output arrive 10 to 70 ms after the answer to ExecBg and the
    // exit follows at 80 ms.
    RunFor(1000);
    EXPECT_EQ(Report(port).GetPingStatus(), ReportStatus::IDLE);
    // Taken from the statistics line: 3 transmitted and 3 received leave 3 - 3 = 0 failed.
    EXPECT_EQ(Report(port).GetAttemptedPingCount(), 3u);
    EXPECT_EQ(Report(port).GetSuccessfulPingCount(), 3u);
    EXPECT_EQ(Report(port).GetFailedPingCount(), 0u);
    EXPECT_FALSE(CPingHelperManager::Instance().RemoveHelperFromDb(device.GetObjectHandle()));
}

TEST_F(PingCommandsTest, AWaitingStartReturnsWhenEveryPingHasEndedAndReportsLikeASelfDeletingHelper) {
    core::CPort& replying = AddPort();
    core::CPort& silent = AddPort();
    const auto& first = PingingDevice(replying);
    // Exit code 1 makes this ping a failed one. Its status still returns to idle, so the failure
    // can be seen in the counts but not in the final status.
    const auto& second = PingingDevice(silent, kNoReply, 1);
    NewStart({first.GetObjectHandle(), second.GetObjectHandle()}, true).Execute(false);
    EXPECT_EQ(Requests(replying).back(), "PortInterface_1.DeleteInterfaces");
    EXPECT_EQ(Requests(silent).back(), "PortInterface_1.DeleteInterfaces");
    EXPECT_EQ(Report(replying).GetPingStatus(), ReportStatus::IDLE);
    EXPECT_EQ(Report(replying).GetSuccessfulPingCount(), 3u);
    EXPECT_EQ(Report(silent).GetPingStatus(), ReportStatus::IDLE);
    EXPECT_EQ(Report(silent).GetAttemptedPingCount(), 3u);
    EXPECT_EQ(Report(silent).GetFailedPingCount(), 3u);
    // Nothing may be left waiting for a reply once the command has returned, as the helpers it
    // waited for are gone by then.
    EXPECT_EQ(core::CRpcManager::Instance().GetOutstandingCount(), 0u);
}

// A waiting start whose ping can no longer end by itself ends it, failed: when no exit comes within the
// ping's frames, the program's linger and the reply time-out, or when its port goes offline.
TEST_F(PingCommandsTest, AWaitingStartEndsAPingWhoseExitNeverComesOrWhosePortGoesOffline) {
    struct Case {
        const char* name;
        bool goOffline;
        std::string error;
    };
    // Three frames at one second each, plus the linger, plus the reply time-out. The scripted exit
    // is put at ten times this bound, so it cannot arrive within the wait.
    const std::uint64_t boundMs = 3 * 1000 + 10000 + core::CRpcManager::Instance().GetReplyTimeout();
    for (const Case& c : {Case{"no exit", false, " ended: no exit was reported"},
                          Case{"offline", true, " ended: its port is offline"}}) {
        SCOPED_TRACE(c.name);
        core::CPort& port = AddPort();
        Script(port).exitDelayMs = 10 * boundMs;
        const auto& device = PingingDevice(port);
        // Scheduled beforehand because Execute does not return until the ping is over. The task
        // runs during that wait, while the captured port is still in scope.
        if (c.goOffline) framework::CTaskManager::Instance().Schedule(500, [&port] { port.SetOnline(false); });
        const std::uint64_t start = framework::CClock::NowMs();
        NewStart({device.GetObjectHandle()}, true).Execute(false);
        const std::uint64_t took = framework::CClock::NowMs() - start;
        // The offline case has 500 ms left after the port goes down, far less than the full bound.
        // This tells an early end from one that merely ran into the time-out.
        EXPECT_LE(took, c.goOffline ? 1000 : boundMs + 200);
        EXPECT_THAT(Lines("user.arpnd.PingHelper", framework::LOG_ERROR),
                    ::testing::Contains("Ping from " + device.GetName() + c.error));
        EXPECT_EQ(Report(port).GetPingStatus(), ReportStatus::IDLE);
        EXPECT_EQ(core::CRpcManager::Instance().GetOutstandingCount(), 0u);
    }
}

TEST_F(PingCommandsTest, AStartSkipsWhatIsNoDeviceAndStopsAtTheFirstDeviceThatCannotStart) {
    core::CPort& port = AddPort();
    core::CPort& offline = AddPort({.online = false});
    core::CPort& after = AddPort();
    const auto& device = PingingDevice(port);
    // The first two handles are skipped with one error each and the third is pinged. The fourth
    // fails to start and ends the loop, so the fifth is not tried although its port is online.
    NewStart({0xDEAD, port.GetObjectHandle(), device.GetObjectHandle(), AddIpv4Device(offline).GetObjectHandle(),
              PingingDevice(after).GetObjectHandle()},
             true)
        .Execute(false);
    EXPECT_THAT(PingErrors(), ElementsAre(kInvalid, kInvalid, "Port " + offline.GetMessengerName() + "is not Online",
                                          "Port " + offline.GetMessengerName() + "is not Online"));
    // The ping that had already started is waited for and reported in full, despite the failure
    // further down the list.
    EXPECT_EQ(Report(port).GetSuccessfulPingCount(), 3u);
    EXPECT_THAT(Requests(offline), IsEmpty());
    EXPECT_THAT(Requests(after), IsEmpty());
}

TEST_F(PingCommandsTest, AnEmptyDeviceListStartsNothing) {
    core::CPort& port = AddPort();
    AddIpv4Device(port);
    // Both modes are tried: with wait set, the command must return although there is no ping whose
    // end it could wait for.
    for (bool wait : {false, true}) NewStart({}, wait).Execute(false);
    EXPECT_THAT(Requests(port), IsEmpty());
}

TEST_F(PingCommandsTest, AWaitingStartLogsItsProgressEvery150Polls) {
    core::CPort& port = AddPort();
    // With seven lines of output the exit comes 70 + 10 + 14700 = 14780 ms after ExecBg is
    // answered. The slower port gives 15180 ms. The two runs lie on either side of 15 seconds, and
    // only the second logs progress.
    Script(port).exitDelayMs = 14700;
    NewStart({PingingDevice(port).GetObjectHandle()}, true).Execute(false);
    EXPECT_THAT(PingInfos(), IsEmpty());
    core::CPort& slower = AddPort();
    Script(slower).exitDelayMs = 15100;
    NewStart({PingingDevice(slower).GetObjectHandle()}, true).Execute(false);
    EXPECT_THAT(PingInfos(), ElementsAre(kProgress, kProgress));
}

// ---- the stop command

TEST_F(PingCommandsTest, AStopQuitsTheDevicesPingAndRefusesWhatIsNoDevice) {
    core::CPort& port = AddPort();
    Script(port).exits = false;
    const auto& device = AddIpv4Device(port);
    NewStart({device.GetObjectHandle()}, false).Execute(false);
    RunFor(300);
    // Neither a port's handle nor an unknown one stops anything. The full request list further
    // down holds a single Quit, which belongs to the stop that names the device.
    NewCommand<CPingStopCommand>("PingStopCommand", {port.GetObjectHandle(), 0xDEAD}).Execute(false);
    EXPECT_THAT(PingErrors(), ElementsAre(kInvalid, kInvalid));
    NewCommand<CPingStopCommand>("PingStopCommand", {device.GetObjectHandle()}).Execute(false);
    RunFor(300);
    EXPECT_THAT(Requests(port), ElementsAre("PortInterface_1.ConfigInterfaces", "PortInterface_1.MapIfBlockIndexToIfName",
                                            "command_2.ExecBg", "command_2.Quit", "PortInterface_1.DeleteInterfaces"));
    EXPECT_EQ(Report(port).GetPingStatus(), ReportStatus::IDLE);
}

TEST_F(PingCommandsTest, AStopReachesThePingsOfAWaitingStart) {
    core::CPort& port = AddPort();
    Script(port).exits = false;
    const auto& device = AddIpv4Device(port);
    // The waiting start occupies this thread of execution until its ping ends, so the stop is
    // queued first and runs from within the wait. The program never exits by itself.
    framework::CTaskManager::Instance().Schedule(500, [this, &device] {
        NewCommand<CPingStopCommand>("PingStopCommand", {device.GetObjectHandle()}).Execute(false);
    });
    NewStart({device.GetObjectHandle()}, true).Execute(false);
    EXPECT_EQ(Requests(port).back(), "PortInterface_1.DeleteInterfaces");
}

// A stopped ping leaves the manager once its Quit is answered, while its interfaces are still being
// deleted: a second stop sends no second Quit, and a new ping of the device started meanwhile stays
// stoppable after the old helper is deleted.
TEST_F(PingCommandsTest, AnEndedPingOfAWaitingCommandLeavesTheManagerBeforeItIsDeleted) {
    struct WaitCase {
        const char* name;
        std::function<void(const std::vector<std::uint32_t>&)> run;
    };
    // Both commands wait for their helpers and delete them afterwards, so the same sequence of
    // stops is played against each.
    const std::vector<WaitCase> cases = {
        {"waiting start", [this](const std::vector<std::uint32_t>& devices) { NewStart(devices, true).Execute(false); }},
        {"verify connectivity", [this](const std::vector<std::uint32_t>& devices) { NewVerify(devices).Execute(false); }},
    };
    for (const WaitCase& waitCase : cases) {
        SCOPED_TRACE(waitCase.name);
        core::CPort& port = AddPort();
        Script(port).exits = false;
        const std::uint32_t device = AddIpv4Device(port).GetObjectHandle();
        // Counts over the port's whole history. The old ping and the new one each add one Quit, so
        // the expected values are 1 and then 2.
        const auto quits = [this, &port] {
            const std::vector<std::string> requests = Requests(port);
            return std::count(requests.begin(), requests.end(), "command_2.Quit");
        };
        const auto stop = [this, device] { NewCommand<CPingStopCommand>("PingStopCommand", {device}).Execute(false); };
        framework::CTaskManager& tasks = framework::CTaskManager::Instance();
        tasks.Schedule(500, [this, &port, stop] {
            // Holds back the answer to DeleteInterfaces, so that the stopped helper is ended but
            // not yet deletable when the next task runs at 1000 ms.
            Peer(port).Answer("PortInterface_1.DeleteInterfaces", {}, 1000);
            stop();
        });
        tasks.Schedule(1000, [this, device, stop, quits] {
            stop();
            EXPECT_EQ(quits(), 1);
            // Possible because the old helper has already given up its place in the table; with
            // the entry still there, the new helper for this device would be refused.
            NewStart({device}, false).Execute(false);
        });
        waitCase.run({device});
        // By now the waiting command has returned and deleted the old helper. If that deletion had
        // removed the device's entry, this stop would not find the new ping and the count would
        // stay at 1.
        stop();
        // Long enough for the new ping's own delayed DeleteInterfaces answer as well.
        RunFor(1500);
        EXPECT_EQ(quits(), 2);
        EXPECT_EQ(Requests(port).back(), "PortInterface_1.DeleteInterfaces");
        EXPECT_FALSE(CPingHelperManager::Instance().RemoveHelperFromDb(device));
    }
}

// ---- the verify-connectivity command

TEST_F(PingCommandsTest, VerifyConnectivityPassesWhenEveryHostReplied) {
    core::CPort& first = AddPort();
    core::CPort& second = AddPort();
    PingingDevice(first);
    PingingDevice(second);
    auto& verify = NewVerify();
    // A new command lists the active project, and through it both devices are found without being
    // named.
    EXPECT_THAT(verify.GetDeviceList().GetVector(), ElementsAre(framework::CProject::GetCurrentActiveInstance().GetObjectHandle()));
    EXPECT_TRUE(Passed(verify));
    EXPECT_THAT(PingInfos(), ElementsAre(kReached, kReached));
    for (const core::CPort* port : {&first, &second})
        EXPECT_THAT(CommandLines(*port), ElementsAre("ping -c 1 -i 1 -I eth0 10.0.1.1"));
}

// In the first case the program runs and gets no reply. In the other three it is never run, which
// has to count as a host not reached.
TEST_F(PingCommandsTest, VerifyConnectivityFailsWhenAHostWasNotReachedOrAPingNeverRan) {
    struct FailCase {
        const char* name;
        std::function<void()> inject;
        std::int32_t exitCode;
    };
    const std::vector<FailCase> cases = {
        {"no reply", {}, 1},
        {"ExecBg faulted", [] { Injector().FaultRequest("command_2.ExecBg", 3, "busy", 1); }, 0},
        {"ConfigInterfaces faulted", [] { Injector().FaultRequest("PortInterface_1.ConfigInterfaces", 3, "busy", 1); }, 0},
        {"ExecBg refused", [] { Injector().RefuseSend("command_2.ExecBg", 1); }, 0},
    };
    for (const FailCase& failCase : cases) {
        SCOPED_TRACE(failCase.name);
        core::CPort& good = AddPort();
        core::CPort& bad = AddPort();
        const auto& reached = PingingDevice(good);
        const auto& missed = PingingDevice(bad, kNoReply, failCase.exitCode);
        // Drops the records of the previous case, since the exact match below allows no others.
        Log().Clear();
        // The failing device is listed first, and the later one must still be pinged right through
        // to its DeleteInterfaces.
        auto& verify = NewVerify({missed.GetObjectHandle(), reached.GetObjectHandle()});
        if (failCase.inject) failCase.inject();
        EXPECT_FALSE(Passed(verify));
        EXPECT_THAT(PingErrors(), ElementsAre(kNotReached, kNotReached));
        EXPECT_EQ(Requests(good).back(), "PortInterface_1.DeleteInterfaces");
        // A fault left over would strike the next case.
        Injector().Clear();
    }
}

TEST_F(PingCommandsTest, VerifyConnectivityFailsWhenAPingCannotBeStarted) {
    core::CPort& good = AddPort();
    core::CPort& offline = AddPort({.online = false});
    const auto& reached = PingingDevice(good);
    // The reachable device alone would pass, so the failed verdict comes from the ping that could
    // not start. Its reason is logged before the summary.
    auto& verify = NewVerify({reached.GetObjectHandle(), AddIpv4Device(offline).GetObjectHandle()});
    EXPECT_FALSE(Passed(verify));
    const std::string notOnline = "Port " + offline.GetMessengerName() + "is not Online";
    EXPECT_THAT(PingErrors(), ElementsAre(notOnline, notOnline, kNotReached, kNotReached));
}

TEST_F(PingCommandsTest, VerifyConnectivityPingsTheDevicesOfAListedPortAndPassesWithoutAnyDevice) {
    core::CPort& port = AddPort();
    PingingDevice(port);
    auto& verify = NewVerify({port.GetObjectHandle()});
    EXPECT_TRUE(Passed(verify));
    // The port itself is no device and is reported as invalid, yet its devices are pinged and the
    // command passes.
    EXPECT_THAT(PingErrors(), ElementsAre(kInvalid, kInvalid));
    EXPECT_THAT(CommandLines(port), ElementsAre("ping -c 1 -i 1 -I eth0 10.0.1.1"));
    Log().Clear();
    core::CPort& empty = AddPort();
    // With no device there is no host that could be missed, so the verdict is a pass, but no
    // success message is written.
    EXPECT_TRUE(Passed(NewVerify({empty.GetObjectHandle()})));
    EXPECT_THAT(PingInfos(), IsEmpty());
}

}  // namespace
}  // namespace zel::arp::test
