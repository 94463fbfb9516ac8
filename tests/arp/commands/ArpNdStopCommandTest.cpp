// The ARP/ND stop command as a user's script runs it, beside starts whose waits go on in the
// background: the ports' peers answer like the IL but never report a learning outcome, so the started
// items stay pending until the stop withdraws them.
#include "arp/engine/LearningApplyFixture.h"
#include "arp/engine/LearningOutcomes.h"
#include "arp/commands/LearningPort.h"

#include "CArpNdStartCommand.h"
#include "CArpNdStopCommand.h"
#include "model/CArpNdReport.h"
#include "model/ReportProperties.h"

#include <framework/CBaseValidationContext.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CZelException.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The stop command writes to two loggers, one for developers and one for users; the tests compare
// them separately because per-item lines appear on the first alone. kStartUser is the start
// command's user logger, where a background wait reports its end after a stop.
const std::string kDev = "content.learning.ArpNdStopCommand";
const std::string kUser = "user.arpnd.ArpNdStopCommand";
const std::string kHandlerLog = "content.learning.IlEventHandler";
const std::string kStartUser = "user.arpnd.ArpNdStartCommand";
// These texts are compared whole, so any change of wording or punctuation in the command fails the
// tests here.
const std::string kAttempting = "Attempting to Stop ARP/ND on requested items...";
const std::string kCompleted = "StopArpNd completed successfully";
const std::string kNothingToStop = "None of the input items require ARP/ND to be stopped at this time";
const std::string kStopLearning = "learning_1.StopLearning";

// Holds what a stop needs to act on: ports with three learnable items each, background starts that
// keep those items pending, and the record of requests each peer received. A test starts, notes
// RequestCount, runs the stop and passes the noted number to ExpectStopped. That order matters,
// since the count separates requests sent earlier from those the stop causes.
class StopCommandTest : public LearningApplyFixture {
protected:
    void SetUp() override {
        LearningApplyFixture::SetUp();
        for (const std::string& name : {kDev, kUser, kHandlerLog, kStartUser})
            testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
    }
    void TearDown() override {
        // MarkDelete only marks the commands; Collect then frees them. The RPC wait follows while
        // the ports' peers still exist, so replies still under way are dealt with before the base
        // fixture takes its parts down.
        for (framework::CScriptable* command : m_commands) command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        core::CRpcManager::Instance().Wait();
        LearningApplyFixture::TearDown();
    }

    LearningPort& AddLearningPort() {
        const std::uint8_t n = static_cast<std::uint8_t>(m_ports.size() + 1);
        // The vector holds pointers, so the reference handed out stays valid when a later call
        // makes the vector grow. Tests rely on this when they keep the first port and then add a
        // second.
        LearningPort& added = *m_ports.emplace_back(std::make_unique<LearningPort>());
        added.port = &AddPort();
        added.device = &Builder().AddDevice(*added.port);
        added.ipv4 = &Builder().AddIpv4Stack(*added.device, common::CIpAddress("10.0." + std::to_string(n) + ".2"),
                                             common::CIpAddress("10.0." + std::to_string(n) + ".1"),
                                             common::CMacAddress("02:10:92:00:00:0" + std::to_string(n)));
        // Both IPv6 addresses are the same on each port; only the MAC differs by port number.
        added.ipv6 = &Builder().AddIpv6Stack(*added.device, common::CIpv6Address("2001:db8::2"),
                                             common::CIpv6Address("2001:db8::1"),
                                             common::CMacAddress("02:10:92:00:01:0" + std::to_string(n)));
        added.block = &Builder().AddStreamBlock(*added.port);
        // Started items stay pending: the peer reports no outcome.
        added.outcomes = std::make_unique<LearningOutcomes>(Peer(*added.port), added.Handle());
        added.outcomes->SetReporting(false);
        // Applied once per added port, so by the time the caller gets the reference its interfaces
        // can be looked up by IlHandleOf.
        Apply();
        return added;
    }

    // Creates the command by its class name and keeps it in m_commands, so TearDown deletes it
    // even when the test fails early. Empty handles leave the command's own list as created, which
    // is how the tests ask for the whole project.
    template <typename Command>
    Command& NewCommand(const char* className, const std::vector<std::uint32_t>& handles = {}) {
        auto* command = dynamic_cast<Command*>(framework::CScriptableCreator::Create(className));
        EXPECT_NE(command, nullptr);
        m_commands.push_back(command);
        if (!handles.empty()) command->GetHandleList().SetVector(handles);
        return *command;
    }
    CArpNdStopCommand& NewStop(const std::vector<std::uint32_t>& handles = {}) {
        return NewCommand<CArpNdStopCommand>("ArpNdStopCommand", handles);
    }
    // A start whose wait goes on in the background, its items pending on the IL.
    void StartInBackground(const std::vector<std::uint32_t>& handles) {
        // With waiting switched off, Execute returns while the jobs are still running, and the
        // state WAITING proves it. A failed assertion leaves this helper only, not the test that
        // called it.
        auto& start = NewCommand<CArpNdStartCommand>("ArpNdStartCommand", handles);
        start.SetWaitForArpToFinish(false);
        start.Execute(false);
        ASSERT_EQ(start.Get("ArpNdState"), "WAITING");
    }
    // Lets the background waits poll their jobs.
    static void LetWaitsPoll() {
        // Three yields of 100 ms give a wait that polls every 100 ms time to see its finished jobs
        // and retire them.
        for (int poll = 0; poll < 3; ++poll) framework::CTaskManager::Instance().CtmYield(100);
    }

    // Finds the handle under which the IL knows an interface. The two lists from Interfaces run in
    // parallel, so the position of the object handle in one gives the IL handle in the other. An
    // unknown interface fails the test and yields 0.
    std::uint32_t IlHandleOf(const framework::CScriptable& interface) {
        for (const auto& port : m_ports) {
            const PortItems items = Interfaces(*port->port);
            for (std::size_t i = 0; i < items.interfaces.size(); ++i)
                if (items.interfaces[i] == interface.GetObjectHandle()) return items.ilHandles[i];
        }
        ADD_FAILURE() << "no IL handle";
        return 0;
    }
    // Taken before a run, this is also the index of the first request the run will add.
    std::size_t RequestCount(const LearningPort& port) { return Peer(*port.port).GetRequests().size(); }
    // The stop requests the port received from the request numbered from on: the stop command's own
    // comes first, before the background waits retire the jobs that lost their items.
    std::vector<wire::StreamAndInterfaceLists> StopsSince(const LearningPort& port, std::size_t from) {
        std::vector<wire::StreamAndInterfaceLists> stops;
        const auto& requests = Peer(*port.port).GetRequests();
        // Other kinds of request are skipped, so the result keeps the order of the stops alone. If
        // from equals the number of requests, the result is empty.
        for (std::size_t i = from; i < requests.size(); ++i)
            if (requests[i].get_request_name() == kStopLearning)
                stops.push_back(wire::ReadStopLearningRequest(requests[i]));
        return stops;
    }
    // The stop request the stop command sent to the port when it ran from the request numbered from on.
    void ExpectStopped(const LearningPort& port, std::size_t from) {
        // Only the first stop is judged, because the background waits may send further ones when
        // they retire their jobs. The emptiness check must come first, as front() on an empty
        // vector is undefined.
        const std::vector<wire::StreamAndInterfaceLists> stops = StopsSince(port, from);
        ASSERT_FALSE(stops.empty());
        EXPECT_THAT(stops.front().ifHandleList, UnorderedElementsAre(IlHandleOf(*port.ipv4), IlHandleOf(*port.ipv6)));
        // The stop request names the block by its object handle, although the field is called an
        // index list.
        EXPECT_THAT(stops.front().streamBlockIndexList, ElementsAre(port.block->GetObjectHandle()));
    }
    // Keeps the order of logging and drops the level, so a test can compare a logger's complete
    // output.
    std::vector<std::string> Lines(const std::string& logger) {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == logger) lines.push_back(record.text);
        return lines;
    }
    bool LoggedOnBoth(int level, const std::string& text) {
        return Logged(kDev, level, text) && Logged(kUser, level, text);
    }
    // Runs the command and returns the text of the expected error. An exception of another type
    // passes through and fails the test by itself; a run without an exception is recorded as a
    // failure and gives an empty text.
    template <typename Error>
    std::string FailureOf(framework::CCommand& command) {
        try {
            command.Execute(false);
        } catch (const Error& error) {
            return error.what();
        }
        ADD_FAILURE() << "the run went through";
        return {};
    }

    std::vector<std::unique_ptr<LearningPort>> m_ports;
    std::vector<framework::CScriptable*> m_commands;
};

TEST_F(StopCommandTest, AFreshCommandStopsEveryRunningJobAndTheJobsFailWhatTheyLose) {
    LearningPort& first = AddLearningPort();
    LearningPort& second = AddLearningPort();
    StartInBackground({first.Handle(), second.Handle()});
    Log().Clear();
    // Counted after the start, so the requests that began the learning stay out of the comparison.
    const std::size_t firstFrom = RequestCount(first), secondFrom = RequestCount(second);
    CArpNdStopCommand& stop = NewStop();
    stop.Execute(false);

    EXPECT_EQ(stop.GetStatus(), "Successful");
    ExpectStopped(first, firstFrom);
    ExpectStopped(second, secondFrom);
    // The command was given no handles. After the run its list holds the two ports, in the order
    // they were added.
    EXPECT_THAT(stop.GetHandleList().GetVector(), ElementsAre(first.Handle(), second.Handle()))
        << "the project's handle stands for its active ports";
    EXPECT_THAT(Lines(kUser), ElementsAre(kAttempting, kCompleted));
    EXPECT_THAT(Lines(kDev), ElementsAre(kAttempting, kCompleted));
    // Checked before LetWaitsPoll, so the failed states come from the stop itself and not from a
    // later poll of the background wait.
    for (const LearningPort* port : {&first, &second}) {
        EXPECT_EQ(port->Report().GetArpNdStatus(), ReportStatus::FAILURE) << "the job ended with nothing pending";
        EXPECT_EQ(port->ipv4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED);
        EXPECT_EQ(port->ipv6->GetGatewayMacResolveState(), core::CIpv6If::GATEWAY_MAC_RESOLVE_FAILED);
        EXPECT_FALSE(port->block->GetIsArpResolved());
        // A notifier of 0 means that no job is attached to the interface any more.
        for (std::uint32_t notifier : Interfaces(*port->port).notifiers) EXPECT_EQ(notifier, 0u);
    }

    LetWaitsPoll();
    EXPECT_TRUE(Logged(kStartUser, framework::LOG_ERROR, "Some Arps failed to resolve."));
    // Three items per port: the IPv4 interface, the IPv6 interface and the stream block. All were
    // pending at the stop, so all count as failed and none as successful.
    EXPECT_EQ(first.Report().GetFailedArpNdCount(), 3u);
    EXPECT_EQ(first.Report().GetSuccessfulArpNdCount(), 0u);
}

TEST_F(StopCommandTest, NothingRunningIsNoFailure) {
    LearningPort& port = AddLearningPort();
    CArpNdStopCommand& stop = NewStop();
    stop.Execute(false);

    EXPECT_EQ(stop.GetStatus(), kNothingToStop);
    EXPECT_THAT(Lines(kUser), ElementsAre(kNothingToStop));
    // Builds the expected line for one item. The wording must match the command's text character
    // for character.
    const auto ignoring = [](const char* kind, const framework::CScriptable& object) {
        return std::string("ARP/ND in not in progress on ") + kind + " " + std::to_string(object.GetObjectHandle()) +
               ". Ignoring stop request";
    };
    // The user logger gets the summary alone, while the developer logger also names each item
    // passed over. The match is unordered because the order of the items is not part of what is
    // tested.
    EXPECT_THAT(Lines(kDev), UnorderedElementsAre(ignoring("interface", *port.ipv4), ignoring("interface", *port.ipv6),
                                                  ignoring("Stream Block", *port.block), kNothingToStop));
    // From 0 covers the port's whole request history: with nothing running, no stop is sent at
    // all.
    EXPECT_TRUE(StopsSince(port, 0).empty());
}

TEST_F(StopCommandTest, WithoutAnActivePortValidationAndTheRunFail) {
    CArpNdStopCommand& stop = NewStop();
    framework::CBaseValidationContext context;
    // No port was added, so the project's active ports come to an empty set. Validate reports this
    // with the command's name in front, while the run throws and logs the bare text.
    EXPECT_FALSE(stop.Validate(context));
    ASSERT_EQ(context.GetErrors().size(), 1u);
    EXPECT_EQ(context.GetErrors()[0].message, stop.GetName() + " : No objects provided with request.");
    EXPECT_EQ(FailureOf<framework::CZelRunTimeError>(stop), "No objects provided with request.");
    EXPECT_EQ(stop.GetStatus(), "No objects provided with request.");
    EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, "No objects provided with request."));
}

TEST_F(StopCommandTest, InvalidHandlesFailValidationAndTheRun) {
    LearningPort& port = AddLearningPort();
    StartInBackground({port.Handle()});
    struct Case {
        std::uint32_t handle;
        std::string text;
    };
    // The second handle belongs to a real object of a kind the stop does not accept, the
    // configuration, so the message can name it. The first gets the general text without a name.
    const Case cases[] = {
        {0x7FFFFFF0, "Invalid handle in input list"},
        {Config().GetObjectHandle(), "Invalid handle ( " + Config().GetName() + " ) detected in handle argument list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A valid port with a running job stands first in the list, so the case also shows that
        // one bad handle rejects the whole request.
        CArpNdStopCommand& stop = NewStop({port.Handle(), c.handle});
        framework::CBaseValidationContext context;
        EXPECT_FALSE(stop.Validate(context));
        ASSERT_EQ(context.GetErrors().size(), 1u);
        EXPECT_EQ(context.GetErrors()[0].message, stop.GetName() + " : " + c.text);
        EXPECT_EQ(FailureOf<framework::CZelRunTimeError>(stop), c.text);
        EXPECT_EQ(stop.GetStatus(), c.text);
        EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, c.text));
    }
    EXPECT_TRUE(StopsSince(port, 0).empty());
    EXPECT_EQ(port.Report().GetArpNdStatus(), ReportStatus::INPROGRESS) << "nothing was withdrawn";
}

// Only the faults of the stop's own requests count; another request's fault delivered while the stop
// waits is not the stop's failure.
TEST_F(StopCommandTest, OnlyFaultsOfItsOwnRequestsFailTheRun) {
    LearningPort& first = AddLearningPort();
    LearningPort& second = AddLearningPort();
    struct Case {
        const char* name;
        // The functions capture the ports by reference and run inside this test, while both still
        // exist. An empty failure text marks the case whose run must succeed.
        std::function<void()> fault;
        std::string failure;
    };
    const Case cases[] = {
        {"both stop requests faulted",
         [&] {
             for (const LearningPort* port : {&first, &second}) Peer(*port->port).Fault(kStopLearning, 5, "busy");
         },
         "Attempt to stop ARP ND on failed on 2 ports"},
        {"another request faulted meanwhile",
         [&] {
             Peer(*first.port).Fault("learning_1.GetLearningResult", 5, "busy");
             Handler().UpdateArpCache(first.Handle(), {IlHandleOf(*first.ipv4)}, {}, nullptr);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started again for each case, because the previous stop withdrew the items. The empty
        // handle list takes in both ports.
        StartInBackground({});
        Log().Clear();
        // Set up after the start, so that the fault meets requests made from here on and not those
        // of the start.
        c.fault();
        CArpNdStopCommand& stop = NewStop();
        if (c.failure.empty()) {
            EXPECT_NO_THROW(stop.Execute(false));
            EXPECT_EQ(stop.GetStatus(), "Successful");
        } else {
            // The text counts both ports, so a fault on the first does not keep the stop from
            // being tried on the second.
            EXPECT_EQ(FailureOf<framework::CZelException>(stop), c.failure);
            EXPECT_EQ(stop.GetStatus(), c.failure);
            EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, c.failure));
        }
        for (const LearningPort* port : {&first, &second}) {
            // Puts back the normal answer, so the stops sent by the background waits and by the
            // next case are not faulted.
            Peer(*port->port).Answer(kStopLearning);
            EXPECT_EQ(port->Report().GetArpNdStatus(), ReportStatus::FAILURE)
                << "the jobs lost their items all the same";
        }
        LetWaitsPoll();
    }
}

// A command run again hands its earlier run's items to no job: each run starts from empty tables.
TEST_F(StopCommandTest, ARunAgainStopsOnlyWhatRunsNow) {
    LearningPort& port = AddLearningPort();
    // One command object serves both runs; a new one per run would not show whether anything is
    // left over from the first.
    CArpNdStopCommand& stop = NewStop({port.Handle()});
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        StartInBackground({port.Handle()});
        Log().Clear();
        const std::size_t from = RequestCount(port);
        stop.Execute(false);
        EXPECT_EQ(stop.GetStatus(), "Successful");
        ExpectStopped(port, from);
        // These warnings would appear if items of the first run were handed to a job that no
        // longer exists.
        EXPECT_FALSE(Logged(kHandlerLog, framework::LOG_WARN, "Attempt to delete interfaces on missing notifier"));
        EXPECT_FALSE(Logged(kHandlerLog, framework::LOG_WARN, "Attempt to delete stream block on missing notifier"));
        EXPECT_EQ(port.Report().GetArpNdStatus(), ReportStatus::FAILURE);
        // Lets the wait of this run retire its job before the next run starts learning on the same
        // port.
        LetWaitsPoll();
    }
}

}  // namespace
}  // namespace zel::arp::test
