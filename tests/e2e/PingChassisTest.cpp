// The ping commands run as a user's script runs them, against the simulated chassis: made by class name,
// properties set by name, each ping carried out by the chassis's own ping program through the device under
// test; then the commands' outcome, the port's PingReport and the echo frames the port sent are read.
#include "e2e/ChassisFixture.h"
#include "model/CPingReport.h"
#include "support/CCaptureReader.h"
#include "support/CapturePath.h"

#include <core/CRpcManager.h>
#include <framework/CCommand.h>
#include <framework/CPassFailCommand.h>
#include <framework/CTaskManager.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using ::testing::ElementsAre;

const std::string kPingLog = "content.learning.ping";
const std::string kReached = "Ping Successful for all hosts";
const std::string kNotReached = "Some of the host were not reached";
// Long enough for every ping of a test to end and its interfaces to be deleted.
constexpr int kEveryPingEnded = 20000;

// What a port's PingReport says, read by property name.
struct PingReportText {
    std::string status, attempted, successful, failed, result;
    friend bool operator==(const PingReportText&, const PingReportText&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PingReportText& r) {
        return out << r.status << " " << r.attempted << "/" << r.successful << "/" << r.failed << " [" << r.result
                   << "]";
    }
};

class PingChassis : public ChassisFixture {
protected:
    framework::CCommand& NewCommand(const char* className, const std::vector<const framework::CScriptable*>& devices) {
        framework::CCommand& command = ChassisFixture::NewCommand(className);
        command.Set("DeviceList", HandleText(devices));
        return command;
    }
    framework::CCommand& Start(const std::vector<const framework::CScriptable*>& devices, bool wait,
                               const std::string& frameCount = "3") {
        framework::CCommand& start = NewCommand("PingStartCommand", devices);
        start.Set("WaitForPingToFinish", wait ? "true" : "false");
        start.Set("FrameCount", frameCount);
        start.Execute(false);
        return start;
    }
    bool Verified(const std::vector<const framework::CScriptable*>& devices) {
        auto& verify = dynamic_cast<framework::CPassFailCommand&>(NewCommand("PingVerifyConnectivityCommand", devices));
        verify.Set("FrameCount", "2");
        verify.Execute(false);
        return verify.GetPassFailState() == framework::CPassFailCommand::PASS_FAIL_STATE_PASSED;
    }
    static PingReportText ReportOf(const core::CPort& port) {
        const framework::CScriptable& report = *port.GetObject(arp::CPingReport::CLASS_ID);
        return {report.Get("PingStatus"), report.Get("AttemptedPingCount"), report.Get("SuccessfulPingCount"),
                report.Get("FailedPingCount"), report.Get("PingResult")};
    }
    // Every interface block the helpers configured for their pings was deleted again.
    bool InterfacesDeleted(const core::CPort& port) {
        const std::size_t configured = Served(port, "PortInterface_1.ConfigInterfaces");
        return configured > 0 && Served(port, "PortInterface_1.DeleteInterfaces") == configured;
    }
    std::vector<std::string> PingLines() {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == kPingLog) lines.push_back(record.FormatLine());
        return lines;
    }
};

// ---- IPv4 and IPv6, with and without waiting: every reply, loss and no reply, counted exactly

struct PingCase {
    const char* name;
    bool ipv6;
    bool wait;
    std::uint32_t loseEveryNth;
    bool answers;
    PingReportText report;
};

class PingRuns : public PingChassis, public ::testing::WithParamInterface<PingCase> {
protected:
    // A device with one stack whose gateway the device under test owns, scripted as the case says.
    const core::CEmulatedDevice& ScriptedDevice(core::CPort& port, const PingCase& c) {
        if (c.ipv6) return *AddIpv6Host(port, {"2001:db8::2", "2001:db8::1", 0, c.answers, c.loseEveryNth}).device;
        return *AddIpv4Host(port, {"10.0.0.2", "10.0.0.1", 0, c.answers, c.loseEveryNth}).device;
    }
};

// PingResult shows the program's last line.
const char* const kRoundTrips = "rtt min/avg/max/mdev = 0.000/0.000/0.000/0.000 ms\n";
const char* const kNoReply = "3 packets transmitted, 0 received, 100% packet loss, time 2000ms\n";

TEST_P(PingRuns, CountsWhatTheDeviceUnderTestAnswered) {
    const PingCase& c = GetParam();
    core::CPort& port = AddPort();
    const core::CEmulatedDevice& device = ScriptedDevice(port, c);

    Start({&device}, c.wait);
    if (!c.wait) Advance(kEveryPingEnded);

    EXPECT_EQ(ReportOf(port), c.report);
    EXPECT_TRUE(InterfacesDeleted(port));
}

INSTANTIATE_TEST_SUITE_P(
    , PingRuns,
    ::testing::Values(
        PingCase{"Ipv4EveryReply", false, false, 0, true, {"IDLE", "3", "3", "0", kRoundTrips}},
        PingCase{"Ipv4EveryReplyWaited", false, true, 0, true, {"IDLE", "3", "3", "0", kRoundTrips}},
        PingCase{"Ipv4Loss", false, false, 2, true, {"IDLE", "3", "2", "1", kRoundTrips}},
        PingCase{"Ipv4NoReply", false, true, 0, false, {"IDLE", "3", "0", "3", kNoReply}},
        PingCase{"Ipv6EveryReply", true, false, 0, true, {"IDLE", "3", "3", "0", kRoundTrips}},
        PingCase{"Ipv6Loss", true, true, 3, true, {"IDLE", "3", "2", "1", kRoundTrips}},
        PingCase{"Ipv6NoReply", true, false, 0, false, {"IDLE", "3", "0", "3", kNoReply}}),
    [](const ::testing::TestParamInfo<PingCase>& info) { return std::string(info.param.name); });

// ---- pings that never run

// The IL faults the start of the program: nothing was pinged, the start ends in error and its helper
// still deletes the interfaces and reports; verify connectivity counts the host as not reached.
TEST_F(PingChassis, AnExecBgFaultEndsThePingInErrorAndFailsVerification) {
    core::CPort& port = AddPort();
    const auto host = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    core::CRpcManager::Instance().GetFaultInjector().FaultRequest("command_2.ExecBg", -5, "no such program");

    Start({host.device}, false);
    Advance(kEveryPingEnded);
    EXPECT_EQ(ReportOf(port), (PingReportText{"IDLE", "0", "0", "0", ""}));
    EXPECT_FALSE(Verified({host.device}));

    EXPECT_EQ(Served(port, "command_2.ExecBg"), 0u);
    EXPECT_EQ(Engine(port).Counters().txArpRequests, 0u);
    EXPECT_TRUE(InterfacesDeleted(port));
    EXPECT_THAT(PingLines(), ElementsAre("ERROR " + kPingLog + ": " + kNotReached,
                                         "ERROR " + kPingLog + ": " + kNotReached));
}

// A device whose only IPv6 address is link-local gets no command line: nothing is started on the chassis
// and verify connectivity fails.
TEST_F(PingChassis, ALinkLocalOnlyDeviceIsNotPinged) {
    core::CPort& port = AddPort();
    const auto host = AddIpv6Host(port, {"fe80::2", "fe80::1"});

    EXPECT_FALSE(Verified({host.device}));
    EXPECT_EQ(Served(port, "command_2.ExecBg"), 0u);
    EXPECT_TRUE(InterfacesDeleted(port));
    EXPECT_THAT(PingLines(), ElementsAre("ERROR " + kPingLog + ": " + kNotReached,
                                         "ERROR " + kPingLog + ": " + kNotReached));
}

// ---- a stop while pings run

// Ten requests a second apart from two ports; the stop after 2.5 s ends both programs, whether the start
// waits for them or not. The helper stops listening before it asks the program to quit, so the program's
// closing statistics reach no one: the report counts nothing and shows the last reply.
class PingStopWhileRunning : public PingChassis, public ::testing::WithParamInterface<bool> {};

TEST_P(PingStopWhileRunning, EndsEveryPingWithWhatItHadSent) {
    const bool wait = GetParam();
    core::CPort& port4 = AddPort();
    core::CPort& port6 = AddPort();
    const auto host4 = AddIpv4Host(port4, {"10.0.0.2", "10.0.0.1"});
    const auto host6 = AddIpv6Host(port6, {"2001:db8::2", "2001:db8::1"});
    framework::CCommand& stop = NewCommand("PingStopCommand", {host4.device, host6.device});
    framework::CTaskManager::Instance().Schedule(2500, [&stop] { stop.Execute(false); });

    Start({host4.device, host6.device}, wait, "10");
    Advance(kEveryPingEnded);

    EXPECT_EQ(ReportOf(port4),
              (PingReportText{"IDLE", "0", "0", "0", "64 bytes from 10.0.0.1: icmp_seq=3 ttl=64 time=0.000 ms\n"}));
    EXPECT_EQ(ReportOf(port6),
              (PingReportText{"IDLE", "0", "0", "0", "64 bytes from 2001:db8::1: icmp_seq=3 ttl=64 time=0.000 ms\n"}));
    for (const core::CPort* port : {&port4, &port6}) {
        EXPECT_EQ(Served(*port, "command_2.Quit"), 1u);
        EXPECT_TRUE(InterfacesDeleted(*port));
    }
}

INSTANTIATE_TEST_SUITE_P(, PingStopWhileRunning, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Waited" : "NotWaited"; });

// ---- verify connectivity

TEST_F(PingChassis, VerifyConnectivityPassesWhenEveryHostAnswers) {
    core::CPort& port = AddPort();
    const auto host4 = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const auto host6 = AddIpv6Host(port, {"2001:db8::2", "2001:db8::1"});

    EXPECT_TRUE(Verified({host4.device, host6.device}));
    EXPECT_EQ(Served(port, "command_2.ExecBg"), 2u);
    EXPECT_THAT(PingLines(), ElementsAre("INFO " + kPingLog + ": " + kReached, "INFO " + kPingLog + ": " + kReached));
    EXPECT_EQ(ReportOf(port), (PingReportText{"IDLE", "2", "2", "0", kRoundTrips})) << "each helper writes its own counts";
}

// One host's gateway answers, the other's loses every echo: the run waits for both and fails.
TEST_F(PingChassis, VerifyConnectivityFailsWhenAHostIsNotReached) {
    core::CPort& port = AddPort();
    const auto answering = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"});
    const auto silent = AddIpv4Host(port, {"10.0.1.2", "10.0.1.1", 0, false});

    EXPECT_FALSE(Verified({answering.device, silent.device}));
    EXPECT_EQ(Served(port, "command_2.ExecBg"), 2u);
    EXPECT_THAT(PingLines(), ElementsAre("ERROR " + kPingLog + ": " + kNotReached,
                                         "ERROR " + kPingLog + ": " + kNotReached));
    EXPECT_TRUE(InterfacesDeleted(port));
}

// ---- the echo frames on the wire

TEST_F(PingChassis, TheCaptureHoldsTheEchoesAsSentAndAnswered) {
    const std::filesystem::path capture = testsupport::CapturePath("e2e-ping");
    core::CPort& port = AddPort();
    const auto host4 = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1", 100});
    const auto host6 = AddIpv6Host(port, {"2001:db8::2", "2001:db8::1"});
    Endpoint(port).Port().Capture(capture.string());

    EXPECT_TRUE(Verified({host4.device, host6.device}));
    Endpoint(port).Port().StopCapture();

    const testsupport::CCaptureReader captured(capture);
    EXPECT_EQ(captured.Text(testsupport::WithLayer("icmp"),
                            {"vlan.id", "ip.src", "ip.dst", "icmp.type", "icmp.seq", "icmp.checksum_good"}),
              "100,10.0.0.2,10.0.0.1,8,1,1\n"
              "100,10.0.0.1,10.0.0.2,0,1,1\n"
              "100,10.0.0.2,10.0.0.1,8,2,1\n"
              "100,10.0.0.1,10.0.0.2,0,2,1\n");
    EXPECT_EQ(captured.Text(testsupport::WithField("icmpv6.type", {"128", "129"}),
                            {"ipv6.src", "ipv6.dst", "icmpv6.type", "icmpv6.seq", "icmpv6.checksum_good"}),
              "2001:db8::2,2001:db8::1,128,1,1\n"
              "2001:db8::1,2001:db8::2,129,1,1\n"
              "2001:db8::2,2001:db8::1,128,2,1\n"
              "2001:db8::1,2001:db8::2,129,2,1\n");
    std::filesystem::remove(capture);
}

}  // namespace
}  // namespace zel::e2e
