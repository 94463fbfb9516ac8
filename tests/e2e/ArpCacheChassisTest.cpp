// The ARP cache update and verify-resolved commands run as a user's script runs them, against the
// simulated chassis: made by class name under the project, their handle lists set by name, executed after
// an ARP/ND start resolved what the device under test answers; then the ports' ARP cache views, the
// commands' states and statuses, their user logs and what each port's chassis side was asked are read.
#include "e2e/ChassisFixture.h"

#include "model/CArpCache.h"

#include <core/CRpcManager.h>
#include <framework/CBaseValidationContext.h>
#include <framework/CCommand.h>
#include <framework/CPassFailCommand.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zel::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the ARP cache update and verify-resolved commands on simulated ports and compares cache
// lines, command state, status and log lines with literal text. A scene is built first, an ARP/ND
// start usually resolves it, and then the command under test runs; its results are read from the
// command itself, from the port's cache object and from the captured log. Commands are created
// through one helper that records them, because teardown has to delete them before the base
// fixture goes down. Faults are injected into the process-wide RPC manager, so they too are
// cleared after each test.
const std::string kUpdateLog = "user.arpnd.ArpNdUpdateArpCacheCommand";
const std::string kVerifyLog = "user.arpnd.ArpNdVerifyResolvedCommand";
// One request name serves for counting what a port was asked, for faulting its answer and for
// refusing its send, so the three always concern the same exchange.
const std::string kGetResult = "learning_1.GetLearningResult";

// These three helpers spell lines the way LogRecord::FormatLine does, level first, then logger,
// then text; a change of that format has to be repeated here.
std::string Info(const std::string& logger, const std::string& text) { return "INFO " + logger + ": " + text; }
std::string Warn(const std::string& logger, const std::string& text) { return "WARN " + logger + ": " + text; }
std::string Error(const std::string& logger, const std::string& text) { return "ERROR " + logger + ": " + text; }

class ArpCacheChassis : public ChassisFixture {
protected:
    // Both command loggers are opened down to debug level, which is why LinesOf has to drop the
    // debug records again before lines are compared.
    void SetUp() override {
        ChassisFixture::SetUp();
        for (const std::string& name : {kUpdateLog, kVerifyLog})
            testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
    }
    // The order matters: commands are marked first, the safe point then collects them, and only
    // afterwards does the base fixture take down the project they were created under. Clearing the
    // injector keeps a fault that a test did not use up from reaching the next test.
    void TearDown() override {
        for (framework::CCommand* command : m_commands) command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        core::CRpcManager::Instance().GetFaultInjector().Clear();
        ChassisFixture::TearDown();
    }

    // A command as the host makes it for a script: by class name, under the project; its HandleList
    // left at the project when no handles are given.
    using Handles = std::vector<const framework::CScriptable*>;
    framework::CCommand& NewCommand(const char* className, const Handles& handles = {}) {
        auto* command = dynamic_cast<framework::CCommand*>(
            framework::CScriptableCreator::Create(className, &Builder().Project()));
        // The cast gives null both when nothing was created and when the class is not a command,
        // so one check covers a misspelt class name and a wrong one.
        if (!command) throw std::logic_error(std::string(className) + " is not a command");
        m_commands.push_back(command);
        std::string text;
        // Handles are joined by single spaces with none in front: objects 12 and 15 give "12 15".
        for (const framework::CScriptable* object : handles)
            text += (text.empty() ? "" : " ") + std::to_string(object->GetObjectHandle());
        if (!handles.empty()) command->Set("HandleList", text);
        return *command;
    }
    // The text of the run's CZelRunTimeError; a failure of the test when the run went through.
    static std::string RunTimeErrorOf(framework::CCommand& command) {
        // Only CZelRunTimeError is caught. Any other exception leaves the helper and fails the
        // test under its own name.
        try {
            command.Execute(false);
        } catch (const framework::CZelRunTimeError& error) {
            return error.what();
        }
        // ADD_FAILURE does not stop the test, so the caller goes on with an empty text and its
        // later checks still report.
        ADD_FAILURE() << "the run went through";
        return {};
    }
    // WaitForArpToFinish is left unset here, unlike in the in-progress test, so the callers read
    // addresses and states right after this returns.
    void Resolve(const Handles& handles = {}) {
        NewCommand("ArpNdStartCommand", handles).Execute(false);
    }

    // The lines of the logger above debug level, as a text sink writes them.
    std::vector<std::string> LinesOf(const std::string& logger) {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == logger && record.level != framework::LOG_DEBUG) lines.push_back(record.FormatLine());
        return lines;
    }

    // A line has five tab-separated fields: port name, device or stream block name, source
    // address, gateway or destination address, and MAC. A missing cache object throws rather than
    // returning an empty list, because several tests expect an empty view and would otherwise pass
    // for the wrong reason.
    static std::vector<std::string> CacheOf(const core::CPort& port) {
        const auto* cache = dynamic_cast<const arp::CArpCache*>(port.GetObject(arp::CArpCache::CLASS_ID));
        if (!cache) throw std::logic_error("the port has no ArpCache");
        return cache->GetArpCacheData().GetVector();
    }

private:
    // Plain pointers that own nothing; they are used once more in TearDown, so a test must not
    // delete a command it got from NewCommand.
    std::vector<framework::CCommand*> m_commands;
};

// ---- the ARP cache view

// A port whose hosts and stream block the device under test answers, one IPv6 host learning its
// gateway; a second port with one IPv4 host.
struct CacheScene {
    core::CPort* port = nullptr;
    core::CPort* other = nullptr;
    ChassisFixture::Host<core::CIpv4If> ipv4;
    ChassisFixture::Host<core::CIpv6If> ipv6;
    ChassisFixture::Host<core::CIpv6If> learning;
    l2l3::CStreamBlock* block = nullptr;
    ChassisFixture::Host<core::CIpv4If> otherHost;
};

class ArpCacheView : public ArpCacheChassis {
protected:
    // The expected MACs are literals that rise with the order of creation here: ending in 02 for
    // the IPv4 host, 04 for the IPv6 host, 07 for the scripted neighbour and 0a for the host of
    // the second port. Adding or moving a host can therefore change the lines the tests expect.
    CacheScene Build() {
        CacheScene scene;
        scene.port = &AddPort();
        scene.ipv4 = AddIpv4Host(*scene.port, {"10.0.0.2", "10.0.0.1"});
        scene.ipv6 = AddIpv6Host(*scene.port, {"2001:db8::2", "2001:db8::1", 100});
        scene.learning = AddIpv6Host(*scene.port, {"2001:db8:1::2", "2001:db8:1::1"});
        // This has to be set before Resolve, as it decides whether the interface's line comes from
        // its own object or from the IL's answer.
        scene.learning.ip->SetEnableGatewayLearning(true);
        ScriptNeighbour(*scene.port, "10.0.8.1");
        scene.block = &AddStreamBlock(*scene.port, "10.0.8.2", {"10.0.8.1"});
        scene.other = &AddPort();
        scene.otherHost = AddIpv4Host(*scene.other, {"10.1.0.2", "10.1.0.1"});
        // Names are given because they appear in the cache lines. Only the first entry spells out
        // the pair type; the other braces take it from there.
        for (auto [object, name] : {std::pair<framework::CScriptable*, const char*>{scene.port, "west"},
                                    {scene.other, "east"}, {scene.ipv4.device, "host4"}, {scene.ipv6.device, "host6"},
                                    {scene.learning.device, "learner"}, {scene.block, "video"},
                                    {scene.otherHost.device, "remote"}})
            object->SetName(name);
        Resolve();
        // Drops what the ARP/ND start logged, so a test sees only the lines of the command it runs
        // next.
        Log().Clear();
        return scene;
    }
};

TEST_F(ArpCacheView, AfterALearningRunHoldsTheInterfacesOwnLinesThenTheIlsAnswerPerPort) {
    const CacheScene scene = Build();
    // No handles are passed, so HandleList stays at the project and both ports are covered.
    framework::CCommand& update = NewCommand("ArpNdUpdateArpCacheCommand");
    update.Execute(false);

    EXPECT_EQ(update.Get("ArpCacheState"), "READY");
    EXPECT_EQ(update.GetStatus(), "Cache Updated");
    // Resolved IPv4 and non-learning IPv6 interfaces from their own objects; the stream block and the
    // gateway-learning interface as the IL answered for them.
    EXPECT_THAT(CacheOf(*scene.port),
                ElementsAre("west\thost4\t10.0.0.2\t10.0.0.1\t02:10:92:5e:00:02",
                            "west\thost6\t2001:db8::2\t2001:db8::1\t02:10:92:5e:00:04",
                            "west\tvideo :" + std::to_string(scene.block->GetStreamIndex()) +
                                "\t10.0.8.2\t10.0.8.1\t02:10:92:5e:00:07",
                            "west\tlearner\t2001:db8:1::2\t::\t00:00:00:00:00:00"));
    EXPECT_THAT(CacheOf(*scene.other), ElementsAre("east\tremote\t10.1.0.2\t10.1.0.1\t02:10:92:5e:00:0a"));
    // The stream block and the learning interface both need the IL, yet they share one request.
    // The other port has just a resolved IPv4 host, whose line comes from its own object, so it
    // sends none.
    EXPECT_EQ(Served(*scene.port, kGetResult), 1u);
    EXPECT_EQ(Served(*scene.other, kGetResult), 0u) << "nothing of the other port is asked from the IL";
    // The completion line is expected twice, but that is not one per port: the faulted run below
    // names a single port and logs its error twice as well.
    EXPECT_THAT(LinesOf(kUpdateLog),
                ElementsAre(Info(kUpdateLog, "Updating ARP cache for requested items ..."),
                            Info(kUpdateLog, "Update request completed successfully"),
                            Info(kUpdateLog, "Update request completed successfully")));
    // The run writes the expanded list back into the property, so reading HandleList afterwards
    // gives port handles and no longer the project's.
    EXPECT_EQ(update.Get("HandleList"), std::to_string(scene.port->GetObjectHandle()) + " " +
                                            std::to_string(scene.other->GetObjectHandle()))
        << "the project's handle stands for its active ports";
}

TEST_F(ArpCacheView, ADeviceOrStreamBlockRebuildsItsPortsView) {
    const CacheScene scene = Build();
    // A full run first gives the port four lines and the other port one. A named item must then
    // shrink the first view to its own line, which shows that a run replaces the view instead of
    // adding to it.
    NewCommand("ArpNdUpdateArpCacheCommand").Execute(false);
    struct Case {
        const char* name;
        const framework::CScriptable* named;
        std::vector<std::string> lines;
    };
    // The stream index is read from the block, as the test does not fix its value.
    const std::string blockLine = "west\tvideo :" + std::to_string(scene.block->GetStreamIndex()) +
                                  "\t10.0.8.2\t10.0.8.1\t02:10:92:5e:00:07";
    const Case cases[] = {
        {"IPv4 device", scene.ipv4.device, {"west\thost4\t10.0.0.2\t10.0.0.1\t02:10:92:5e:00:02"}},
        {"stream block", scene.block, {blockLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        framework::CCommand& update = NewCommand("ArpNdUpdateArpCacheCommand", {c.named});
        update.Execute(false);
        EXPECT_EQ(update.GetStatus(), "Cache Updated");
        EXPECT_EQ(CacheOf(*scene.port), c.lines);
        EXPECT_EQ(CacheOf(*scene.other).size(), 1u) << "the other port's view is left as it was";
    }
}

TEST_F(ArpCacheChassis, EachPortsIlAnswerNamesItsOwnInterfacesThoughTheirIlHandlesAreEqual) {
    core::CPort& first = AddPort();
    core::CPort& second = AddPort();
    auto one = AddIpv6Host(first, {"2001:db8::2", "2001:db8::1"});
    auto two = AddIpv6Host(second, {"2001:db8:2::2", "2001:db8:2::1"});
    first.SetName("first");
    second.SetName("second");
    one.device->SetName("one");
    two.device->SetName("two");
    // Learning makes both lines come from the IL's answer; without it they would be taken from the
    // interfaces themselves and equal IL handles would not matter.
    one.ip->SetEnableGatewayLearning(true);
    two.ip->SetEnableGatewayLearning(true);
    Resolve();
    // The test rests on this equality. With different handles, a lookup that ignored the port
    // would still find the right interface and the checks below would prove nothing.
    ASSERT_EQ(IlHandleOf(first, *one.ip), IlHandleOf(second, *two.ip)) << "the IL numbers each port's interfaces alike";

    NewCommand("ArpNdUpdateArpCacheCommand").Execute(false);
    EXPECT_THAT(CacheOf(first), ElementsAre("first\tone\t2001:db8::2\t::\t00:00:00:00:00:00"));
    EXPECT_THAT(CacheOf(second), ElementsAre("second\ttwo\t2001:db8:2::2\t::\t00:00:00:00:00:00"));
}

TEST_F(ArpCacheView, AFaultedAnswerFailsTheRunAndTheNextRunShowsNothingOfIt) {
    const CacheScene scene = Build();
    // The fault is good for one request: the second Execute below gets a real answer without the
    // injector being cleared in between.
    core::CRpcManager::Instance().GetFaultInjector().FaultRequest(kGetResult, 7, "IL busy", 1);
    framework::CCommand& update = NewCommand("ArpNdUpdateArpCacheCommand", {scene.port});
    EXPECT_EQ(RunTimeErrorOf(update), "Arp cache update failed");
    // State and status are set although Execute left by exception, so a script can still read why
    // the run failed.
    EXPECT_EQ(update.Get("ArpCacheState"), "FAILED");
    EXPECT_EQ(update.GetStatus(), "Arp cache update failed");
    EXPECT_THAT(CacheOf(*scene.port), IsEmpty()) << "the lines of a failed wait are not written";
    EXPECT_THAT(LinesOf(kUpdateLog),
                ElementsAre(Info(kUpdateLog, "Updating ARP cache for requested items ..."),
                            Error(kUpdateLog, "Error in retrieving ARP/ND MAC addresses"),
                            Error(kUpdateLog, "Error in retrieving ARP/ND MAC addresses"),
                            Warn(kUpdateLog, "Arp cache update failed")));

    // The same command object runs again on purpose. Lines it had kept from the failed run would
    // show up as more than the four expected.
    update.Execute(false);
    EXPECT_EQ(update.Get("ArpCacheState"), "READY");
    EXPECT_EQ(CacheOf(*scene.port).size(), 4u) << "each line once: none held over from the failed run";
}

TEST_F(ArpCacheChassis, ARequestThatCannotBeSentLeavesThatPortOutAndTheRunPartlyUpdated) {
    core::CPort& refused = AddPort();
    core::CPort& answered = AddPort();
    refused.SetName("refused");
    answered.SetName("answered");
    // Both ports have only a stream block, whose line comes from the IL's answer, so a request
    // that is not sent leaves nothing to show for that port.
    for (core::CPort* port : {&refused, &answered}) {
        ScriptNeighbour(*port, "10.0.8.1");
        AddStreamBlock(*port, "10.0.8.2", {"10.0.8.1"}).SetName("video");
    }
    Resolve();
    Log().Clear();
    // The ports are asked in ascending handle order: the first send is the refused port's.
    ASSERT_LT(refused.GetObjectHandle(), answered.GetObjectHandle());
    core::CRpcManager::Instance().GetFaultInjector().RefuseSend(kGetResult, 1);
    framework::CCommand& update = NewCommand("ArpNdUpdateArpCacheCommand");
    // Execute returns normally here even though the state becomes FAILED, whereas a faulted answer
    // throws. A caller has to read the state to notice a partial update.
    update.Execute(false);

    EXPECT_EQ(update.Get("ArpCacheState"), "FAILED");
    EXPECT_EQ(update.GetStatus(), "Cache Partially Updated");
    EXPECT_THAT(CacheOf(refused), IsEmpty());
    // Stops the test if the view is empty, since the next line reads its first element.
    ASSERT_EQ(CacheOf(answered).size(), 1u);
    EXPECT_THAT(CacheOf(answered)[0], ::testing::StartsWith("answered\tvideo :"));
    const std::string notSent = Error(kUpdateLog, "Update to send ARP cache update request to port " +
                                                      std::to_string(refused.GetObjectHandle()) + " failed");
    const std::string withFailures = Error(kUpdateLog, "Update request completed with failures");
    EXPECT_THAT(LinesOf(kUpdateLog), ElementsAre(Info(kUpdateLog, "Updating ARP cache for requested items ..."),
                                                 notSent, notSent, withFailures, withFailures));
}

TEST_F(ArpCacheChassis, WithNothingToReadTheNamedPortsViewIsCleared) {
    core::CPort& port = AddPort();
    Apply();
    auto* cache = dynamic_cast<arp::CArpCache*>(port.GetObject(arp::CArpCache::CLASS_ID));
    ASSERT_NE(cache, nullptr);
    // The stale line is put in by hand, so an empty view afterwards shows that the run cleared it
    // and not that it was empty all along.
    cache->GetArpCacheData().Add("Port 1\tEmulatedDevice 9\t10.9.0.2\t10.9.0.1\t02:10:92:5e:09:09");
    framework::CCommand& update = NewCommand("ArpNdUpdateArpCacheCommand", {&port});
    update.Execute(false);

    // Having nothing to read counts as success: the state is READY, and the status tells the user
    // to apply the configuration.
    EXPECT_EQ(update.Get("ArpCacheState"), "READY");
    EXPECT_EQ(update.GetStatus(), "For newly Added/Deleted objects, apply configuration.");
    EXPECT_THAT(CacheOf(port), IsEmpty());
    EXPECT_EQ(Served(port, kGetResult), 0u);
    // The trailing space belongs to the logged text and has to stay for the comparison to hold.
    const std::string nothing = Info(kUpdateLog, "Nothing in input list requires ARP cache update. ");
    const std::string apply = Info(kUpdateLog, "For newly Added/Deleted objects, apply configuration.");
    EXPECT_THAT(LinesOf(kUpdateLog), ElementsAre(nothing, nothing, apply, apply));
}

TEST_F(ArpCacheChassis, AHandleOfNothingFailsTheRunWithTheGroupingsReason) {
    AddPort();
    framework::CCommand& update = NewCommand("ArpNdUpdateArpCacheCommand");
    // The text is set directly because NewCommand builds its list from existing objects, and this
    // handle must belong to none.
    update.Set("HandleList", "999999");
    EXPECT_EQ(RunTimeErrorOf(update), "Errors in input handle list: Invalid handle in input list");
    EXPECT_EQ(update.Get("ArpCacheState"), "FAILED");
    EXPECT_EQ(update.GetStatus(), "Errors in input handle list: Invalid handle in input list");
}

// ---- verify resolved

class VerifyResolved : public ArpCacheChassis {
protected:
    // The verdict and status of a verify-resolved run over the handles, and its user log.
    struct Verdict {
        std::string state;
        std::string status;
        std::vector<std::string> lines;
    };
    // The cast to a reference throws std::bad_cast for a command without a verdict. A state other
    // than passed or failed leaves the switch and gives "NONE", so a command that reached no
    // verdict cannot be mistaken for either.
    static std::string StateOf(const framework::CCommand& verify) {
        switch (dynamic_cast<const framework::CPassFailCommand&>(verify).GetPassFailState()) {
            case framework::CPassFailCommand::PASS_FAIL_STATE_PASSED:
                return "PASSED";
            case framework::CPassFailCommand::PASS_FAIL_STATE_FAILED:
                return "FAILED";
        }
        return "NONE";
    }
    // Each call clears the log and makes a new command, so state, status and lines belong to this
    // run alone. A failed verdict does not throw; it is visible only in the state and the log.
    Verdict Verify(const Handles& handles = {}) {
        Log().Clear();
        framework::CCommand& verify = NewCommand("ArpNdVerifyResolvedCommand", handles);
        verify.Execute(false);
        return {StateOf(verify), verify.GetStatus(), LinesOf(kVerifyLog)};
    }
};

TEST_F(VerifyResolved, PassesOnlyWhenNothingItReachesStillNeedsArpNd) {
    core::CPort& port = AddPort();
    const auto answering = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const auto silent = AddIpv6Host(port, {"2001:db8::2", "2001:db8::1", 0, false});
    ScriptNeighbour(port, "10.0.8.1");
    l2l3::CStreamBlock& resolved = AddStreamBlock(port, "10.0.8.2", {"10.0.8.1"});
    l2l3::CStreamBlock& unresolved = AddStreamBlock(port, "10.0.9.2", {"10.0.9.1"});
    Apply();
    const std::string failed = Error(kVerifyLog, "Some of the input items require ArpNd.");
    EXPECT_EQ(Verify({answering.device}).state, "FAILED") << "before any ARP/ND";
    Resolve();

    // A pass repeats its text in status and log, while a failure leaves the status empty and
    // explains itself only in the log.
    const Verdict pass{"PASSED", "None of the input items require ARP/ND at this time",
                       {Info(kVerifyLog, "None of the input items require ARP/ND at this time")}};
    const Verdict fail{"FAILED", "", {failed}};
    struct Case {
        const char* name;
        Handles named;
        const Verdict& expected;
    };
    // The port row fails although two of its items are resolved: one unresolved item within reach
    // is enough.
    const Case cases[] = {
        {"resolved device", {answering.device}, pass},
        {"resolved stream block", {&resolved}, pass},
        {"both resolved", {answering.device, &resolved}, pass},
        {"unresolved device", {silent.device}, fail},
        {"unresolved stream block", {&unresolved}, fail},
        {"port", {&port}, fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict verdict = Verify(c.named);
        EXPECT_EQ(verdict.state, c.expected.state);
        EXPECT_EQ(verdict.status, c.expected.status);
        EXPECT_EQ(verdict.lines, c.expected.lines);
    }
    EXPECT_EQ(Verify().state, "FAILED") << "the project's handle stands for the port";
}

TEST_F(VerifyResolved, ItemsWithArpNdInProgressDoNotFailTheCheck) {
    core::CPort& port = AddPort();
    const auto host = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    framework::CCommand& start = NewCommand("ArpNdStartCommand", {&port});
    start.Set("WaitForArpToFinish", "false");
    start.Execute(false);
    // Guards the next check: had the start already finished, the verify would pass because the
    // host is resolved and not because its ARP/ND is still running.
    ASSERT_EQ(start.Get("ArpNdState"), "WAITING");

    EXPECT_EQ(Verify({&port}).state, "PASSED");
    // Moving the simulated time on lets the pending exchange finish. The second verify then passes
    // for the other reason, a resolved gateway.
    Advance(2000);
    EXPECT_EQ(host.ip->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVED);
    EXPECT_EQ(Verify({&port}).state, "PASSED");
}

TEST_F(VerifyResolved, AHandleOfNothingFailsValidationWithTheCommandsName) {
    AddPort();
    framework::CCommand& verify = NewCommand("ArpNdVerifyResolvedCommand");
    verify.Set("HandleList", "999999");
    framework::CBaseValidationContext context;
    // Validate is called on its own, without Execute: the bad handle is reported as an error in
    // the context, and the message starts with the command's name.
    EXPECT_FALSE(verify.Validate(context));
    ASSERT_EQ(context.GetErrors().size(), 1u);
    EXPECT_EQ(context.GetErrors()[0].message, verify.GetName() + " : Invalid handle in input list");
}

}  // namespace
}  // namespace zel::e2e
