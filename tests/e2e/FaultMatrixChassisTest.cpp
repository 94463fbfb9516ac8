// The faults an ARP/ND start meets, for IPv4 and for IPv6, run as a script runs the start command (by
// class name, properties by name, waiting for the end) against the simulated chassis. A port holds the
// host whose gateway the fault hits and a second host whose gateway answers. Each case states its
// outcome; every case also ends within its bound of virtual time, with a report whose counts add up and
// agree with the interfaces, and with nothing left pending in the RPC manager or the IL event handler.
#include "e2e/ChassisFixture.h"

#include <chassis/frames/AnyIpAddress.h>
#include <core/CRpcManager.h>
#include <framework/CClock.h>
#include <framework/CCommand.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace zel::e2e {
namespace {

const std::string kStart = "learning_1.StartLearning";
const std::string kStateNotification = "learning_1.StateNotification";

constexpr std::uint8_t RESOLVED = core::CIpv4If::GATEWAY_MAC_RESOLVED;
constexpr std::uint8_t RESOLVE_FAILED = core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED;

constexpr std::uint64_t REPLY_TIMEOUT_MS = core::CRpcManager::DEFAULT_REPLY_TIMEOUT_MS;
// Past this much virtual time a run counts as hanging: the watchdog cancels it and takes the port offline.
constexpr std::uint64_t RUN_LIMIT_MS = 600000;
// With the default learning parameters (4 attempts of 1000 ms) an unanswered gateway has failed by then.
constexpr std::uint32_t AFTER_THE_TIME_OUT_MS = 5000;
constexpr std::uint32_t WITHIN_THE_TIME_OUT_MS = 500;
// When the run's job has its notifier on the items, in the cases where the IL took the start at once.
constexpr std::uint64_t JOB_LOOK_MS = 50;

core::CRpcManager& Rpc() { return core::CRpcManager::Instance(); }

enum class Fault {
    SilentGateway,
    LateAnswer,
    AnswerWithinTheTimeOut,
    IlFaultReply,
    DroppedStartReply,
    DroppedStateNotification,
    OfflineMidJob,
    OfflineBeforeTheStartAnswer,
    DuplicateGatewayMac,
    MalformedAnswer,
};

enum class Family { Ipv4, Ipv6 };

using Counts = ChassisFixture::ReportCounts;

struct MatrixCase {
    const char* name;
    Fault fault;
    std::string arpNdState;
    Counts report;
    // Whether the gateway the fault hits, and the other host's gateway, end resolved.
    bool faultedResolves;
    bool otherResolves;
    // The run ends within this much virtual time.
    std::uint64_t boundMs;
};

const MatrixCase kCases[] = {
    {"SilentGateway", Fault::SilentGateway, "FAILURE", {"FAILURE", 2, 1, 1}, false, true, 6000},
    {"LateAnswer", Fault::LateAnswer, "FAILURE", {"FAILURE", 2, 1, 1}, false, true, 6000},
    {"AnswerWithinTheTimeOut", Fault::AnswerWithinTheTimeOut, "SUCCESSFUL", {"SUCCESSFUL", 2, 2, 0}, true, true, 2500},
    {"IlFaultReply", Fault::IlFaultReply, "FAILURE", {"FAILURE", 2, 0, 2}, false, false, 500},
    {"DroppedStartReply", Fault::DroppedStartReply, "SUCCESSFUL", {"SUCCESSFUL", 2, 2, 0}, true, true,
     REPLY_TIMEOUT_MS + 2000},
    {"DroppedStateNotification", Fault::DroppedStateNotification, "SUCCESSFUL", {"SUCCESSFUL", 2, 2, 0}, true, true,
     REPLY_TIMEOUT_MS + 7000},
    {"OfflineMidJob", Fault::OfflineMidJob, "FAILURE", {"FAILURE", 2, 1, 1}, false, true, 2000},
    {"OfflineBeforeTheStartAnswer", Fault::OfflineBeforeTheStartAnswer, "FAILURE", {"FAILURE", 2, 0, 2}, false, false,
     REPLY_TIMEOUT_MS + 1000},
    {"DuplicateGatewayMac", Fault::DuplicateGatewayMac, "FAILURE", {"FAILURE", 2, 1, 1}, false, true, 2500},
    {"MalformedAnswer", Fault::MalformedAnswer, "FAILURE", {"FAILURE", 2, 1, 1}, false, true, 6000},
};

void PrintTo(const MatrixCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(Family family, std::ostream* out) { *out << (family == Family::Ipv4 ? "IPv4" : "IPv6"); }

// A host as the checks read it, whatever its family.
struct Watched {
    std::string name;
    std::function<std::uint8_t()> state;
    std::function<common::CMacAddress()> mac;
    common::CMacAddress gatewayMac;
};

template <typename IpIf>
Watched Watch(const std::string& name, const ChassisFixture::Host<IpIf>& host) {
    IpIf* ip = host.ip;
    return {name, [ip] { return ip->GetGatewayMacResolveState(); }, [ip] { return ip->GetGatewayMac(); },
            host.gatewayMac};
}

class FaultMatrix : public ChassisFixture, public ::testing::WithParamInterface<std::tuple<MatrixCase, Family>> {
protected:
    void SetUp() override {
        ChassisFixture::SetUp();
        m_watchdog = framework::CTaskManager::Instance().Schedule(RUN_LIMIT_MS, [this] {
            ADD_FAILURE() << "the run did not end within " << RUN_LIMIT_MS << " ms";
            if (m_command) m_command->SetProgressCancelled(true);
            m_port->SetOnline(false);
        });
    }
    void TearDown() override {
        framework::CTaskManager::Instance().Cancel(m_watchdog);
        framework::CTaskManager::Instance().Cancel(m_offline);
        if (m_command) m_command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        Rpc().GetFaultInjector().Clear();
        ChassisFixture::TearDown();
    }

    // The host whose gateway the fault hits, and the other host, of the family.
    void AddHosts(Family family) {
        m_port = &AddPort();
        if (family == Family::Ipv4) {
            m_faultedGateway = common::CIpAddress("10.0.0.1");
            m_faulted = Watch("faulted", AddIpv4Host(*m_port, {"10.0.0.2", "10.0.0.1"}));
            m_other = Watch("other", AddIpv4Host(*m_port, {"10.0.1.2", "10.0.1.1"}));
        } else {
            m_faultedGateway = common::CIpv6Address("2001:db8::1");
            m_faulted = Watch("faulted", AddIpv6Host(*m_port, {"2001:db8::2", "2001:db8::1"}));
            m_other = Watch("other", AddIpv6Host(*m_port, {"2001:db8:1::2", "2001:db8:1::1"}));
        }
    }
    void TakeOfflineAfter(std::uint64_t ms) {
        m_offline = framework::CTaskManager::Instance().Schedule(ms, [this] { m_port->SetOnline(false); });
    }
    void Arrange(Fault fault, Family family) {
        chassis::CNeighbourScript& gateway = Dut(*m_port).Neighbour({}, m_faultedGateway);
        core::CRpcFaultInjector& injector = Rpc().GetFaultInjector();
        switch (fault) {
        case Fault::SilentGateway: gateway.answers = false; break;
        case Fault::LateAnswer: gateway.answerDelayMs = AFTER_THE_TIME_OUT_MS; break;
        case Fault::AnswerWithinTheTimeOut: gateway.answerDelayMs = WITHIN_THE_TIME_OUT_MS; break;
        case Fault::IlFaultReply: injector.FaultRequest(kStart, 3, "no resources", 1); break;
        case Fault::DroppedStartReply: injector.DropReply(kStart, 1); break;
        case Fault::DroppedStateNotification: injector.DropNotification(kStateNotification, 1); break;
        case Fault::OfflineMidJob:
            // The other gateway has been heard by then; this one would answer later.
            gateway.answerDelayMs = 2500;
            TakeOfflineAfter(1500);
            break;
        case Fault::OfflineBeforeTheStartAnswer:
            injector.HoldReply(kStart, 1);
            TakeOfflineAfter(100);
            break;
        case Fault::DuplicateGatewayMac: gateway.secondMac = common::CMacAddress("00:00:5e:00:09:99"); break;
        case Fault::MalformedAnswer:
            if (family == Family::Ipv4)
                gateway.arpFault = chassis::ArpFault::Operation;
            else
                gateway.ndFault = chassis::NdFault::Checksum;
            break;
        }
    }
    // Runs the start as a script does, waiting for its end; meanwhile reads the job's notifier off the
    // port's items (once the IL has taken the start).
    void Run() {
        m_command = dynamic_cast<framework::CCommand*>(
            framework::CScriptableCreator::Create("ArpNdStartCommand", &Builder().Project()));
        ASSERT_NE(m_command, nullptr);
        m_command->Set("HandleList", std::to_string(m_port->GetObjectHandle()));
        m_command->Set("WaitForArpToFinish", "true");
        const framework::CTaskManager::TaskId look = framework::CTaskManager::Instance().Schedule(
            JOB_LOOK_MS, [this] { m_jobNotifiers = Interfaces(*m_port).notifiers; });
        m_command->Execute(false);
        framework::CTaskManager::Instance().Cancel(look);
    }
    Counts Report() const { return CountsOf(*m_port); }
    static void ExpectGateway(const Watched& host, bool resolved) {
        SCOPED_TRACE(host.name);
        EXPECT_EQ(host.state(), resolved ? RESOLVED : RESOLVE_FAILED);
        EXPECT_EQ(host.mac(), resolved ? host.gatewayMac : common::CMacAddress());
    }
    // Counts add up and agree with the interfaces' states.
    void ExpectReportAgreesWithInterfaces() {
        const Counts report = Report();
        EXPECT_EQ(report.attempted, report.successful + report.failed) << report;
        std::uint32_t resolved = 0, failed = 0;
        for (const Watched* host : {&m_faulted, &m_other}) {
            resolved += host->state() == RESOLVED ? 1 : 0;
            failed += host->state() == RESOLVE_FAILED ? 1 : 0;
        }
        EXPECT_EQ(resolved, report.successful) << report;
        EXPECT_EQ(failed, report.failed) << report;
    }
    // Nothing of the run is left: no reply outstanding, the job's notifier gone from the IL event handler
    // and from the port's items, and the port's registration holds the notifiers it held before the run.
    void ExpectNothingLeftBehind(const arp::CLearningDb::HandleVec& portNotifiersBefore) {
        EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
        for (std::uint32_t notifier : m_jobNotifiers)
            EXPECT_FALSE(notifier != 0 && Handler().HasNotifier(notifier)) << "the job's notifier " << notifier;
        for (std::uint32_t notifier : Interfaces(*m_port).notifiers) EXPECT_EQ(notifier, 0u) << "an item's notifier";
        if (m_port->GetOnline())
            EXPECT_EQ(Handler().GetPortNotifiers(m_port->GetObjectHandle()), portNotifiersBefore);
        else
            EXPECT_FALSE(Handler().HasPortRegistration(m_port->GetObjectHandle())) << "the port is offline";
        // A job whose port went offline has no record left to release its notifier from, and says
        // nothing about it.
        for (const framework::LogRecord& record : Log().Records())
            EXPECT_EQ(record.text.find("Notification for invalid port"), std::string::npos) << record.FormatLine();
    }

    core::CPort* m_port = nullptr;
    arp::CLearningDb::HandleVec m_jobNotifiers;
    chassis::AnyIpAddress m_faultedGateway;
    Watched m_faulted, m_other;
    framework::CCommand* m_command = nullptr;
    framework::CTaskManager::TaskId m_watchdog = 0;
    framework::CTaskManager::TaskId m_offline = 0;
};

TEST_P(FaultMatrix, EndsInBoundedTimeWithAgreeingReportAndNothingLeftBehind) {
    const auto& [c, family] = GetParam();
    AddHosts(family);
    Apply();
    const arp::CLearningDb::HandleVec portNotifiers = Handler().GetPortNotifiers(m_port->GetObjectHandle());
    Arrange(c.fault, family);

    const std::uint64_t start = framework::CClock::NowMs();
    Run();
    const std::uint64_t took = framework::CClock::NowMs() - start;

    EXPECT_LE(took, c.boundMs);
    EXPECT_EQ(m_command->Get("ArpNdState"), c.arpNdState);
    EXPECT_EQ(Report(), c.report);
    ExpectGateway(m_faulted, c.faultedResolves);
    ExpectGateway(m_other, c.otherResolves);
    ExpectReportAgreesWithInterfaces();
    ExpectNothingLeftBehind(portNotifiers);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultMatrix, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(Family::Ipv4, Family::Ipv6)),
    [](const ::testing::TestParamInfo<std::tuple<MatrixCase, Family>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Family::Ipv4 ? "Ipv4" : "Ipv6");
    });

}  // namespace
}  // namespace zel::e2e
