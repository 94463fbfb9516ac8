// The ping helper's road through the IL, driven by a peer that answers like the chassis: how each way
// of ending leaves its state, what it sent, and when it may be deleted.
#include "arp/ping/PingFixture.h"

#include "CPingHelper.h"
#include "CPingHelperManager.h"
#include "LearningNiUtils.h"
#include "model/ReportProperties.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <sstream>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// These names serve both to inject faults and to compare what the peer received. An undisturbed
// ping sends them in the order config, map, ExecBg, delete; a stop puts the Quit before the
// delete.
const std::string kConfig = "PortInterface_1.ConfigInterfaces";
const std::string kMap = "PortInterface_1.MapIfBlockIndexToIfName";
const std::string kDelete = "PortInterface_1.DeleteInterfaces";
const std::string kExecBg = "command_2.ExecBg";
const std::string kQuit = "command_2.Quit";

class PingHelperTest : public PingFixture {
protected:
    // The helper belongs to the test, which must see CanDelete before letting it go once it has
    // started. A zero destination makes it ping the device's gateway.
    std::unique_ptr<CPingHelper> NewHelper(const core::CEmulatedDevice& device, std::uint32_t frameCount = 3,
                                           std::uint32_t interval = 1,
                                           const common::CIpAddress& ipv4Dst = CLearningNiUtils::m_zeroIp) {
        // The constructor takes the interval before the frame count, the reverse of this
        // function's parameters. Both are plain integers, so a swap would compile unnoticed.
        return std::make_unique<CPingHelper>(device.GetObjectHandle(), interval, frameCount, ipv4Dst,
                                             CLearningNiUtils::m_zeroIp6, false);
    }
    // Starts the helper and runs the clock until it has ended and may be deleted. A faulted or refused
    // request never reaches the peer.
    static void RunToEnd(CPingHelper& helper) {
        Start(helper);
        RunUntilDone(helper);
    }
    static void Start(CPingHelper& helper) {
        std::ostringstream messages;
        // A failed assertion leaves this function but not the calling test, which carries on with
        // a helper that was not started.
        ASSERT_TRUE(helper.StartPing(messages)) << messages.str();
    }
    static void RunUntilDone(const CPingHelper& helper) {
        // Gives up after 100 polls of 100 ms, about ten seconds. Both conditions are needed,
        // because a helper can have ended while a reply to it is still outstanding.
        for (int poll = 0; poll < 100 && !(helper.IsEnded() && helper.CanDelete()); ++poll) RunFor(100);
        EXPECT_TRUE(helper.IsEnded());
        EXPECT_TRUE(helper.CanDelete());
    }
};

TEST_F(PingHelperTest, APingThatGetsEveryReplyRunsTheWholeRoadAndCollectsTheOutput) {
    core::CPort& port = AddPort();
    Script(port).output = kAllReplies;
    auto helper = NewHelper(AddIpv4Device(port));
    Start(*helper);
    // Start does no more than send the first request. A reply is now due to the helper, so it may
    // not be deleted yet.
    EXPECT_EQ(helper->GetState(), PING_INTERFACES_REQUESTED);
    EXPECT_FALSE(helper->CanDelete());
    EXPECT_EQ(Report(port).GetPingStatus(), ReportStatus::INPROGRESS);
    RunUntilDone(*helper);
    EXPECT_EQ(helper->GetState(), PING_ENDED);
    EXPECT_THAT(Requests(port), ElementsAre(kConfig, kMap, kExecBg, kDelete));
    EXPECT_THAT(CommandLines(port), ElementsAre("ping -c 3 -i 1 -I eth0 10.0.1.1"));
    std::string all;
    for (const std::string& line : kAllReplies) all += line;
    EXPECT_EQ(helper->GetOutput(), all);
    // The report keeps the last line received, while the helper keeps the whole output.
    EXPECT_EQ(Report(port).GetPingResult(), kAllReplies.back());
    // The helper must have withdrawn its registrations for notifications, or later ones would
    // still be delivered to it.
    EXPECT_EQ(core::CRpcManager::Instance().GetRegistrationCount(), 0u);
}

// An empty script or inject function means that step is left out. The requests are those the peer
// saw, so a faulted or refused one is missing from the list.
struct EndCase {
    const char* name;
    std::function<void(ChassisPing&)> script;
    std::function<void()> inject;
    std::uint8_t state;
    std::vector<std::string> requests;
};

TEST_F(PingHelperTest, EveryWayOfEndingLeavesItsStateAndDeletesTheInterfaces) {
    const auto exitCode = [](std::int32_t code) { return [code](ChassisPing& ping) { ping.exitCode = code; }; };
    const std::vector<std::string> whole = {kConfig, kMap, kExecBg, kDelete};
    // Losing the interface names gives PING_COULD_NOT_START, while failures of ConfigInterfaces
    // and ExecBg give PING_ENDED_WITH_ERROR. Exit codes 1 and 2 are errors; 0 and -1 are not.
    // DeleteInterfaces is tried every time, even after a failed ConfigInterfaces, and a refused
    // one changes neither the state nor the permission to delete.
    const std::vector<EndCase> cases = {
        {"exit code 0", exitCode(0), {}, PING_ENDED, whole},
        {"exit code 1: no reply", exitCode(1), {}, PING_ENDED_WITH_ERROR, whole},
        {"exit code 2: an error", exitCode(2), {}, PING_ENDED_WITH_ERROR, whole},
        {"a negative exit code", exitCode(-1), {}, PING_ENDED, whole},
        {"no interface names", [](ChassisPing& ping) { ping.interfaceNames.clear(); }, {}, PING_COULD_NOT_START,
         {kConfig, kMap, kDelete}},
        {"a fault for the names", {}, [] { Injector().FaultRequest(kMap, 7, "no names"); }, PING_COULD_NOT_START,
         {kConfig, kDelete}},
        {"a fault for ConfigInterfaces: the ping never ran", {},
         [] { Injector().FaultRequest(kConfig, 5, "no room"); }, PING_ENDED_WITH_ERROR, {kDelete}},
        {"ExecBg not sent: the ping never ran", {}, [] { Injector().RefuseSend(kExecBg); }, PING_ENDED_WITH_ERROR,
         {kConfig, kMap, kDelete}},
        {"a fault for ExecBg: the ping never ran", {}, [] { Injector().FaultRequest(kExecBg, 9, "no program"); },
         PING_ENDED_WITH_ERROR, {kConfig, kMap, kDelete}},
        {"a DeleteInterfaces that cannot be sent", {}, [] { Injector().RefuseSend(kDelete); }, PING_ENDED,
         {kConfig, kMap, kExecBg}},
    };
    for (const EndCase& endCase : cases) {
        SCOPED_TRACE(endCase.name);
        core::CPort& port = AddPort();
        Script(port).output = kAllReplies;
        // Applied on top of the full output, so a case changes just the detail it is about.
        if (endCase.script) endCase.script(Script(port));
        if (endCase.inject) endCase.inject();
        auto helper = NewHelper(AddIpv4Device(port));
        RunToEnd(*helper);
        EXPECT_EQ(helper->GetState(), endCase.state);
        EXPECT_EQ(Requests(port), endCase.requests);
        EXPECT_EQ(core::CRpcManager::Instance().GetRegistrationCount(), 0u);
        // The faults are injected without a count, so they are taken back before the next case.
        Injector().Clear();
    }
}

TEST_F(PingHelperTest, AnIlHandleListThatIsEmptyEndsTheHelperWithAnEmptyDeletion) {
    core::CPort& port = AddPort();
    // Replaces the handler that AddPort installed. The sequence number is kept by hand because the
    // fixture's Rewrite is private to it.
    Peer(port).Answer(kConfig, [](const wynrpc::Message&, wynrpc::Message& answer) {
        const std::uint32_t seqNo = answer.get_header().get_seq_no();
        wire::WriteIlHandleListResponse(answer, kConfig, {});
        answer.get_header().set_seq_no(seqNo);
    });
    auto helper = NewHelper(AddIpv4Device(port));
    RunToEnd(*helper);
    EXPECT_EQ(helper->GetState(), PING_COULD_NOT_START);
    EXPECT_THAT(Requests(port), ElementsAre(kConfig, kDelete));
    // The deletion is sent even though there is nothing to delete, and its list of handles is
    // empty.
    EXPECT_THAT(wire::ReadPortInterfaceDeleteInterfacesRequest(Peer(port).GetRequests().back()), IsEmpty());
}

TEST_F(PingHelperTest, NotificationsOfAnotherProgramOrProcessOnThePortAreNotTaken) {
    core::CPort& port = AddPort();
    Script(port).output = kAllReplies;
    Script(port).foreignFirst = true;
    auto helper = NewHelper(AddIpv4Device(port));
    RunToEnd(*helper);
    // One of the foreign exits carries code 1 and arrives before any of the real output. Had it
    // been taken, the state would be an error and the statistics line would be missing.
    EXPECT_EQ(helper->GetState(), PING_ENDED);
    EXPECT_THAT(helper->GetOutput(), Not(HasSubstr("another")));
    EXPECT_THAT(helper->GetOutput(), HasSubstr("3 packets transmitted"));
}

TEST_F(PingHelperTest, AHelperWhoseProgramEndsBeforeItsStartIsAnsweredCannotBeDeletedUntilTheAnswer) {
    core::CPort& port = AddPort();
    Script(port).output = {"1 packets transmitted, 1 received, 0% packet loss\n"};
    // With the answer held back, the output at 10 ms and the exit at 20 ms overtake it.
    Injector().HoldReply(kExecBg);
    auto helper = NewHelper(AddIpv4Device(port));
    Start(*helper);
    RunFor(500);
    EXPECT_EQ(helper->GetState(), PING_ENDED);
    EXPECT_THAT(Requests(port), ElementsAre(kConfig, kMap, kExecBg, kDelete));
    // The helper has ended and its interfaces are deleted, but the answer to ExecBg is still to
    // come and would reach a destroyed object.
    EXPECT_FALSE(helper->CanDelete());
    core::CRpcManager::Instance().ReleaseHeldReplies();
    RunFor(100);
    EXPECT_TRUE(helper->CanDelete());
    // The late answer carries a process id, yet it must not put an ended helper back into the
    // running state.
    EXPECT_EQ(helper->GetState(), PING_ENDED);
}

TEST_F(PingHelperTest, AStopQuitsTheRunningProgramAndTheQuitsExitCodeEndsTheHelper) {
    // The exit code is that of the Quit's answer, since the program sends no exit of its own.
    for (const auto& [exitCode, state] : {std::pair{0, PING_ENDED}, {1, PING_ENDED_WITH_ERROR}}) {
        SCOPED_TRACE(exitCode);
        core::CPort& port = AddPort();
        Script(port).exits = false;
        Script(port).quitExitCode = exitCode;
        auto helper = NewHelper(AddIpv4Device(port));
        Start(*helper);
        RunFor(300);
        helper->StopPing();
        RunFor(300);
        EXPECT_EQ(helper->GetState(), state);
        EXPECT_TRUE(helper->CanDelete());
        EXPECT_THAT(Requests(port), ElementsAre(kConfig, kMap, kExecBg, kQuit, kDelete));
        // The Quit is the fourth request. The two rounds start processes 100 and 101, and the exit
        // codes 0 and 1 happen to number the rounds, which is why the code can be added to 100.
        EXPECT_EQ(wire::ReadQuitRequest(Peer(port).GetRequests()[3]), 100 + static_cast<int>(exitCode));
    }
}

TEST_F(PingHelperTest, AStopBeforeTheProcessIsKnownSendsNothing) {
    core::CPort& port = AddPort();
    Script(port).exits = false;
    auto helper = NewHelper(AddIpv4Device(port));
    Start(*helper);
    // No process id has arrived, so there is nothing to quit. The stop is not remembered either:
    // the ping goes on to PING_RUNNING, and a second stop is needed to end it.
    helper->StopPing();
    RunFor(200);
    EXPECT_EQ(helper->GetState(), PING_RUNNING);
    EXPECT_THAT(Requests(port), ElementsAre(kConfig, kMap, kExecBg));
    Script(port).quitExitCode = 0;
    helper->StopPing();
    RunFor(200);
    EXPECT_TRUE(helper->IsEnded());
}

TEST_F(PingHelperTest, AQuitThatCannotBeSentEndsTheHelperWithoutWithdrawingItsRegistrationsTwice) {
    core::CPort& port = AddPort();
    Script(port).exits = false;
    auto helper = NewHelper(AddIpv4Device(port));
    Start(*helper);
    RunFor(300);
    // Set after the program is running, so that the refusal strikes the stop and nothing before
    // it.
    Injector().RefuseSend(kQuit);
    helper->StopPing();
    RunFor(300);
    EXPECT_EQ(helper->GetState(), PING_ENDED);
    EXPECT_TRUE(helper->CanDelete());
    EXPECT_THAT(Requests(port), ElementsAre(kConfig, kMap, kExecBg, kDelete));
    // A second withdrawal of the same registration would leave this message. It can be seen here
    // because the fixture sets the logger to debug level.
    EXPECT_THAT(Lines(kHelperLog, framework::LOG_DEBUG), Not(::testing::Contains(HasSubstr("Could not Unregister"))));
}

TEST_F(PingHelperTest, StartFailuresSayWhyAndSendNothing) {
    core::CPort& offline = AddPort({.online = false});
    core::CPort& port = AddPort();
    core::CEmulatedDevice& bare = Builder().AddDevice(port);
    bare.SetName("bare");
    core::CEmulatedDevice& portless = Builder().AddDevice(port);
    portless.SetName("portless");
    // Takes away the link to the port, so the helper has no port through which to configure
    // interfaces.
    portless.RemoveObject(port, {0, core::CEmulatedDevice::RELATION_DEVICE_PORT});
    struct StartCase {
        const core::CEmulatedDevice& device;
        std::string message;
    };
    const std::vector<StartCase> cases = {
        {AddIpv4Device(offline), "Port " + offline.GetMessengerName() + "is not Online"},
        {bare, "Error occured while configuring interfaces for Ping on device bare"},
        {portless, "Error occured while configuring interfaces for Ping on device portless"},
    };
    for (const StartCase& startCase : cases) {
        SCOPED_TRACE(startCase.message);
        // A helper whose start failed has sent nothing and expects no reply, so it can be
        // destroyed at the end of each round.
        auto helper = NewHelper(startCase.device);
        std::ostringstream messages;
        EXPECT_FALSE(helper->StartPing(messages));
        EXPECT_EQ(messages.str(), startCase.message);
    }
    EXPECT_THAT(Requests(offline), IsEmpty());
    EXPECT_THAT(Requests(port), IsEmpty());
    // Neither bare nor portless has a stack, but just bare is reported to the user. The message is
    // compared as it is written, spelling and trailing line break included.
    EXPECT_THAT(Lines(kHelperUserLog, framework::LOG_ERROR),
                ElementsAre("bare does not have valid inteface to use for Ping \n"));
}

}  // namespace
}  // namespace zel::arp::test
