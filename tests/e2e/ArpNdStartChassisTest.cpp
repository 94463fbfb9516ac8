// The ARP/ND start command run as a user's script runs it, against the simulated chassis: made by class
// name under the project, its properties set by name, executed (the configuration is applied by the
// run itself); then its state, the ports' reports, the interfaces and stream blocks, the user log and
// what each port's chassis side sent and heard are read.
#include "e2e/ChassisFixture.h"

#include <core/CRpcManager.h>
#include <framework/CCommand.h>
#include <framework/CCommandErrorException.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>

#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// UserLines keeps only records whose logger equals this name exactly, and UserInfo and UserError
// put it into the expected lines, so both sides of the log checks hang on this one string.
const std::string kUser = "user.arpnd.ArpNdStartCommand";
const std::string kStart = "learning_1.StartLearning";
// Serves twice in the ForceArp test: bare as the command's status and, wrapped by UserInfo, as the
// last user log line.
const std::string kNothingRequired = "None of the input items require ARP/ND at this time";
// Expected both as the exception's text when failures are not ignored and, through UserError, as a
// log line whether or not they are.
const std::string kSomeFailed = "Some Arps failed to resolve.";

// The user log of the command as a text sink writes it.
std::string UserInfo(const std::string& text) { return "INFO " + kUser + ": " + text; }
// The text is taken as it is, trailing newline included: the link-down text ends in one, and the
// line still has to equal what FormatLine gives.
std::string UserError(const std::string& text) { return "ERROR " + kUser + ": " + text; }
// These lines are built during static initialization by a function that reads kUser. Strings in
// one source file are initialized in the order of their definitions, so they must stay below
// kUser.
const std::string kCheckingLinks = UserInfo("Checking link on ports...");
const std::string kStarting = UserInfo("Starting ARP/ND...");
const std::string kAllResolved = UserInfo("All attempted Arps resolved successfully");

// The values come from the IPv4 interface class, but ExpectGateway compares IPv6 hosts with them
// too, so the checks rely on both classes using the same state numbers.
constexpr std::uint8_t RESOLVED = core::CIpv4If::GATEWAY_MAC_RESOLVED;
constexpr std::uint8_t RESOLVE_NEEDED = core::CIpv4If::GATEWAY_MAC_RESOLVE_NEEDED;
constexpr std::uint8_t RESOLVE_FAILED = core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED;
constexpr std::uint8_t RESOLVE_IN_PROGRESS = core::CIpv4If::GATEWAY_MAC_RESOLVE_IN_PROGRESS;

// What a port's chassis side sent and heard while resolving.
struct Traffic {
    // The order of the four fields is part of the contract: Of, the subtraction, Answered and the
    // literal in the never-answers test all fill them by position, as requests, replies,
    // solicitations, advertisements.
    std::uint32_t arpRequests = 0;
    std::uint32_t arpReplies = 0;
    std::uint32_t solicitations = 0;
    std::uint32_t advertisements = 0;

    // Copies the counters out, so a snapshot taken before a run stays fixed while the engine goes
    // on counting.
    static Traffic Of(const chassis::CLearningEngine& engine) {
        const chassis::LearningCounters& counters = engine.Counters();
        return {counters.txArpRequests, counters.rxArpReplies, counters.txNeighborSolicitations,
                counters.rxNeighborAdvertisements};
    }
    // Gives what one run added on a port that has run before. The argument must be the earlier
    // snapshot: the fields are unsigned, so a later one would wrap round to huge numbers.
    Traffic operator-(const Traffic& before) const {
        return {arpRequests - before.arpRequests, arpReplies - before.arpReplies,
                solicitations - before.solicitations, advertisements - before.advertisements};
    }
    // Compares all four counts, so expecting Answered(1, 0) also demands that no solicitation or
    // advertisement was counted.
    friend bool operator==(const Traffic&, const Traffic&) = default;
    // Googletest prints values through this operator, so a failed comparison names the counts
    // instead of dumping bytes.
    friend std::ostream& operator<<(std::ostream& out, const Traffic& traffic) {
        return out << "ARP requests " << traffic.arpRequests << ", replies " << traffic.arpReplies
                   << "; solicitations " << traffic.solicitations << ", advertisements " << traffic.advertisements;
    }
};

// Answered resolutions, as many IPv4 as IPv6 ones: every request answered.
Traffic Answered(std::uint32_t ipv4, std::uint32_t ipv6) { return {ipv4, ipv4, ipv6, ipv6}; }

// The port's report, read by property name.
std::string ReportText(const core::CPort& port) {
    // The counts stay text as the properties return them, so the comparison also covers how a
    // script would see them.
    const arp::CArpNdReport& report = ChassisFixture::ArpNdReport(port);
    return report.Get("ArpNdStatus") + " attempted " + report.Get("AttemptedArpNdCount") + " successful " +
           report.Get("SuccessfulArpNdCount") + " failed " + report.Get("FailedArpNdCount");
}

// The expected side of the comparison, which must keep the wording of the overload above to the
// letter: ("FAILURE", 3, 1, 2) becomes "FAILURE attempted 3 successful 1 failed 2".
std::string ReportText(const char* status, unsigned attempted, unsigned successful, unsigned failed) {
    return std::string(status) + " attempted " + std::to_string(attempted) + " successful " +
           std::to_string(successful) + " failed " + std::to_string(failed);
}

// Checks address and state together: an unresolved gateway must hold a default-constructed MAC as
// well as the state in otherwise, which is ignored when resolved is true. Its default suits a host
// that no run has reached; after a failed or during a running job the caller passes the state it
// expects.
template <typename IpIf>
void ExpectGateway(const ChassisFixture::Host<IpIf>& host, bool resolved, std::uint8_t otherwise = RESOLVE_NEEDED) {
    SCOPED_TRACE(host.ip->GetAddress().ToString());
    EXPECT_EQ(host.ip->GetGatewayMac(), resolved ? host.gatewayMac : common::CMacAddress());
    EXPECT_EQ(host.ip->GetGatewayMacResolveState(), resolved ? RESOLVED : otherwise);
}

// The two flags are separate because a block can be unresolved for two reasons: no run reached it,
// which leaves the alarm off, or its destination did not answer, which raises it.
void ExpectStreamBlock(const l2l3::CStreamBlock& block, bool resolved, bool alarm = false) {
    SCOPED_TRACE(block.GetName());
    EXPECT_EQ(block.GetIsArpResolved(), resolved);
    EXPECT_EQ(block.GetArpAlarm(), alarm);
}

// A run whose jobs never hear their outcome would wait for ever: past this much virtual time the test
// fails and the ports go offline, which ends their jobs.
constexpr std::uint64_t RUN_LIMIT_MS = 600000;

// Owns the clean-up of each command made through NewCommand and bounds the time a test may spend
// inside Execute, which by default waits for the jobs to finish.
class ArpNdStartChassis : public ChassisFixture {
protected:
    // The watchdog's callback captures this fixture, so a task scheduled here must not outlive it;
    // TearDown cancels it.
    void SetUp() override {
        ChassisFixture::SetUp();
        m_watchdog = framework::CTaskManager::Instance().Schedule(RUN_LIMIT_MS, [this] { EndHangingRun(); });
    }
    void TearDown() override {
        // Goes first, so that the callback cannot fire while the project it walks is being taken
        // down, or later on a destroyed fixture.
        framework::CTaskManager::Instance().Cancel(m_watchdog);
        // Commands are marked and then collected while the base fixture is still up, since they
        // were created under its project.
        for (framework::CCommand* command : m_commands) command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        // The RPC manager is a singleton, so a fault that a test armed but did not use up would
        // otherwise hit the next test.
        core::CRpcManager::Instance().GetFaultInjector().Clear();
        // The project's configuration outlives the test.
        Config().SetIgnoreFailures(true);
        ChassisFixture::TearDown();
    }

    // A command as the host makes it for a script: by class name, under the project, with its defaults.
    framework::CCommand& NewCommand() {
        // The cast yields null both when nothing was created and when the object is of another
        // class, so the single check below covers both.
        auto* command = dynamic_cast<framework::CCommand*>(
            framework::CScriptableCreator::Create("ArpNdStartCommand", &Builder().Project()));
        // Throws instead of recording a failed expectation, because the function returns a
        // reference and has nothing to return without a command.
        if (!command) throw std::logic_error("ArpNdStartCommand is not a command");
        // Recorded for TearDown, which keeps the returned reference usable until the end of the
        // test.
        m_commands.push_back(command);
        return *command;
    }
    // Sets the list explicitly; the overload without arguments leaves HandleList at its default,
    // which the tests use to mean the whole project.
    framework::CCommand& NewCommand(std::initializer_list<const framework::CScriptable*> handles) {
        framework::CCommand& command = NewCommand();
        command.Set("HandleList", HandleText(handles));
        return command;
    }

    // The run's exception of that type, with its text; a failure of the test when there is none.
    template <typename Error>
    std::string FailureOf(framework::CCommand& command) {
        // Only the named exception type is caught. Another type passes through and fails the test
        // on its own, so a check made with this helper pins the class as well as the text.
        try {
            command.Execute(false);
        } catch (const Error& error) {
            return error.what();
        }
        // Records a failure that does not stop the test, so the caller's comparison and the checks
        // after it still run.
        ADD_FAILURE() << "the run went through";
        return {};
    }

    // Returns the command's lines in the order they were logged since the last Log().Clear().
    // Callers match the whole list, so an extra, missing or swapped line fails; tests that loop
    // over cases clear the log first.
    std::vector<std::string> UserLines() {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == kUser) lines.push_back(record.FormatLine());
        return lines;
    }

private:
    // Runs as a task while Execute is still waiting. It records the failure without leaving the
    // function, because the loop below must still run to let the blocked test return.
    void EndHangingRun() {
        ADD_FAILURE() << "the run did not end within " << RUN_LIMIT_MS << " ms";
        framework::ScriptableVec ports;
        Builder().Project().GetObjects(ports, core::CPort::CLASS_ID);
        // Casting to a reference throws if an object is not a port, where a pointer cast would
        // give a null to call through.
        for (framework::CScriptable* port : ports) dynamic_cast<core::CPort&>(*port).SetOnline(false);
    }

    std::vector<framework::CCommand*> m_commands;
    // Zero until SetUp schedules the task.
    framework::CTaskManager::TaskId m_watchdog = 0;
};

// ---- what a handle list reaches

// A port with IPv4 and IPv6 hosts, untagged and VLAN-tagged, and stream blocks of both families whose
// destinations its device under test owns; a second port with one host.
struct Scene {
    // Pointers into the project that Build fills in; the scene does not own them.
    core::CPort* port = nullptr;
    core::CPort* other = nullptr;
    // In both host lists index 0 is the untagged host and index 1 the tagged one.
    std::vector<ChassisFixture::Host<core::CIpv4If>> ipv4;
    std::vector<ChassisFixture::Host<core::CIpv6If>> ipv6;
    // Index 0 is the IPv4 block, index 1 the IPv6 block.
    std::vector<l2l3::CStreamBlock*> blocks;
    ChassisFixture::Host<core::CIpv4If> otherHost;
};

// Default stands for a command whose HandleList is never set, not for an empty list.
enum class Named { Devices, Port, StreamBlocks, Default };

// The three flags say what the run must resolve, and the test derives its expected counts from
// them. The name becomes part of the test's name, so it must be unique and free of spaces, unlike
// the case names used only for traces.
struct ResolveCase {
    const char* name;
    Named named;
    bool interfaces;
    bool streamBlocks;
    bool otherPort;
};

// Naming devices leaves the stream blocks alone and naming stream blocks leaves the interfaces
// alone, while naming the port takes in both. Only the default list reaches the second port.
const ResolveCase kResolveCases[] = {
    {"Devices", Named::Devices, true, false, false},
    {"Port", Named::Port, true, true, false},
    {"StreamBlocks", Named::StreamBlocks, false, true, false},
    {"DefaultList", Named::Default, true, true, true},
};

class ArpNdStartResolves : public ArpNdStartChassis, public ::testing::WithParamInterface<ResolveCase> {
protected:
    Scene Build() {
        Scene scene;
        scene.port = &AddPort();
        // The first host of each family has no VLAN; the second carries 100 for IPv4 and 200 for
        // IPv6.
        scene.ipv4 = {AddIpv4Host(*scene.port, {"10.0.0.2", "10.0.0.1"}),
                      AddIpv4Host(*scene.port, {"10.0.1.2", "10.0.1.1", 100})};
        scene.ipv6 = {AddIpv6Host(*scene.port, {"2001:db8::2", "2001:db8::1"}),
                      AddIpv6Host(*scene.port, {"2001:db8:1::2", "2001:db8:1::1", 200})};
        // The neighbour has the same VLAN 300 as the stream block that targets it below; the IPv6
        // pair is untagged on both sides.
        ScriptNeighbour(*scene.port, "10.0.8.1", 300);
        ScriptNeighbour(*scene.port, "2001:db8:8::1");
        scene.blocks = {&AddStreamBlock(*scene.port, "10.0.8.2", {"10.0.8.1"}, 300),
                        &AddStreamBlock(*scene.port, "2001:db8:8::2", {"2001:db8:8::1"})};
        scene.other = &AddPort();
        scene.otherHost = AddIpv4Host(*scene.other, {"10.1.0.2", "10.1.0.1"});
        return scene;
    }

    // Default leaves the switch and takes the command without a list at the end.
    framework::CCommand& CommandFor(const Scene& scene, Named named) {
        switch (named) {
            case Named::Devices:
                return NewCommand({scene.ipv4[0].device, scene.ipv4[1].device, scene.ipv6[0].device,
                                   scene.ipv6[1].device});
            case Named::Port:
                return NewCommand({scene.port});
            case Named::StreamBlocks:
                return NewCommand({scene.blocks[0], scene.blocks[1]});
            case Named::Default:
                break;
        }
        return NewCommand();
    }
};

// Each case also checks what must stay untouched: hosts outside the list keep RESOLVE_NEEDED,
// blocks outside it stay unresolved without an alarm, and an unreached port keeps its IDLE report
// with zero counts.
TEST_P(ArpNdStartResolves, TheGatewaysAndDestinationsOfWhatTheListReaches) {
    const ResolveCase& c = GetParam();
    const Scene scene = Build();
    framework::CCommand& command = CommandFor(scene, c.named);
    command.Execute(false);

    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    EXPECT_EQ(command.GetStatus(), "");
    for (const auto& host : scene.ipv4) ExpectGateway(host, c.interfaces);
    for (const auto& host : scene.ipv6) ExpectGateway(host, c.interfaces);
    for (const l2l3::CStreamBlock* block : scene.blocks) ExpectStreamBlock(*block, c.streamBlocks);
    ExpectGateway(scene.otherHost, c.otherPort);

    // Four hosts and two stream blocks on the main port: Devices gives 4, StreamBlocks 2, and Port
    // and Default give 4 + 2 = 6.
    const unsigned items = (c.interfaces ? 4 : 0) + (c.streamBlocks ? 2 : 0);
    EXPECT_EQ(ReportText(*scene.port), ReportText("SUCCESSFUL", items, items, 0));
    EXPECT_EQ(ReportText(*scene.other), c.otherPort ? ReportText("SUCCESSFUL", 1, 1, 0) : ReportText("IDLE", 0, 0, 0));
    // One request per item, each answered by the device under test.
    const std::uint32_t perFamily = (c.interfaces ? 2 : 0) + (c.streamBlocks ? 1 : 0);
    EXPECT_EQ(Traffic::Of(Engine(*scene.port)), Answered(perFamily, perFamily));
    EXPECT_EQ(Traffic::Of(Engine(*scene.other)), Answered(c.otherPort ? 1 : 0, 0));
    // One start carries all of a port's items, so this stays at 1 whether the case has two items
    // or six.
    EXPECT_EQ(Served(*scene.port, kStart), 1u);
    EXPECT_EQ(Served(*scene.other, kStart), c.otherPort ? 1u : 0u);
    EXPECT_THAT(UserLines(), ElementsAre(kCheckingLinks, kStarting, kAllResolved));
    // The run writes the ports it worked out back into HandleList, so the default value can no
    // longer be read from the command afterwards.
    if (c.named == Named::Default) {
        EXPECT_EQ(command.Get("HandleList"), HandleText({scene.port, scene.other}))
            << "the project's handle stands for its active ports";
    }
}

INSTANTIATE_TEST_SUITE_P(HandleLists, ArpNdStartResolves, ::testing::ValuesIn(kResolveCases),
                         [](const ::testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

// ---- ForceArp

TEST_F(ArpNdStartChassis, ForceArpDecidesWhetherResolvedGatewaysAreAskedAgain) {
    core::CPort& port = AddPort();
    const auto ipv4 = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1", 100});
    const auto ipv6 = AddIpv6Host(port, {"2001:db8::2", "2001:db8::1"});
    // Leaves both gateways resolved, the state that both cases below start from.
    NewCommand({&port}).Execute(false);
    // Stops the test here if the first run did not start, as the cases would then say nothing
    // about repeated resolution.
    ASSERT_EQ(Served(port, kStart), 1u);

    struct Case {
        const char* force;
        // One number serves for the requests per family and for the extra starts. That works
        // because the port has one host of each family, and one start covers both.
        std::uint32_t asked;
        std::string state;
        std::string status;
        std::vector<std::string> userLines;
    };
    const std::string alreadyDone = UserInfo("ARP/ND is already done on this interface.");
    // The skipped run logs the already-done line once per host, hence twice, and never reaches the
    // link check.
    const Case cases[] = {
        {"false", 0, "IDLE", kNothingRequired, {alreadyDone, alreadyDone, UserInfo(kNothingRequired)}},
        {"true", 1, "SUCCESSFUL", "", {kCheckingLinks, kStarting, kAllResolved}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        Log().Clear();
        // The engine's counters carry on from the earlier runs. In the forced case they go from 1
        // to 2 of each kind, and the difference is Answered(1, 1).
        const Traffic before = Traffic::Of(Engine(port));
        const std::size_t starts = Served(port, kStart);
        framework::CCommand& command = NewCommand({&port});
        command.Set("ForceArp", c.force);
        command.Execute(false);

        EXPECT_EQ(command.Get("ArpNdState"), c.state);
        EXPECT_EQ(command.GetStatus(), c.status);
        EXPECT_EQ(Traffic::Of(Engine(port)) - before, Answered(c.asked, c.asked));
        EXPECT_EQ(Served(port, kStart), starts + c.asked);
        EXPECT_THAT(UserLines(), ElementsAreArray(c.userLines));
        // Holds in both cases: a skipped gateway keeps its address, and one that is asked again
        // ends up resolved again.
        ExpectGateway(ipv4, true);
        ExpectGateway(ipv6, true);
    }
}

// ---- a background wait

TEST_F(ArpNdStartChassis, WithoutWaitingTheRunEndsWaitingAndTheReportsComeOutAsTimePasses) {
    core::CPort& port = AddPort();
    const auto ipv4 = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const auto ipv6 = AddIpv6Host(port, {"2001:db8::2", "2001:db8::1", 100});
    ScriptNeighbour(port, "10.0.8.1");
    l2l3::CStreamBlock& block = AddStreamBlock(port, "10.0.8.2", {"10.0.8.1"});
    framework::CCommand& command = NewCommand();
    command.Set("WaitForArpToFinish", "false");
    // Returns once the jobs are started. Nothing is resolved at this point, so the checks before
    // Advance see the running state.
    command.Execute(false);

    EXPECT_EQ(command.Get("ArpNdState"), "WAITING");
    EXPECT_EQ(command.GetStatus(), "");
    // Three items: the two hosts' gateways and the stream block's destination.
    EXPECT_EQ(ReportText(port), ReportText("INPROGRESS", 3, 0, 0));
    ExpectGateway(ipv4, false, RESOLVE_IN_PROGRESS);
    ExpectGateway(ipv6, false, RESOLVE_IN_PROGRESS);
    EXPECT_THAT(UserLines(), ElementsAre(kCheckingLinks, kStarting));

    // The answers and the end of the background wait happen only as virtual time moves on, so this
    // step produces everything checked after it.
    Advance(2000);
    EXPECT_EQ(ReportText(port), ReportText("SUCCESSFUL", 3, 3, 0));
    ExpectGateway(ipv4, true);
    ExpectGateway(ipv6, true);
    ExpectStreamBlock(block, true);
    // The IPv4 host and the IPv4 stream block account for two ARP exchanges, the IPv6 host for one
    // solicitation.
    EXPECT_EQ(Traffic::Of(Engine(port)), Answered(2, 1));
    EXPECT_EQ(Served(port, "learning_1.StopLearning"), 1u) << "the background wait retired the job";
    EXPECT_THAT(UserLines(), ElementsAre(kCheckingLinks, kStarting, kAllResolved));
    EXPECT_EQ(command.Get("ArpNdState"), "WAITING") << "the background wait never writes to the command";
}

// ---- failures

// A gateway and a destination that never answer are asked once and retried as configured; the run ends
// in failure, and fails outright only when failures are not ignored.
TEST_F(ArpNdStartChassis, AGatewayThatNeverAnswersEndsTheRunInFailure) {
    core::CPort& port = AddPort();
    const auto answering = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const auto silent = AddIpv4Host(port, {"10.0.1.2", "10.0.1.1", 100, false});
    ScriptNeighbour(port, "10.0.9.1", 0, false);
    const l2l3::CStreamBlock& silentBlock = AddStreamBlock(port, "10.0.9.2", {"10.0.9.1"});
    struct Case {
        // Decides only whether Execute throws and which state the command ends in. ArpNdState, the
        // report, the interfaces and the log lines are the same in both cases.
        bool ignoreFailures;
        std::uint8_t commandState;
    };
    const Case cases[] = {
        {true, framework::CCommand::COMMAND_STATE_COMPLETED},
        {false, framework::CCommand::COMMAND_STATE_FAILED},
    };
    // Both passes use the same port. ForceArp is left at its default, and the second pass still
    // expects three attempts and one reply, so the gateway resolved in the first pass is asked
    // again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignoreFailures);
        Log().Clear();
        // The last pass leaves this at false, which TearDown undoes.
        Config().SetIgnoreFailures(c.ignoreFailures);
        const Traffic before = Traffic::Of(Engine(port));
        framework::CCommand& command = NewCommand({&port});
        if (c.ignoreFailures)
            EXPECT_NO_THROW(command.Execute(false));
        else
            EXPECT_EQ(FailureOf<framework::CCommandErrorException>(command), kSomeFailed);

        EXPECT_EQ(command.GetState(), c.commandState);
        EXPECT_EQ(command.Get("ArpNdState"), "FAILURE");
        EXPECT_EQ(ReportText(port), ReportText("FAILURE", 3, 1, 2));
        ExpectGateway(answering, true);
        ExpectGateway(silent, false, RESOLVE_FAILED);
        ExpectStreamBlock(silentBlock, false, true);
        // Each silent address gets the first request plus the retries. With a retry count of 2,
        // say, that is 3 sends each, so 1 + 2 * 3 = 7 requests against the single reply of the
        // answering gateway.
        const std::uint32_t silentSends = 1 + Config().GetRetryCount();
        EXPECT_EQ(Traffic::Of(Engine(port)) - before, (Traffic{1 + 2 * silentSends, 1, 0, 0}));
        EXPECT_THAT(UserLines(), ElementsAre(kCheckingLinks, kStarting, UserError(kSomeFailed)));
    }
}

// The link check covers every port of the run before anything starts; once the link is up the same
// command runs from scratch.
TEST_F(ArpNdStartChassis, APortWithItsLinkDownStartsNothingOnAnyPort) {
    core::CPort& up = AddPort();
    testsupport::ProjectBuilder::PortOptions downOptions;
    downOptions.linkUp = false;
    core::CPort& down = AddPort(downOptions);
    const auto upHost = AddIpv4Host(up, {"10.0.0.2", "10.0.0.1"});
    const auto downHost = AddIpv6Host(down, {"2001:db8::2", "2001:db8::1"});
    // The same object is executed twice, so the second run also shows that the first failure
    // leaves nothing behind that blocks it.
    framework::CCommand& command = NewCommand();
    // The newline belongs to the text: the exception, the status and the log line are all compared
    // with it included.
    const std::string linkText = "Link is down on port " + down.GetDisplayName() + "\n";

    EXPECT_EQ(FailureOf<framework::CCommandErrorException>(command), linkText);
    EXPECT_EQ(command.GetStatus(), linkText);
    EXPECT_EQ(command.Get("ArpNdState"), "IDLE");
    // The port with its link up is checked as well, since it must not have been started either.
    for (const core::CPort* port : {&up, &down}) {
        SCOPED_TRACE(port->GetDisplayName());
        EXPECT_EQ(Served(*port, kStart), 0u);
        EXPECT_EQ(Traffic::Of(Engine(*port)), Traffic{});
        EXPECT_EQ(ReportText(*port), ReportText("IDLE", 0, 0, 0));
    }
    // The starting line is absent because the run stops at the link check.
    EXPECT_THAT(UserLines(), ElementsAre(kCheckingLinks, UserError(linkText)));

    down.SetLinkUp(true);
    command.Execute(false);
    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    EXPECT_EQ(ReportText(up), ReportText("SUCCESSFUL", 1, 1, 0));
    EXPECT_EQ(ReportText(down), ReportText("SUCCESSFUL", 1, 1, 0));
    // No snapshot is subtracted here, because the failed run was shown above to have sent nothing.
    EXPECT_EQ(Traffic::Of(Engine(up)), Answered(1, 0));
    EXPECT_EQ(Traffic::Of(Engine(down)), Answered(0, 1));
    ExpectGateway(upHost, true);
    ExpectGateway(downHost, true);
}

TEST_F(ArpNdStartChassis, RxLearningIsRefusedBeforeAnythingIsSent) {
    core::CPort& port = AddPort();
    AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const std::string text = "RX Learning is currently not supported";
    for (const char* option : {"RX_ONLY", "TX_RX"}) {
        SCOPED_TRACE(option);
        Log().Clear();
        framework::CCommand& command = NewCommand();
        // Read before the run, as a run that gets as far as grouping replaces the default with the
        // ports it found.
        const std::string defaultList = command.Get("HandleList");
        command.Set("ArpNdOption", option);

        EXPECT_EQ(FailureOf<framework::CZelRunTimeError>(command), text);
        EXPECT_EQ(command.GetStatus(), text);
        EXPECT_EQ(command.Get("ArpNdState"), "IDLE");
        EXPECT_EQ(command.Get("HandleList"), defaultList) << "nothing was grouped";
        // Not even the link check line appears, so the option is refused ahead of that step.
        EXPECT_THAT(UserLines(), ElementsAre(UserError(text)));
    }
    // Placed after the loop, so one check covers both options.
    EXPECT_EQ(Served(port, kStart), 0u);
    EXPECT_EQ(Traffic::Of(Engine(port)), Traffic{});
}

// A bad handle fails the whole run, the good handles beside it included.
TEST_F(ArpNdStartChassis, AnInvalidHandleFailsTheRunWithTheGroupingsText) {
    core::CPort& port = AddPort();
    AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    struct Case {
        const char* name;
        std::string handle;
        std::string text;
    };
    // One handle matches no object at all; the other belongs to an existing object, the ARP/ND
    // configuration, whose class cannot be resolved. The second text quotes that object's name.
    const Case cases[] = {
        {"names nothing", "2147483632", "Invalid handle in input list"},
        {"of a wrong class", std::to_string(Config().GetObjectHandle()),
         "Invalid handle ( " + Config().GetName() + " ) detected in handle argument list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().Clear();
        framework::CCommand& command = NewCommand();
        // The good port comes first in the space-separated list, so the run fails even though it
        // meets a valid handle before the bad one.
        command.Set("HandleList", HandleText({&port}) + " " + c.handle);

        EXPECT_EQ(FailureOf<framework::CZelRunTimeError>(command), c.text);
        EXPECT_EQ(command.GetStatus(), c.text);
        EXPECT_EQ(command.Get("ArpNdState"), "IDLE");
        EXPECT_THAT(UserLines(), ElementsAre(UserError(c.text)));
    }
    EXPECT_EQ(Served(port, kStart), 0u);
    EXPECT_EQ(Traffic::Of(Engine(port)), Traffic{});
}

// The IL refuses one port's start: that port's job fails without a frame sent, the other port
// resolves, and the refused port resolves at the next run.
TEST_F(ArpNdStartChassis, AStartTheIlRefusesFailsThatPortsJob) {
    core::CPort& refused = AddPort();
    // Must be added after the refused port, because the fault below hits whichever start is sent
    // first.
    core::CPort& accepted = AddPort();
    const auto refusedHost = AddIpv4Host(refused, {"10.0.0.2", "10.0.0.1"});
    const auto acceptedHost = AddIpv4Host(accepted, {"10.0.1.2", "10.0.1.1"});
    // The starts go out in port order: the first is the refused port's.
    core::CRpcManager::Instance().GetFaultInjector().FaultRequest(kStart, 3, "no resources", 1);
    framework::CCommand& command = NewCommand();
    EXPECT_NO_THROW(command.Execute(false)) << "failures are ignored by default";

    EXPECT_EQ(command.Get("ArpNdState"), "FAILURE");
    // Only the status is compared for the refused port, not its counts.
    EXPECT_EQ(ArpNdReport(refused).Get("ArpNdStatus"), "FAILURE");
    EXPECT_EQ(ReportText(accepted), ReportText("SUCCESSFUL", 1, 1, 0));
    ExpectGateway(refusedHost, false, RESOLVE_FAILED);
    ExpectGateway(acceptedHost, true);
    // A start answered by the injected fault is not counted as served, so zero here goes with the
    // one refused request.
    EXPECT_EQ(Served(refused, kStart), 0u);
    EXPECT_EQ(Traffic::Of(Engine(refused)), Traffic{});
    EXPECT_EQ(Traffic::Of(Engine(accepted)), Answered(1, 0));
    // Two errors are expected in this order: the refused start first, then the summary once the
    // other port has finished.
    EXPECT_THAT(UserLines(), ElementsAre(kCheckingLinks, kStarting, UserError("Start ARP/ND failed on one or more ports"),
                                         UserError(kSomeFailed)));

    // The fault was armed for one request and is used up, so this start gets through without
    // clearing the injector. Naming only the refused port leaves the other one out of the second
    // run.
    framework::CCommand& again = NewCommand({&refused});
    again.Execute(false);
    EXPECT_EQ(again.Get("ArpNdState"), "SUCCESSFUL");
    EXPECT_EQ(ReportText(refused), ReportText("SUCCESSFUL", 1, 1, 0));
    ExpectGateway(refusedHost, true);
}

}  // namespace
}  // namespace zel::e2e
