// The ARP/ND start command as a user's script runs it: created by class name, its handle list set (or
// left at the project), executed, then its ArpNdState, its status and the ports' reports read. The
// ports' peers answer like the IL and report learning outcomes as the test sets them.
#include "arp/engine/LearningApplyFixture.h"
#include "arp/engine/LearningOutcomes.h"
#include "arp/commands/LearningPort.h"

#include "CArpNdStartCommand.h"
#include "model/CArpNdReport.h"
#include "model/ReportProperties.h"

#include <framework/CBaseValidationContext.h>
#include <framework/CCommandErrorException.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using LearningState = LearningOutcomes::LearningState;

// The command writes to two logs, one for developers and one for users. Outcomes and errors are
// expected in both, while the progress texts are expected in the user log alone.
const std::string kDev = "content.learning.ArpNdStartCommand";
const std::string kUser = "user.arpnd.ArpNdStartCommand";
// Set as the command's status when a run has nothing to start; such a run ends normally.
const std::string kNothingRequired = "None of the input items require ARP/ND at this time";
// Logged when at least one item failed, and also the text of the exception when failures are not
// ignored.
const std::string kSomeFailed = "Some Arps failed to resolve.";

core::CRpcManager& Rpc() { return core::CRpcManager::Instance(); }

// A test adds ports with AddLearningPort, makes a command with NewCommand, executes it and reads
// the result from the command, the port's report and the requests its peer received. The ports and
// commands stay in the fixture until TearDown, so references to them hold for the whole test.
class StartCommandTest : public LearningApplyFixture {
protected:
    void SetUp() override {
        LearningApplyFixture::SetUp();
        // Debug is needed on both logs, because one test looks for a debug record of the stream
        // block check.
        for (const std::string& name : {kDev, kUser})
            testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
    }
    void TearDown() override {
        // Puts back the default that the other tests rely on when they expect a failed ARP not to
        // throw.
        Config().SetIgnoreFailures(true);
        // Commands made by the creator have no parent to delete them, so the fixture does it, and
        // does it before the collection below.
        for (framework::CScriptable* command : m_commands) command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        // The RPC manager is shared by the whole process, so a fault left in its injector would
        // strike the calls of a later test.
        Rpc().GetFaultInjector().Clear();
        Rpc().Wait();
        LearningApplyFixture::TearDown();
    }

    // The defaults describe a full port with an IPv4 and an IPv6 interface, a raw stream block and
    // the link up. Tests name just the parts they leave out.
    struct PortOptions {
        bool ipv6 = true;
        bool block = true;
        bool linkUp = true;
    };
    LearningPort& AddLearningPort(PortOptions options) {
        // Taken before the new entry is added, so numbering begins at 1. The MAC texts put a fixed
        // 0 before this number, which gives a two-digit last byte for at most nine ports in a
        // test.
        const std::uint8_t n = static_cast<std::uint8_t>(m_ports.size() + 1);
        // The vector holds pointers, so references returned earlier stay valid when it grows.
        LearningPort& added = *m_ports.emplace_back(std::make_unique<LearningPort>());
        testsupport::ProjectBuilder::PortOptions portOptions;
        portOptions.linkUp = options.linkUp;
        added.port = &AddPort(portOptions);
        added.device = &Builder().AddDevice(*added.port);
        const std::string net = "10.0." + std::to_string(n) + ".";
        const common::CMacAddress mac("02:10:92:00:00:0" + std::to_string(n));
        added.ipv4 = &Builder().AddIpv4Stack(*added.device, common::CIpAddress(net + "2"),
                                             common::CIpAddress(net + "1"), mac);
        // The IPv6 addresses are the same on each port; the MAC is what differs.
        if (options.ipv6)
            added.ipv6 = &Builder().AddIpv6Stack(*added.device, common::CIpv6Address("2001:db8::2"),
                                                 common::CIpv6Address("2001:db8::1"),
                                                 common::CMacAddress("02:10:92:00:01:0" + std::to_string(n)));
        if (options.block) added.block = &Builder().AddStreamBlock(*added.port);
        added.outcomes = std::make_unique<LearningOutcomes>(Peer(*added.port), added.Handle());
        // Gives the new items their IL handles. A test that needs an interface without one has to
        // add it after this call.
        Apply();
        return added;
    }
    LearningPort& AddLearningPort() { return AddLearningPort(PortOptions{}); }

    // Interfaces returns two parallel lists, so the position of an object handle in one is the
    // position of its IL handle in the other. An interface that is not listed fails the test and
    // gives 0.
    std::uint32_t IlHandleOf(const LearningPort& port, const framework::CScriptable& interface) {
        const PortItems items = Interfaces(*port.port);
        for (std::size_t i = 0; i < items.interfaces.size(); ++i)
            if (items.interfaces[i] == interface.GetObjectHandle()) return items.ilHandles[i];
        ADD_FAILURE() << "no IL handle";
        return 0;
    }

    // The start request's entry of an IPv4 interface.
    static wire::InterfaceTarget Ipv4Target(std::uint32_t ilHandle, const std::string& gateway) {
        wire::InterfaceTarget target;
        target.ifHandle = ilHandle;
        target.targetAddress.kind = wire::TargetKind::Ipv4;
        const auto bytes = common::CIpAddress(gateway).GetBytes();
        // An IPv4 address fills the front of the target's byte array; the rest keeps its initial
        // value, which also takes part when whole targets are compared.
        std::copy(bytes.begin(), bytes.end(), target.targetAddress.bytes.begin());
        return target;
    }

    // A command as the host makes it for a script: by class name, with its defaults.
    CArpNdStartCommand& NewCommand() {
        auto* command = dynamic_cast<CArpNdStartCommand*>(framework::CScriptableCreator::Create("ArpNdStartCommand"));
        EXPECT_NE(command, nullptr);
        // Remembered so that TearDown can delete it.
        m_commands.push_back(command);
        return *command;
    }
    CArpNdStartCommand& NewCommand(const std::vector<std::uint32_t>& handles) {
        CArpNdStartCommand& command = NewCommand();
        // Replaces the whole list, including the project's handle that a fresh command holds, so
        // the run covers the given objects alone.
        command.GetHandleList().SetVector(handles);
        return command;
    }

    std::vector<std::string> RequestsNamed(const LearningPort& port, const std::string& name) {
        return RequestsNamed(*port.port, name);
    }
    // Gives one entry per matching request, all with the same text; callers use its size or
    // whether it is empty.
    std::vector<std::string> RequestsNamed(const core::CPort& port, const std::string& name) {
        std::vector<std::string> found;
        for (const std::string& each : Peer(port).GetRequestNames())
            if (each == name) found.push_back(each);
        return found;
    }
    // Counts since the port was made, so a test with several runs on one port compares running
    // totals.
    std::size_t Starts(const LearningPort& port) { return RequestsNamed(port, "learning_1.StartLearning").size(); }
    // Reads the newest start request, so it is meant for ports that have received at least one.
    wire::StartLearningRequest LastStart(const LearningPort& port) {
        return wire::ReadStartLearningRequest(LastRequest(*port.port, "learning_1.StartLearning"));
    }
    bool LoggedOnBoth(int level, const std::string& text) {
        return Logged(kDev, level, text) && Logged(kUser, level, text);
    }

    std::vector<std::unique_ptr<LearningPort>> m_ports;
    // Plain pointers to the commands made here, deleted in TearDown.
    std::vector<framework::CScriptable*> m_commands;
};

// The first port has three items to resolve, its IPv4 and IPv6 interfaces and its raw block, and
// the second has one. The attempted counts of 3 and 1 follow from that.
TEST_F(StartCommandTest, AFreshCommandResolvesEveryActivePort) {
    LearningPort& first = AddLearningPort();
    LearningPort& second = AddLearningPort({.ipv6 = false, .block = false});
    CArpNdStartCommand& command = NewCommand();
    command.Execute(false);

    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    // The run rewrites the handle list: the single project entry has become the two port handles.
    EXPECT_THAT(command.GetHandleList().GetVector(), ElementsAre(first.Handle(), second.Handle()))
        << "the project's handle stands for its active ports";
    EXPECT_EQ(command.GetStatus(), "") << "the command sets no status of its own";
    EXPECT_EQ(Starts(first), 1u);
    EXPECT_EQ(Starts(second), 1u);
    // A generic lambda, as the IPv4 and IPv6 interfaces are separate types with the same getters.
    const auto expectResolved = [](const auto& ip) {
        EXPECT_EQ(ip.GetGatewayMac(), kLearnedMac);
        EXPECT_EQ(ip.GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVED);
    };
    expectResolved(*first.ipv4);
    expectResolved(*first.ipv6);
    expectResolved(*second.ipv4);
    EXPECT_TRUE(first.block->GetIsArpResolved());
    EXPECT_EQ(first.Report().GetArpNdStatus(), ReportStatus::SUCCESSFUL);
    EXPECT_EQ(first.Report().GetAttemptedArpNdCount(), 3u);
    EXPECT_EQ(first.Report().GetSuccessfulArpNdCount(), 3u);
    EXPECT_EQ(second.Report().GetAttemptedArpNdCount(), 1u);
    // A job on the IL is ended by an explicit stop request, one for each port's job.
    EXPECT_EQ(RequestsNamed(first, "learning_1.StopLearning").size(), 1u) << "the finished job was stopped";
    EXPECT_TRUE(LoggedOnBoth(framework::LOG_INFO, "All attempted Arps resolved successfully"));
    // These two texts tell a user how far the run has come, and the developer log must not have
    // them.
    for (const char* text : {"Checking link on ports...", "Starting ARP/ND..."}) {
        EXPECT_TRUE(Logged(kUser, framework::LOG_INFO, text)) << text;
        EXPECT_FALSE(Logged(kDev, framework::LOG_INFO, text)) << text;
    }
}

// No port is added, so the project's handle expands to nothing. The same text must reach the
// exception, the status and both logs, and the state stays IDLE because no job began.
TEST_F(StartCommandTest, WithoutAnActivePortTheRunFails) {
    CArpNdStartCommand& command = NewCommand();
    try {
        command.Execute(false);
        ADD_FAILURE() << "the run went through";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_STREQ(error.what(), "No objects provided with request.");
    }
    EXPECT_EQ(command.GetStatus(), "No objects provided with request.");
    EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, "No objects provided with request."));
    EXPECT_EQ(command.GetArpNdState(), CArpNdStartCommand::IDLE);
}

// A first run resolves both interfaces, so each case begins with nothing left to do unless it is
// forced.
TEST_F(StartCommandTest, ForceArpDecidesWhetherResolvedInterfacesAreResolvedAgain) {
    LearningPort& port = AddLearningPort({.block = false});
    NewCommand({port.Handle()}).Execute(false);
    ASSERT_EQ(Starts(port), 1u);
    struct Case {
        bool force;
        // A running total that includes the first run: the unforced case leaves it at 1 and the
        // forced case brings it to 2, so the order of the cases matters.
        std::size_t starts;
        std::string state;
        std::string status;
    };
    const Case cases[] = {
        {false, 1, "IDLE", kNothingRequired},
        {true, 2, "SUCCESSFUL", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        Log().Clear();
        CArpNdStartCommand& command = NewCommand({port.Handle()});
        command.SetForceArp(c.force);
        command.Execute(false);
        EXPECT_EQ(Starts(port), c.starts);
        EXPECT_EQ(command.Get("ArpNdState"), c.state);
        EXPECT_EQ(command.GetStatus(), c.status);
        // One line for each of the two interfaces, IPv4 and IPv6; a forced run does not look at
        // whether they are resolved.
        EXPECT_EQ(Log().Count(kDev, framework::LOG_INFO, "ARP/ND is already done on this interface."),
                  c.force ? 0u : 2u);
    }
    // The last request came from the forced run and holds both interfaces again.
    EXPECT_EQ(LastStart(port).ifList.size(), 2u);
}

// A notifier stored for an item marks it as having ARP/ND under way. Here the interface and the
// block both carry one, so no item of the port is left to start.
TEST_F(StartCommandTest, NothingToDoEndsTheRunNormallyWithItsText) {
    LearningPort& port = AddLearningPort({.ipv6 = false});
    Db().UpdateInterfaceNotifier(port.Handle(), port.ipv4->GetObjectHandle(), 77);
    Db().UpdateStreamBlockNotifier(port.Handle(), port.block->GetObjectHandle(), 77);
    CArpNdStartCommand& command = NewCommand({port.Handle()});
    // With force on, an already resolved state cannot be what keeps the items out, which leaves
    // the notifier as the reason.
    command.SetForceArp(true);
    command.Execute(false);
    EXPECT_EQ(command.GetStatus(), kNothingRequired) << "items with ARP/ND in progress are skipped";
    EXPECT_TRUE(LoggedOnBoth(framework::LOG_INFO, kNothingRequired));
    EXPECT_EQ(command.GetArpNdState(), CArpNdStartCommand::IDLE);
    EXPECT_EQ(Starts(port), 0u);
    // The block's handle appears twice because a stream block's IL handle is its object handle,
    // unlike an interface, which gets one of its own.
    EXPECT_TRUE(Logged(kDev, framework::LOG_DEBUG,
                       "StreamBlockStartPredicate: called with port = " + std::to_string(port.Handle()) +
                           " sbHdl = " + std::to_string(port.block->GetObjectHandle()) + " sbIlHdl = " +
                           std::to_string(port.block->GetObjectHandle()) + " and ntfr = 77"));
    // Cleared again so that the items do not still count as busy when the fixture is taken down.
    Db().UpdateInterfaceNotifier(port.Handle(), port.ipv4->GetObjectHandle(), 0);
    Db().UpdateStreamBlockNotifier(port.Handle(), port.block->GetObjectHandle(), 0);
}

// ForceArp off leaves out the resolved interface but not the resolved block, so the second request
// carries the block alone.
TEST_F(StartCommandTest, AResolvedStreamBlockIsResolvedAgainWhateverForceArpSays) {
    LearningPort& port = AddLearningPort({.ipv6 = false});
    NewCommand({port.Handle()}).Execute(false);
    CArpNdStartCommand& again = NewCommand({port.Handle()});
    again.SetForceArp(false);
    again.Execute(false);
    EXPECT_EQ(again.Get("ArpNdState"), "SUCCESSFUL");
    const wire::StartLearningRequest start = LastStart(port);
    EXPECT_THAT(start.streamBlockIndexList, ElementsAre(port.block->GetObjectHandle()));
    EXPECT_TRUE(start.ifList.empty());
}

// The port and its device both lead to the same two interfaces. Without merging, the request would
// list four targets and the report would count four attempts.
TEST_F(StartCommandTest, InterfacesReachedTwiceAreTakenOnce) {
    LearningPort& port = AddLearningPort({.block = false});
    CArpNdStartCommand& command = NewCommand({port.Handle(), port.device->GetObjectHandle()});
    command.Execute(false);
    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    EXPECT_EQ(LastStart(port).ifList.size(), 2u);
    EXPECT_EQ(port.Report().GetAttemptedArpNdCount(), 2u);
}

// Each case spoils the IPv6 interface of a new port before the start. The interface is reported in
// the log and left out, and the IPv4 interface beside it goes ahead.
TEST_F(StartCommandTest, AnInterfaceThatCannotStartIsSkippedWithItsReason) {
    struct Case {
        const char* name;
        // Changes the interface after it was applied, so it has an IL handle and is refused for
        // the reason under test.
        std::function<void(core::CIpv6If&)> spoil;
        std::string reason;
    };
    const Case cases[] = {
        {"no gateway", [](core::CIpv6If& ipv6) { ipv6.SetGateway(CLearningNiUtils::m_zeroIp6); },
         "Invalid Gateway address: " + CLearningNiUtils::m_zeroIp6.ToString()},
        {"marked in progress",
         [](core::CIpv6If& ipv6) { ipv6.SetGatewayMacResolveState(core::CIpv6If::GATEWAY_MAC_RESOLVE_IN_PROGRESS); },
         "ARP/ND is currently in progress on this interface."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LearningPort& port = AddLearningPort({.block = false});
        c.spoil(*port.ipv6);
        // Names the device instead of the port, so this also covers finding interfaces through a
        // device handle.
        CArpNdStartCommand& command = NewCommand({port.device->GetObjectHandle()});
        command.Execute(false);
        EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, c.reason));
        const wire::StartLearningRequest start = LastStart(port);
        ASSERT_EQ(start.ifList.size(), 1u);
        EXPECT_EQ(start.ifList[0].ifHandle, IlHandleOf(port, *port.ipv4));
        // A skipped interface is not counted as a failure. That differs from an interface without
        // an IL handle, which is attempted and makes the state FAILURE.
        EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    }
}

// Execute returns as soon as the jobs have started. A background wait then reads the outcomes,
// updates the reports and interfaces and stops the jobs, without touching the command.
TEST_F(StartCommandTest, WithoutWaitingTheCommandEndsWaitingAndTheJobsFinishLater) {
    LearningPort& port = AddLearningPort();
    CArpNdStartCommand& command = NewCommand();
    command.SetWaitForArpToFinish(false);
    command.Execute(false);
    EXPECT_EQ(command.Get("ArpNdState"), "WAITING");
    EXPECT_EQ(command.GetStatus(), "");
    EXPECT_EQ(port.Report().GetArpNdStatus(), ReportStatus::INPROGRESS);
    EXPECT_TRUE(RequestsNamed(port, "learning_1.StopLearning").empty());
    // The background wait runs when the task manager is given time, so the test yields a few
    // times; until then the report stays at INPROGRESS.
    for (int poll = 0; poll < 3; ++poll) framework::CTaskManager::Instance().CtmYield(100);
    EXPECT_EQ(port.Report().GetArpNdStatus(), ReportStatus::SUCCESSFUL);
    EXPECT_EQ(port.ipv4->GetGatewayMac(), kLearnedMac);
    EXPECT_EQ(RequestsNamed(port, "learning_1.StopLearning").size(), 1u) << "the background wait retired the job";
    EXPECT_TRUE(LoggedOnBoth(framework::LOG_INFO, "All attempted Arps resolved successfully"));
    EXPECT_EQ(command.Get("ArpNdState"), "WAITING") << "the background wait never writes to the command";
}

// The links of all the ports are checked before the first start is sent, so one port that is down
// also keeps the other from starting.
TEST_F(StartCommandTest, ALinkDownStartsNothingOnAnyPort) {
    LearningPort& up = AddLearningPort();
    LearningPort& down = AddLearningPort({.linkUp = false});
    CArpNdStartCommand& command = NewCommand();
    // The text ends in a line break, and the exception, status and log are compared with it
    // included.
    const std::string text = "Link is down on port " + down.port->GetDisplayName() + "\n";
    try {
        command.Execute(false);
        ADD_FAILURE() << "the run went through";
    } catch (const framework::CCommandErrorException& error) {
        EXPECT_EQ(error.what(), text);
    }
    EXPECT_EQ(command.GetStatus(), text);
    EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, text));
    EXPECT_EQ(Starts(up), 0u);
    EXPECT_EQ(Starts(down), 0u);
    EXPECT_EQ(command.GetArpNdState(), CArpNdStartCommand::IDLE);

    // The same command is run again once the link is up, which shows that a failed run leaves it
    // usable.
    down.port->SetLinkUp(true);
    command.Execute(false);
    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    for (const LearningPort* port : {&up, &down}) {
        const wire::StartLearningRequest start = LastStart(*port);
        // Still two targets, so the failed first run left nothing behind that would list an
        // interface twice.
        EXPECT_EQ(start.ifList.size(), 2u) << "one target per interface";
    }
}

// Devices of two ports named in turn: each port's start lists its own interfaces, each with its own
// gateway, in the order the devices were named.
TEST_F(StartCommandTest, DevicesOfTwoPortsNamedInTurnStartEachInterfaceWithItsOwnGateway) {
    // The ports are added directly, because each needs two devices and AddLearningPort makes one.
    core::CPort& first = AddPort();
    core::CPort& second = AddPort();
    LearningOutcomes firstOutcomes(Peer(first), first.GetObjectHandle());
    LearningOutcomes secondOutcomes(Peer(second), second.GetObjectHandle());
    struct Named {
        core::CPort* port;
        const char* address;
        const char* gateway;
        // Left null in the table and filled in when the interface is built.
        core::CIpv4If* ipv4 = nullptr;
    };
    Named named[] = {{&first, "10.0.1.2", "10.0.1.1"},
                     {&second, "10.0.2.2", "10.0.2.1"},
                     {&first, "10.0.3.2", "10.0.3.1"},
                     {&second, "10.0.4.2", "10.0.4.1"}};
    std::vector<std::uint32_t> devices;
    for (std::size_t i = 0; i < std::size(named); ++i) {
        core::CEmulatedDevice& device = Builder().AddDevice(*named[i].port);
        named[i].ipv4 = &Builder().AddIpv4Stack(device, common::CIpAddress(named[i].address),
                                                common::CIpAddress(named[i].gateway),
                                                common::CMacAddress("02:10:92:00:00:1" + std::to_string(i)));
        devices.push_back(device.GetObjectHandle());
    }
    // One Apply for all four devices, so the IL handles of both ports exist before the command
    // runs.
    Apply();
    std::swap(devices[0], devices[2]);
    NewCommand(devices).Execute(false);

    for (core::CPort* port : {&first, &second}) {
        SCOPED_TRACE(port->GetName());
        const PortItems items = Interfaces(*port);
        std::vector<wire::InterfaceTarget> expected;
        for (std::size_t at : {std::size_t{2}, std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
            if (named[at].port != port) continue;
            const auto place = std::find(items.interfaces.begin(), items.interfaces.end(),
                                         named[at].ipv4->GetObjectHandle());
            // ASSERT, because the position found here is used as an index into the IL handles.
            ASSERT_NE(place, items.interfaces.end());
            expected.push_back(Ipv4Target(items.ilHandles[static_cast<std::size_t>(place - items.interfaces.begin())],
                                          named[at].gateway));
        }
        // Compares whole lists, so a wrong order or a gateway paired with another interface fails
        // as surely as a missing target.
        EXPECT_EQ(wire::ReadStartLearningRequest(LastRequest(*port, "learning_1.StartLearning")).ifList, expected);
    }
}

// The interfaces without an IL handle are taken after every port's configured ones: each port still
// starts its own configured interfaces with their gateways and fails its own unconfigured one.
TEST_F(StartCommandTest, EachPortStartsItsConfiguredInterfacesAndFailsItsOwnUnconfiguredOnes) {
    PortOptions options;
    options.ipv6 = false;
    options.block = false;
    // The elements of a braced list are evaluated from left to right, so the first entry gets
    // network 10.0.1 and the second 10.0.2. The gateway worked out from the index below depends on
    // this.
    LearningPort* ports[] = {&AddLearningPort(options), &AddLearningPort(options)};
    std::vector<core::CIpv6If*> unconfigured;
    for (LearningPort* port : ports) {
        // AddLearningPort has already applied the IPv4 interface, so this fault hits just the IPv6
        // interface added next and leaves it without an IL handle.
        Peer(*port->port).Fault("learning_1.ConfigInterfaces", 3, "no room");
        unconfigured.push_back(&Builder().AddIpv6Stack(*port->device, common::CIpv6Address("2001:db8::2"),
                                                       common::CIpv6Address("2001:db8::1"),
                                                       common::CMacAddress("02:10:92:00:01:02")));
    }
    Apply();
    // The default command covers the project, so both ports and both kinds of interface pass
    // through one grouping, where a mix-up between ports could occur.
    NewCommand().Execute(false);

    for (std::size_t i = 0; i < std::size(ports); ++i) {
        SCOPED_TRACE(ports[i]->port->GetName());
        const std::string gateway = "10.0." + std::to_string(i + 1) + ".1";
        // The request holds the configured interface alone; the other one has no IL handle to
        // send.
        EXPECT_THAT(LastStart(*ports[i]).ifList,
                    ElementsAre(Ipv4Target(IlHandleOf(*ports[i], *ports[i]->ipv4), gateway)));
        EXPECT_EQ(ports[i]->ipv4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVED);
        // The unconfigured interface is marked as failed although its port's start succeeded.
        EXPECT_EQ(unconfigured[i]->GetGatewayMacResolveState(), core::CIpv6If::GATEWAY_MAC_RESOLVE_FAILED);
    }
}

// Both options that include the receiving side are refused, by Validate and by Execute alike, and
// before the handle list is touched.
TEST_F(StartCommandTest, RxLearningIsRefusedBeforeAnyGrouping) {
    AddLearningPort();
    const std::string text = "RX Learning is currently not supported";
    for (std::uint16_t option : {CArpNdStartCommand::RX_ONLY, CArpNdStartCommand::TX_RX}) {
        SCOPED_TRACE(option);
        CArpNdStartCommand& command = NewCommand();
        command.SetArpNdOption(option);
        // Holds the project's handle; grouping would replace it with the port's handle, so an
        // unchanged list shows that grouping was not reached.
        const std::vector<std::uint32_t> defaultList = command.GetHandleList().GetVector();
        framework::CBaseValidationContext context;
        EXPECT_FALSE(command.Validate(context));
        ASSERT_EQ(context.GetErrors().size(), 1u);
        // Validation puts the command's name in front of the text; the exception and the status
        // below carry the text alone.
        EXPECT_EQ(context.GetErrors()[0].message, command.GetName() + " : " + text);
        // The location names the source file that raised the error; the rest of it is left open.
        EXPECT_THAT(context.GetErrors()[0].location, HasSubstr("CArpNdStartCommand.cpp"));
        try {
            command.Execute(false);
            ADD_FAILURE() << "the run went through";
        } catch (const framework::CZelRunTimeError& error) {
            EXPECT_EQ(error.what(), text);
        }
        EXPECT_EQ(command.GetStatus(), text);
        EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, text));
        EXPECT_EQ(command.GetHandleList().GetVector(), defaultList) << "nothing was grouped";
    }
    // Checked after both options, so neither one sent a start.
    EXPECT_EQ(Starts(*m_ports.front()), 0u);
}

// Validate has a lasting effect: it replaces the project's handle in the command's list with the
// active ports, though it sends no start.
TEST_F(StartCommandTest, ValidationGroupsTheHandleList) {
    LearningPort& port = AddLearningPort();
    CArpNdStartCommand& command = NewCommand();
    framework::CBaseValidationContext context;
    EXPECT_TRUE(command.Validate(context));
    EXPECT_FALSE(context.HasErrors());
    EXPECT_THAT(command.GetHandleList().GetVector(), ElementsAre(port.Handle()));
    EXPECT_EQ(Starts(port), 0u);
}

TEST_F(StartCommandTest, InvalidHandlesFailValidationAndTheRun) {
    AddLearningPort();
    // The configuration is a real object, but of a kind the list does not accept, so its error can
    // give its name. The other case has a handle that is rejected without a name.
    const std::string configText = "Invalid handle ( " + Config().GetName() + " ) detected in handle argument list";
    struct Case {
        std::uint32_t handle;
        std::string text;
    };
    const Case cases[] = {
        {0x7FFFFFF0, "Invalid handle in input list"},
        {Config().GetObjectHandle(), configText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CArpNdStartCommand& command = NewCommand({c.handle});
        framework::CBaseValidationContext context;
        // Validation reports the problem in the context and returns false, while Execute raises
        // the same problem as an exception.
        EXPECT_FALSE(command.Validate(context));
        ASSERT_EQ(context.GetErrors().size(), 1u);
        EXPECT_EQ(context.GetErrors()[0].message, command.GetName() + " : " + c.text);
        try {
            command.Execute(false);
            ADD_FAILURE() << "the run went through";
        } catch (const framework::CZelRunTimeError& error) {
            EXPECT_EQ(error.what(), c.text);
        }
        EXPECT_EQ(command.GetStatus(), c.text);
    }
}

// One port's start is broken in two ways while the other port works. The command ends in FAILURE,
// but each port's report shows its own result.
TEST_F(StartCommandTest, AStartThatFailsOnOnePortEndsInFailure) {
    struct Case {
        const char* name;
        std::function<void(LearningPort&)> breakStart;
        // Whether the line about starts that failed on one or more ports is expected. It appears
        // when the IL answers with an error, not when the request could not be sent.
        bool rpcErrors;
    };
    const Case cases[] = {
        {"the IL refuses the start",
         [this](LearningPort& port) { Peer(*port.port).Fault("learning_1.StartLearning", 3, "no resources"); }, true},
        {"the start cannot be sent",
         [](LearningPort&) { Rpc().GetFaultInjector().RefuseSend("learning_1.StartLearning", 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refused send takes the first port's start: the broken port comes first.
        LearningPort& broken = AddLearningPort({.ipv6 = false, .block = false});
        // The ports of the first case remain in the project, so the command below names its two
        // ports instead of using the default list.
        LearningPort& good = AddLearningPort({.ipv6 = false, .block = false});
        c.breakStart(broken);
        Log().Clear();
        CArpNdStartCommand& command = NewCommand({broken.Handle(), good.Handle()});
        // With failures ignored the result is found in the state and the log, not in an exception.
        EXPECT_NO_THROW(command.Execute(false)) << "failures are ignored by default";
        EXPECT_EQ(command.Get("ArpNdState"), "FAILURE");
        EXPECT_EQ(broken.Report().GetArpNdStatus(), ReportStatus::FAILURE);
        EXPECT_EQ(good.Report().GetArpNdStatus(), ReportStatus::SUCCESSFUL);
        EXPECT_EQ(broken.ipv4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED)
            << "the failed count and the interface agree";
        EXPECT_EQ(LoggedOnBoth(framework::LOG_ERROR, "Start ARP/ND failed on one or more ports"), c.rpcErrors);
        EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, kSomeFailed));
    }
}

// Interfaces the IL has not configured are attempted and fail in their port's job, whether the port
// has other work or none.
TEST_F(StartCommandTest, InterfacesWithoutAnIlHandleCountAsAttemptedAndFailed) {
    struct Case {
        const char* name;
        // Decides whether the port also has an interface that the IL did accept.
        bool configuredIpv4;
        std::uint32_t successful;
        // Start requests expected from this run: with no configured interface there is nothing to
        // send, so none goes out and the port's job still fails.
        std::size_t starts;
    };
    const Case cases[] = {{"beside a configured interface", true, 1, 1}, {"alone on the port", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::CPort& port = AddPort();
        LearningOutcomes outcomes(Peer(port), port.GetObjectHandle());
        core::CEmulatedDevice& device = Builder().AddDevice(port);
        core::CIpv4If* ipv4 = nullptr;
        if (c.configuredIpv4) {
            ipv4 = &Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"),
                                           common::CMacAddress("02:10:92:00:00:02"));
            // Applied before the fault is set, so the IPv4 interface gets its IL handle and the
            // fault strikes just the IPv6 interface.
            Apply();
        }
        Peer(port).Fault("learning_1.ConfigInterfaces", 3, "no room");
        core::CIpv6If& ipv6 = Builder().AddIpv6Stack(device, common::CIpv6Address("2001:db8::2"),
                                                     common::CIpv6Address("2001:db8::1"),
                                                     common::CMacAddress("02:10:92:00:01:02"));
        Apply();
        // The assertion below compares the difference, so it counts the starts of this run alone.
        const std::size_t startsBefore = RequestsNamed(port, "learning_1.StartLearning").size();
        CArpNdStartCommand& command = NewCommand({port.GetObjectHandle()});
        command.Execute(false);
        EXPECT_EQ(command.Get("ArpNdState"), "FAILURE");
        const auto& report = *dynamic_cast<CArpNdReport*>(port.GetObject(CArpNdReport::CLASS_ID));
        EXPECT_EQ(report.GetArpNdStatus(), ReportStatus::FAILURE);
        // The one unconfigured interface is added to the successes: 2 attempted, 1 successful and
        // 1 failed in the first case; 1, 0 and 1 in the second.
        EXPECT_EQ(report.GetAttemptedArpNdCount(), c.successful + 1);
        EXPECT_EQ(report.GetSuccessfulArpNdCount(), c.successful);
        EXPECT_EQ(report.GetFailedArpNdCount(), 1u);
        EXPECT_EQ(ipv6.GetGatewayMacResolveState(), core::CIpv6If::GATEWAY_MAC_RESOLVE_FAILED);
        if (ipv4) {
            EXPECT_EQ(ipv4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVED);
        }
        EXPECT_EQ(RequestsNamed(port, "learning_1.StartLearning").size() - startsBefore, c.starts);
        EXPECT_TRUE(Logged("user.arpnd.ArpNdHelper", framework::LOG_ERROR,
                           "Interface " + ipv6.GetName() + " on port " + port.GetDisplayName() +
                               " is not configured on the IL: its ARP/ND fails"));
        // An unconfigured interface is work that failed, so even alone on its port it must not
        // lead to the text for nothing to do.
        EXPECT_FALSE(LoggedOnBoth(framework::LOG_INFO, kNothingRequired));
        // Takes the port out while its outcomes object still exists, and leaves the next case a
        // project without it.
        port.MarkDelete(true, true);
        Apply();
    }
}

// A start that names a device takes that device's unconfigured interfaces, not its neighbours' on the
// same port.
TEST_F(StartCommandTest, ADeviceHandleTakesOnlyItsOwnUnconfiguredInterfaces) {
    core::CPort& port = AddPort();
    LearningOutcomes outcomes(Peer(port), port.GetObjectHandle());
    // Applies the bare port first, so the fault set next affects the interfaces and not the port.
    Apply();
    Peer(port).Fault("learning_1.ConfigInterfaces", 3, "no room");
    core::CEmulatedDevice& named = Builder().AddDevice(port);
    core::CIpv4If& own = Builder().AddIpv4Stack(named, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"),
                                                common::CMacAddress("02:10:92:00:00:02"));
    core::CEmulatedDevice& other = Builder().AddDevice(port);
    core::CIpv4If& neighbour = Builder().AddIpv4Stack(other, common::CIpAddress("10.0.0.3"),
                                                      common::CIpAddress("10.0.0.1"),
                                                      common::CMacAddress("02:10:92:00:00:03"));
    // The interfaces of both devices are refused here, so the port has two without an IL handle
    // and the command has to tell them apart by device.
    Apply();

    CArpNdStartCommand& command = NewCommand({named.GetObjectHandle()});
    command.Execute(false);

    const auto& report = *dynamic_cast<CArpNdReport*>(port.GetObject(CArpNdReport::CLASS_ID));
    // One attempt, although the port holds two unconfigured interfaces.
    EXPECT_EQ(report.GetAttemptedArpNdCount(), 1u);
    EXPECT_EQ(report.GetFailedArpNdCount(), 1u);
    EXPECT_EQ(own.GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED);
    // The neighbour was not part of the run, so the check is that it was not marked as failed,
    // whatever state it is in.
    EXPECT_NE(neighbour.GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED);
    port.MarkDelete(true, true);
    Apply();
}

TEST_F(StartCommandTest, FailuresThatAreNotIgnoredFailTheRunWithTheStateSet) {
    LearningPort& port = AddLearningPort({.block = false});
    // The outcome is set by IL handle, so the port must have been applied first; the IPv4
    // interface keeps the peer's successful answer.
    port.outcomes->SetInterfaceState(IlHandleOf(port, *port.ipv6), LearningState::Failure);
    // With this off, a failed ARP makes Execute throw once the jobs are done; the default lets it
    // return and shows the failure in the state alone.
    Config().SetIgnoreFailures(false);
    CArpNdStartCommand& command = NewCommand();
    try {
        command.Execute(false);
        ADD_FAILURE() << "the run went through";
    } catch (const framework::CCommandErrorException& error) {
        EXPECT_EQ(error.what(), kSomeFailed);
    }
    // The state is written before the exception leaves the run, so a script that catches the error
    // still reads the real result.
    EXPECT_EQ(command.Get("ArpNdState"), "FAILURE") << "not left waiting";
    EXPECT_EQ(port.Report().GetArpNdStatus(), ReportStatus::FAILURE);
    EXPECT_EQ(port.Report().GetFailedArpNdCount(), 1u);
    // The failure of the IPv6 interface does not undo what was learned for the IPv4 one.
    EXPECT_EQ(port.ipv4->GetGatewayMac(), kLearnedMac);
    EXPECT_EQ(port.ipv6->GetGatewayMacResolveState(), core::CIpv6If::GATEWAY_MAC_RESOLVE_FAILED);
}

// The stop is sent after the outcomes are in, so an error in its answer is logged as a cleanup
// problem and the state stays SUCCESSFUL.
TEST_F(StartCommandTest, StopFaultsAreLoggedAndDoNotChangeTheOutcome) {
    AddLearningPort();
    Rpc().GetFaultInjector().FaultRequest("learning_1.StopLearning", 9, "gone");
    CArpNdStartCommand& command = NewCommand();
    command.Execute(false);
    EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, "Encountered errors during cleanup of ARP/ND activity"));
    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
}

}  // namespace
}  // namespace zel::arp::test
