// The two start-on-all commands as a user's script runs them, each twin through the same cases: made by
// class name, its PortList set (or left at the project), executed, then its ArpNdState and status and
// what each port's peer was asked to start read. The peers answer like the IL and report every item
// resolved unless a case says otherwise.
#include "arp/engine/LearningApplyFixture.h"
#include "arp/engine/LearningOutcomes.h"
#include "arp/commands/LearningPort.h"

#include "CArpNdStartOnAllCommand.h"
#include "model/CArpNdReport.h"
#include "model/ReportProperties.h"

#include <framework/CCommandErrorException.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>

#include <gmock/gmock.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using LearningState = LearningOutcomes::LearningState;

// One row of the parameter table. The devices flag steers the shared helpers: true expects
// interfaces in the start request, false expects stream blocks. The last field is the exact status
// and user log text when the chosen ports hold nothing of that kind.
struct Twin {
    const char* name;
    bool devices;  // else stream blocks
    const char* nothingToStart;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case prints the
// command's name instead of the raw bytes of the struct.
void PrintTo(const Twin& twin, std::ostream* out) { *out << twin.name; }

const Twin kTwins[] = {
    {"ArpNdStartOnAllDevicesCommand", true, "No device on the chosen ports: nothing to start"},
    {"ArpNdStartOnAllStreamBlocksCommand", false, "No stream block on the chosen ports: nothing to start"},
};

// Each TEST_P below runs once per twin. GetParam() picks the class to create, the two logger names
// and the kind of object that the expectations look for.
class StartOnAllCommandTest : public LearningApplyFixture, public ::testing::WithParamInterface<Twin> {
protected:
    void SetUp() override {
        LearningApplyFixture::SetUp();
        // Both loggers are lowered to debug, so a case that expects no lines from them also rules
        // out debug messages.
        for (const std::string& name : {Dev(), User()})
            testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
    }
    // A case may leave failures not ignored, so that is switched back first. The commands are then
    // marked for deletion, collected at a safe point, and outstanding RPCs are waited for, all
    // before the base fixture takes down what they worked on.
    void TearDown() override {
        Config().SetIgnoreFailures(true);
        for (framework::CScriptable* command : m_commands) command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        core::CRpcManager::Instance().Wait();
        LearningApplyFixture::TearDown();
    }

    static std::string Dev() { return std::string("content.learning.") + GetParam().name; }
    static std::string User() { return std::string("user.arpnd.") + GetParam().name; }

    // Says which objects a new port gets. Both are present by default, so a test names a field
    // only to leave that kind out or to choose it by twin.
    struct Holding {
        bool device = true;
        bool block = true;
    };
    LearningPort& AddLearningPort(Holding holding) {
        const std::string n = std::to_string(m_ports.size() + 1);
        // The entries are held by pointer, so a reference returned for the first port stays valid
        // when a later call makes the vector grow.
        LearningPort& added = *m_ports.emplace_back(std::make_unique<LearningPort>());
        added.port = &AddPort();
        if (holding.device) {
            core::CEmulatedDevice& device = Builder().AddDevice(*added.port);
            added.ipv4 = &Builder().AddIpv4Stack(device, common::CIpAddress("10.0." + n + ".2"),
                                                 common::CIpAddress("10.0." + n + ".1"),
                                                 common::CMacAddress("02:10:92:00:00:0" + n));
        }
        if (holding.block) added.block = &Builder().AddStreamBlock(*added.port);
        added.outcomes = std::make_unique<LearningOutcomes>(Peer(*added.port), added.Handle());
        Apply();
        return added;
    }
    LearningPort& AddLearningPort() { return AddLearningPort(Holding{}); }

    // Creates the twin by its class name, as a script would, and records it for TearDown to
    // delete. An empty list means PortList is not touched, so the command keeps the default it was
    // created with.
    CArpNdStartOnAllCommand& NewCommand(const std::vector<std::uint32_t>& ports = {}) {
        auto* command = dynamic_cast<CArpNdStartOnAllCommand*>(framework::CScriptableCreator::Create(GetParam().name));
        EXPECT_NE(command, nullptr);
        m_commands.push_back(command);
        if (!ports.empty()) command->GetPortList().SetVector(ports);
        return *command;
    }

    // Picks the start requests out of everything this port's peer received, in order of arrival,
    // and decodes them. An empty result means the port was never asked to start.
    std::vector<wire::StartLearningRequest> Starts(const LearningPort& port) {
        std::vector<wire::StartLearningRequest> starts;
        for (const wynrpc::Message& request : Peer(*port.port).GetRequests())
            if (request.get_request_name() == "learning_1.StartLearning")
                starts.push_back(wire::ReadStartLearningRequest(request));
        return starts;
    }
    // The port was asked to start exactly the objects of the twin's kind.
    void ExpectStartedTheKindOn(const LearningPort& port) {
        const std::vector<wire::StartLearningRequest> starts = Starts(port);
        // The checks below index the first request, so a wrong count must end this helper here. It
        // ends only the helper; the calling test carries on.
        ASSERT_EQ(starts.size(), 1u);
        if (GetParam().devices) {
            ASSERT_EQ(starts[0].ifList.size(), 1u);
            // Interfaces are matched by the handle the IL gave them, while stream blocks are
            // matched by their own object handle.
            EXPECT_EQ(starts[0].ifList[0].ifHandle, Interfaces(*port.port).ilHandles.front());
            EXPECT_TRUE(starts[0].streamBlockIndexList.empty());
        } else {
            EXPECT_TRUE(starts[0].ifList.empty());
            EXPECT_THAT(starts[0].streamBlockIndexList, ElementsAre(port.block->GetObjectHandle()));
        }
    }
    // Makes the peer report failure for the object the twin starts. It needs an applied port and
    // has to run before Execute, since the outcome is read while the start is under way.
    void FailTheKindOn(LearningPort& port) {
        if (GetParam().devices)
            port.outcomes->SetInterfaceState(Interfaces(*port.port).ilHandles.front(), LearningState::Failure);
        else
            port.outcomes->SetStreamState(port.block->GetObjectHandle(), LearningState::Failure);
    }
    // Returns the texts of one logger in the order recorded. The name must match in full, so the
    // developer and user lines are checked apart.
    std::vector<std::string> Lines(const std::string& logger) {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == logger) lines.push_back(record.text);
        return lines;
    }

    std::vector<std::unique_ptr<LearningPort>> m_ports;
    std::vector<framework::CScriptable*> m_commands;
};

TEST_P(StartOnAllCommandTest, AFreshCommandStartsTheKindOnEveryActivePort) {
    LearningPort& first = AddLearningPort();
    LearningPort& second = AddLearningPort();
    // No ports are passed, so the command starts from the project's handle, and Execute replaces
    // it in PortList with the handles of both ports.
    CArpNdStartOnAllCommand& command = NewCommand();
    command.Execute(false);

    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    EXPECT_EQ(command.GetStatus(), "") << "success sets no status of its own";
    EXPECT_THAT(command.GetPortList().GetVector(), ElementsAre(first.Handle(), second.Handle()))
        << "the project's handle stands for its active ports";
    for (const LearningPort* port : {&first, &second}) {
        ExpectStartedTheKindOn(*port);
        EXPECT_EQ(port->Report().GetArpNdStatus(), ReportStatus::SUCCESSFUL);
        EXPECT_EQ(port->Report().GetAttemptedArpNdCount(), 1u);
    }
    EXPECT_TRUE(Lines(Dev()).empty());
    EXPECT_TRUE(Lines(User()).empty());
}

// The valid port stands first in the list and still gets no start, so the whole list is checked
// before anything is sent. The message joins text and handle without a space: 0x7FFFFFF0 gives
// "Not a valid Port2147483632".
TEST_P(StartOnAllCommandTest, AnEntryThatIsNotAPortStartsNothingAndEndsInFailure) {
    LearningPort& port = AddLearningPort();
    struct Case {
        const char* name;
        std::uint32_t handle;
    };
    const Case cases[] = {
        {"a stream block", port.block->GetObjectHandle()},
        {"no object", 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one log, and each expects exactly one line per logger, so the first
        // case's lines must go.
        Log().Clear();
        CArpNdStartOnAllCommand& command = NewCommand({port.Handle(), c.handle});
        EXPECT_NO_THROW(command.Execute(false));
        const std::string text = "Not a valid Port" + std::to_string(c.handle);
        EXPECT_EQ(command.GetStatus(), text);
        EXPECT_EQ(command.Get("ArpNdState"), "FAILURE") << "a script sees the bad entry";
        EXPECT_THAT(Lines(Dev()), ElementsAre(text));
        EXPECT_THAT(Lines(User()), ElementsAre(text));
    }
    EXPECT_TRUE(Starts(port).empty());
}

// Ports without an object of the kind start nothing, not ARP/ND on every active port.
TEST_P(StartOnAllCommandTest, PortsWithoutTheKindStartNothing) {
    LearningPort& other = AddLearningPort();
    // The chosen port holds only the other twin's kind: for the devices twin it has a stream block
    // and no device. The first port holds both kinds, so a start that spread beyond PortList would
    // show up there.
    LearningPort& without = AddLearningPort({.device = !GetParam().devices, .block = GetParam().devices});
    CArpNdStartOnAllCommand& command = NewCommand({without.Handle()});
    command.Execute(false);

    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    EXPECT_EQ(command.GetStatus(), GetParam().nothingToStart);
    EXPECT_THAT(Lines(User()), ElementsAre(GetParam().nothingToStart));
    EXPECT_TRUE(Starts(without).empty());
    EXPECT_TRUE(Starts(other).empty());
}

TEST_P(StartOnAllCommandTest, WithoutWaitingTheStateIsWaitingAndTheJobsFinishLater) {
    LearningPort& port = AddLearningPort();
    CArpNdStartOnAllCommand& command = NewCommand();
    command.SetWaitForArpToFinish(false);
    command.Execute(false);

    EXPECT_EQ(command.Get("ArpNdState"), "WAITING");
    EXPECT_EQ(port.Report().GetArpNdStatus(), ReportStatus::INPROGRESS);
    // Yielding lets the task manager run the pending jobs on this thread's time. The report moves
    // on to SUCCESSFUL, but the command's own state was set when Execute returned and stays
    // WAITING.
    for (int poll = 0; poll < 3; ++poll) framework::CTaskManager::Instance().CtmYield(100);
    EXPECT_EQ(port.Report().GetArpNdStatus(), ReportStatus::SUCCESSFUL) << "the start's wait went on without it";
    EXPECT_EQ(command.Get("ArpNdState"), "WAITING");
}

TEST_P(StartOnAllCommandTest, TheStartsFailureComesBackAsItsStateOrItsException) {
    struct Case {
        bool ignoreFailures;
        std::string state;
    };
    // With failures ignored, Execute returns and the state reads FAILURE. Otherwise the exception
    // leaves Execute before a state is copied, so it still reads IDLE. The port's report says
    // FAILURE both times.
    const Case cases[] = {{true, "FAILURE"}, {false, "IDLE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignoreFailures);
        LearningPort& port = AddLearningPort();
        FailTheKindOn(port);
        Config().SetIgnoreFailures(c.ignoreFailures);
        CArpNdStartOnAllCommand& command = NewCommand({port.Handle()});
        if (c.ignoreFailures) {
            EXPECT_NO_THROW(command.Execute(false));
        } else {
            EXPECT_THROW(command.Execute(false), framework::CCommandErrorException);
        }
        EXPECT_EQ(command.Get("ArpNdState"), c.state) << "a state is copied only from a start that ended";
        EXPECT_EQ(port.Report().GetArpNdStatus(), ReportStatus::FAILURE);
        // The failed port is removed and the removal applied, so the next case works with a fresh
        // port of its own.
        port.port->MarkDelete(true, true);
        Apply();
    }
}

TEST_P(StartOnAllCommandTest, ResetBringsTheStateBackToIdle) {
    AddLearningPort();
    CArpNdStartOnAllCommand& command = NewCommand();
    command.Execute(false);
    // The state must first have left IDLE, or the check after Reset would prove nothing.
    ASSERT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    EXPECT_TRUE(command.Reset());
    EXPECT_EQ(command.Get("ArpNdState"), "IDLE");
}

INSTANTIATE_TEST_SUITE_P(Twins, StartOnAllCommandTest, ::testing::ValuesIn(kTwins),
                         [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel::arp::test
