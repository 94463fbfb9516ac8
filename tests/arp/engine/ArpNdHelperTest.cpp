// The ARP/ND job of one port: its start, its states, its accounting and what it writes into the data
// model and the port's ArpNdReport, against a port whose peer answers like the IL.
#include "LearningApplyFixture.h"
#include "LearningOutcomes.h"

#include "CArpNdHelper.h"
#include "model/CArpNdReport.h"
#include "model/ReportProperties.h"

#include <framework/CTaskManager.h>

#include <gmock/gmock.h>

#include <functional>
#include <memory>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using LearningState = LearningOutcomes::LearningState;
using HandleVec = CArpNdHelper::HandleVec;
namespace wire = chassis::il::wire;

// SetUp raises these loggers to debug, so tests can match debug, info, warning and error texts by
// logger name. The job reports its start errors under both the dev and the user name, which
// LoggedOnBoth checks.
const std::string kJobDev = "content.learning.ArpNdHelper";
const std::string kJobUser = "user.arpnd.ArpNdHelper";
const std::string kHandlerDev = "content.learning.IlEventHandler";
const common::CMacAddress kOwnMac("02:10:92:00:00:02");
const common::CMacAddress kOwnMac6("02:10:92:00:00:06");
const common::CMacAddress kZeroMac = CLearningNiUtils::m_zeroMac;

core::CRpcManager& Rpc() { return core::CRpcManager::Instance(); }

// A port with one device (an IPv4 and an IPv6 interface) and one stream block, applied, whose peer
// answers StartLearning and reports outcomes as LearningOutcomes is told.
class ArpNdHelperTest : public LearningApplyFixture {
protected:
    // The model is complete before Apply, and LearningOutcomes is attached to the applied port's
    // peer last, before a test makes a job. One IPv4 interface, one IPv6 interface and one stream
    // block make three items, which is where the attempted count of 3 in the tests below comes
    // from.
    void SetUp() override {
        LearningApplyFixture::SetUp();
        for (const std::string& name : {kJobDev, kJobUser, kHandlerDev})
            testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
        m_port = &AddPort();
        core::CEmulatedDevice& device = Builder().AddDevice(*m_port);
        m_ipv4 = &Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"),
                                         kOwnMac);
        m_ipv6 = &Builder().AddIpv6Stack(device, common::CIpv6Address("2001:db8::2"),
                                         common::CIpv6Address("2001:db8::1"), kOwnMac6);
        m_block = &Builder().AddStreamBlock(*m_port);
        Apply();
        m_outcomes = std::make_unique<LearningOutcomes>(Peer(*m_port), PortHandle());
    }
    void TearDown() override {
        // Jobs go first, while the port, its report and the delegate they point to still exist,
        // because destroying a job writes to the report. The fault injector belongs to the shared
        // RPC manager, so a rule left there could reach the next test. Wait then drains
        // outstanding answers, so the status check below also covers a late callback.
        m_jobs.clear();
        Rpc().GetFaultInjector().Clear();
        Rpc().Wait();
        EXPECT_EQ(m_statusCalls, 0) << "the job keeps the command's delegate and never calls it";
        LearningApplyFixture::TearDown();
    }

    std::uint32_t PortHandle() const { return m_port->GetObjectHandle(); }
    // Translates a model handle into the handle the IL knows. The lists in PortItems are parallel,
    // so the position in interfaces selects the entry in ilHandles. An interface that is not found
    // records a non-fatal failure and yields 0, and the test goes on.
    std::uint32_t IlHandleOf(const framework::CScriptable& interface) {
        const PortItems items = Interfaces(*m_port);
        for (std::size_t i = 0; i < items.interfaces.size(); ++i)
            if (items.interfaces[i] == interface.GetObjectHandle()) return items.ilHandles[i];
        ADD_FAILURE() << "no IL handle";
        return 0;
    }
    HandleVec IlHandles() { return Interfaces(*m_port).ilHandles; }
    // The block's object handle doubles as its stream index: the requests checked below carry this
    // same value in streamBlockIndexList.
    std::uint32_t BlockIndex() const { return m_block->GetObjectHandle(); }

    // A job over the port's interfaces and stream blocks, as the start command makes it.
    CArpNdHelper& Job(bool withInterfaces = true, bool withStreamBlocks = true) {
        return Job(*m_port, withInterfaces, withStreamBlocks);
    }
    // Builds the parallel lists the job needs: position i of interfaces, ilHandles and targets
    // describes one interface. A group that is switched off leaves its lists empty and therefore
    // equal in length, which a start requires; unequal lists end in START_FAILED.
    CArpNdHelper& Job(const core::CPort& port, bool withInterfaces = true, bool withStreamBlocks = true) {
        HandleVec interfaces, ilHandles, streamBlocks, streamIndexes, notifiers;
        CArpNdHelper::IfListVec targets;
        if (withInterfaces) {
            const PortItems items = Interfaces(port);
            interfaces = items.interfaces;
            ilHandles = items.ilHandles;
            for (std::size_t i = 0; i < interfaces.size(); ++i) {
                learning_1_bll::IfListEntry_t& entry = targets.emplace_back();
                // Two handle spaces meet here: the entry carries the IL handle that goes out in
                // the request, while the target address is looked up by the model handle of the
                // same interface.
                entry.ifHandle = items.ilHandles[i];
                EXPECT_TRUE(CLearningNiUtils::GetTargetAddress(interfaces[i], entry.targetAddress));
            }
        }
        // The notifiers are an extra result of this query; the job takes just the blocks and their
        // indexes.
        if (withStreamBlocks)
            Db().GetAllStreamBlocksOnPort(port.GetObjectHandle(), streamBlocks, streamIndexes, notifiers);
        return Keep(std::make_unique<CArpNdHelper>(port.GetObjectHandle(), &m_status, Timing(), interfaces, ilHandles,
                                                   targets, streamBlocks, streamIndexes));
    }
    // The fixture owns the job. The returned reference survives growth of m_jobs, since the vector
    // moves pointers and not jobs, but it dangles after m_jobs.clear(). That is why tests copy the
    // notifier id first and read the report, not the job, afterwards.
    CArpNdHelper& Keep(std::unique_ptr<CArpNdHelper> job) { return *m_jobs.emplace_back(std::move(job)); }
    static CArpNdHelper::LearningTiming Timing() { return CArpNdHelper::LearningTiming::OfActiveProject(); }
    // Sends the start and delivers its answer.
    static void Start(CArpNdHelper& job) {
        job.StartLearning();
        Rpc().Wait();
    }
    // Delivers what the peer reports after an answer.
    static void Deliver() { framework::CTaskManager::Instance().CtmYield(LearningOutcomes::REPORT_DELAY_MS); }

    CArpNdReport& Report() { return Report(*m_port); }
    static CArpNdReport& Report(const core::CPort& port) {
        return *dynamic_cast<CArpNdReport*>(port.GetObject(CArpNdReport::CLASS_ID));
    }
    // The field order matters, because the tests write the triples as attempted, successful,
    // failed: {3, 2, 1} is three items of which one failed. The defaulted comparison lets one
    // EXPECT_EQ check all three.
    struct Counts {
        std::uint32_t attempted, successful, failed;
        friend bool operator==(const Counts&, const Counts&) = default;
    };
    // Reads what was written to the port's report, which can lag behind the job's own
    // GetSuccessful and GetFailed: results that arrive while the job runs reach the report when
    // the job is destroyed.
    Counts ReportCounts() {
        return {Report().GetAttemptedArpNdCount(), Report().GetSuccessfulArpNdCount(), Report().GetFailedArpNdCount()};
    }
    bool LoggedOnBoth(int level, const std::string& text) {
        return Logged(kJobDev, level, text) && Logged(kJobUser, level, text);
    }
    // Counts over the peer's whole request log, so callers take a value before an action and
    // compare it with the value after.
    std::size_t StopRequests() {
        std::size_t count = 0;
        for (const std::string& name : Peer(*m_port).GetRequestNames()) count += name == "learning_1.StopLearning";
        return count;
    }

    core::CPort* m_port = nullptr;
    core::CIpv4If* m_ipv4 = nullptr;
    core::CIpv6If* m_ipv6 = nullptr;
    l2l3::CStreamBlock* m_block = nullptr;
    std::unique_ptr<LearningOutcomes> m_outcomes;
    // Members are destroyed in reverse order, so m_status would go before the jobs that hold its
    // address. TearDown clears this vector explicitly to keep the delegate alive for as long as a
    // job exists.
    std::vector<std::unique_ptr<CArpNdHelper>> m_jobs;
    void OnStatus(std::uint8_t) { ++m_statusCalls; }
    int m_statusCalls = 0;
    CArpNdHelper::StatusDelegate m_status{this, &ArpNdHelperTest::OnStatus};
};

// Reporting is off, so the peer answers the start but sends no outcomes, and the job stays where
// the answer puts it. The test looks at two moments: after the send, with the job in STARTED, and
// after Rpc().Wait() has delivered the answer, with the job in IN_PROGRESS.
TEST_F(ArpNdHelperTest, StartSendsOneRequestForEveryItemAndMarksTheReportInProgress) {
    m_outcomes->SetReporting(false);
    CArpNdHelper& job = Job();
    EXPECT_EQ(job.GetStatusDelegate(), &m_status);
    EXPECT_EQ(job.GetAttempted(), 3u);
    EXPECT_EQ(job.GetState(), ILearningHelper::NOT_STARTED);
    ASSERT_TRUE(job.StartLearning());
    EXPECT_EQ(job.GetState(), ILearningHelper::STARTED) << "the answer is still outstanding";
    EXPECT_NE(job.GetNotifierId(), 0u);

    // The request is already in the peer's log although its answer has not been delivered, so its
    // content can be checked while the job is still in STARTED.
    const wire::StartLearningRequest request =
        wire::ReadStartLearningRequest(LastRequest(*m_port, "learning_1.StartLearning"));
    EXPECT_THAT(request.streamBlockIndexList, ElementsAre(BlockIndex()));
    ASSERT_EQ(request.ifList.size(), 2u);
    EXPECT_EQ(request.ifList[0].ifHandle, IlHandleOf(*m_ipv4));
    EXPECT_EQ(request.ifList[0].targetAddress.kind, wire::TargetKind::Ipv4);
    // Both address kinds share one array sized for IPv6. An IPv4 target occupies its first four
    // bytes, so only those are compared here, while the IPv6 gateway below is compared over the
    // full array.
    EXPECT_THAT(std::vector<std::uint8_t>(request.ifList[0].targetAddress.bytes.begin(),
                                          request.ifList[0].targetAddress.bytes.begin() + 4),
                ElementsAre(10, 0, 0, 1));
    EXPECT_EQ(request.ifList[1].ifHandle, IlHandleOf(*m_ipv6));
    EXPECT_EQ(request.ifList[1].targetAddress.kind, wire::TargetKind::Ipv6);
    wire::Ipv6Bytes gateway{};
    common::CIpv6Address("2001:db8::1").CopyTo(gateway.data());
    EXPECT_EQ(request.ifList[1].targetAddress.bytes, gateway);
    EXPECT_FALSE(request.reqAsyncNotification);
    // The notifier id ties the request to the later state notifications. After the answer the same
    // id is found on both interfaces, which is how the port's record shows which job holds them.
    EXPECT_EQ(request.bllAsyncNotifierId, job.GetNotifierId());
    EXPECT_EQ(Report().GetArpNdStatus(), ReportStatus::INPROGRESS);
    // The start writes the attempted count at once and sets the other two to zero, so the report
    // does not show the results of an earlier run while this one is going on.
    EXPECT_EQ(ReportCounts(), (Counts{3, 0, 0}));

    Rpc().Wait();
    EXPECT_EQ(job.GetState(), ILearningHelper::IN_PROGRESS);
    EXPECT_EQ(job.GetPendingInterfaces().size(), 2u);
    EXPECT_EQ(job.GetPendingStreamBlocks().size(), 1u);
    EXPECT_EQ(m_ipv4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_IN_PROGRESS);
    EXPECT_THAT(Interfaces(*m_port).notifiers, ElementsAre(job.GetNotifierId(), job.GetNotifierId()));
    EXPECT_TRUE(Db().IsArpInProgressOnSb(PortHandle(), m_block->GetObjectHandle()));
}

// One failed item is enough to end the job in FAILED. In "an interface fails", IPv4 fails while
// IPv6 and the block resolve: 3 attempted, 2 successful, 1 failed, and the IPv4 interface has a
// zero gateway MAC. In the ipv4Resolve column 0 is the resolved state and 2 the failed one. Idle
// is a final result here and counts as a failure.
TEST_F(ArpNdHelperTest, OutcomesDecideTheEndStateTheReportAndTheCounts) {
    struct Case {
        const char* name;
        LearningState ipv4, ipv6, block;
        std::uint8_t jobState;
        std::uint8_t reportStatus;
        Counts counts;
        std::uint8_t ipv4Resolve;
        common::CMacAddress ipv4Mac;
        bool blockResolved;
    };
    const Case cases[] = {
        {"all resolve", LearningState::Successful, LearningState::Successful, LearningState::Successful,
         ILearningHelper::SUCCEEDED, ReportStatus::SUCCESSFUL, {3, 3, 0}, 0, kLearnedMac, true},
        {"an interface fails", LearningState::Failure, LearningState::Successful, LearningState::Successful,
         ILearningHelper::FAILED, ReportStatus::FAILURE, {3, 2, 1}, 2, kZeroMac, true},
        {"idle counts as failed", LearningState::Idle, LearningState::Successful, LearningState::Successful,
         ILearningHelper::FAILED, ReportStatus::FAILURE, {3, 2, 1}, 2, kZeroMac, true},
        {"the stream block fails", LearningState::Successful, LearningState::Successful, LearningState::Failure,
         ILearningHelper::FAILED, ReportStatus::FAILURE, {3, 2, 1}, 0, kLearnedMac, false},
        {"everything fails", LearningState::Failure, LearningState::Idle, LearningState::Idle,
         ILearningHelper::FAILED, ReportStatus::FAILURE, {3, 0, 3}, 2, kZeroMac, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one port and one LearningOutcomes, so each sets all three states before
        // its start; otherwise a failure scripted by one case would carry over to the next.
        m_outcomes->SetInterfaceState(IlHandleOf(*m_ipv4), c.ipv4);
        m_outcomes->SetInterfaceState(IlHandleOf(*m_ipv6), c.ipv6);
        m_outcomes->SetStreamState(BlockIndex(), c.block);
        CArpNdHelper& job = Job();
        Start(job);
        Deliver();
        EXPECT_EQ(job.GetState(), c.jobState);
        EXPECT_EQ(Report().GetArpNdStatus(), c.reportStatus);
        EXPECT_EQ(ReportCounts(), (Counts{3, 0, 0})) << "counts are written when the job is cleaned up";
        EXPECT_EQ(m_ipv4->GetGatewayMacResolveState(), c.ipv4Resolve);
        EXPECT_EQ(m_ipv4->GetGatewayMac(), c.ipv4Mac);
        EXPECT_EQ(m_block->GetIsArpResolved(), c.blockResolved);
        // A block that began learning and failed raises its alarm, and one that resolves clears
        // it, so the alarm is the inverse of the resolved flag in these cases.
        EXPECT_EQ(m_block->GetArpAlarm(), !c.blockResolved);
        EXPECT_THAT(Interfaces(*m_port).notifiers, ElementsAre(0u, 0u)) << "the items left the job's notifier";
        EXPECT_FALSE(Db().IsArpInProgressOnSb(PortHandle(), m_block->GetObjectHandle()));
        // Destroying the job moves its tally into the report: {3, 0, 0} before this line, the
        // case's counts after it. The report status was already final and must not change.
        m_jobs.clear();
        EXPECT_EQ(ReportCounts(), c.counts);
        EXPECT_EQ(Report().GetArpNdStatus(), c.reportStatus);
    }
    EXPECT_TRUE(Logged(kJobDev, framework::LOG_INFO, "New MAC for interface is : " + kLearnedMac.ToString()));
}

// The port's record writes every entry of a notification, then the job writes the result it took again:
// an interface still learning, then resolved, in one notification ends resolved.
TEST_F(ArpNdHelperTest, AnInterfaceNamedTwiceInOneNotificationKeepsItsResult) {
    // With reporting off, the hand-built notification below is the only one to arrive. The job
    // leaves out the stream block, so two interface results are enough to finish it.
    m_outcomes->SetReporting(false);
    CArpNdHelper& job = Job(true, false);
    Start(job);
    const auto notifiers = Handler().GetPortNotifiers(PortHandle());
    ASSERT_FALSE(notifiers.empty());
    wire::StateNotification state;
    state.bllAsyncNotifierId = notifiers.front();
    // The three lists are parallel. Entry 0 says IPv4 is still learning and has a zero MAC, entry
    // 1 says it resolved with the learned MAC, and entry 2 resolves IPv6. Had entry 0 prevailed,
    // IPv4 would be left unresolved without a MAC and the job would not reach SUCCEEDED.
    state.ifHandleList = {IlHandleOf(*m_ipv4), IlHandleOf(*m_ipv4), IlHandleOf(*m_ipv6)};
    state.ifLearningStateList = {LearningState::LearningMac, LearningState::Successful, LearningState::Successful};
    state.ifLearnedMacList = {wire::MacBytes{}, kLearnedMacBytes, kLearnedMacBytes};
    wynrpc::Message notification;
    wire::WriteStateNotification(notification, state);
    Peer(*m_port).Notify(notification.get_request_name(), notification);
    Deliver();
    EXPECT_EQ(job.GetState(), ILearningHelper::SUCCEEDED);
    EXPECT_EQ(m_ipv4->GetGatewayMacResolveState(), 0);
    EXPECT_EQ(m_ipv4->GetGatewayMac(), kLearnedMac);
}

// Only a final result takes an interface off the pending list. The four intermediate states are
// sent for both interfaces in turn, and each must leave both pending. SetReporting(false) stops
// the automatic reports, while the explicit Notify calls still go out.
TEST_F(ArpNdHelperTest, LearningAndRetryingKeepAnInterfacePendingUntilItsResult) {
    const std::uint32_t ipv4 = IlHandleOf(*m_ipv4);
    const std::uint32_t ipv6 = IlHandleOf(*m_ipv6);
    const LearningState pendingStates[] = {LearningState::LearningMac, LearningState::RetryingMac,
                                           LearningState::LearningGateway, LearningState::RetryingGateway};
    m_outcomes->SetReporting(false);
    CArpNdHelper& job = Job(true, false);
    Start(job);
    for (LearningState state : pendingStates) {
        SCOPED_TRACE(static_cast<int>(state));
        m_outcomes->SetInterfaceState(ipv4, state);
        m_outcomes->SetInterfaceState(ipv6, state);
        m_outcomes->Notify({}, {ipv4, ipv6});
        Deliver();
        EXPECT_EQ(job.GetState(), ILearningHelper::IN_PROGRESS);
        EXPECT_EQ(job.GetPendingInterfaces().size(), 2u);
    }
    m_outcomes->SetInterfaceState(ipv4, LearningState::Successful);
    m_outcomes->Notify({}, {ipv4});
    Deliver();
    EXPECT_EQ(job.GetSuccessful(), 1u);
    EXPECT_EQ(m_ipv4->GetGatewayMac(), kLearnedMac);
    EXPECT_EQ(m_ipv4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVED);
    EXPECT_EQ(job.GetState(), ILearningHelper::IN_PROGRESS) << "the IPv6 interface is still pending";

    // A second result for the finished interface is not counted again.
    m_outcomes->SetInterfaceState(ipv4, LearningState::Failure);
    m_outcomes->SetInterfaceState(ipv6, LearningState::Successful);
    // The notification carries an ignored entry followed by a valid one. The finished IPv4
    // interface is no longer pending, so its failure is logged and dropped, and IPv6 is still
    // processed: 2 successful, 0 failed, and the job succeeds.
    m_outcomes->Notify({}, {ipv4, ipv6});
    Deliver();
    EXPECT_TRUE(Logged(kJobDev, framework::LOG_INFO,
                       "Ignoring un-known handle ( " + std::to_string(ipv4) + " ) in Learning State notification"));
    EXPECT_EQ(job.GetState(), ILearningHelper::SUCCEEDED);
    EXPECT_EQ(job.GetSuccessful(), 2u);
    EXPECT_EQ(job.GetFailed(), 0u);
    EXPECT_EQ(Report().GetArpNdStatus(), ReportStatus::SUCCESSFUL);
}

// A size of 0 in the start answer fails the block straight away. Reporting is off and Deliver is
// not called, so the failure can come from nothing but the answer. With one block attempted and
// one failed, nothing stays pending and the job ends in FAILED, not START_FAILED, because the
// start itself was accepted.
TEST_F(ArpNdHelperTest, StreamBlocksWithoutSizeFailInTheStartAnswer) {
    m_outcomes->SetStreamSize(BlockIndex(), 0);
    m_outcomes->SetReporting(false);
    CArpNdHelper& job = Job(false, true);
    Start(job);
    EXPECT_EQ(job.GetState(), ILearningHelper::FAILED);
    EXPECT_EQ(job.GetFailed(), job.GetAttempted());
    EXPECT_TRUE(job.GetPendingStreamBlocks().empty());
    EXPECT_FALSE(m_block->GetArpAlarm()) << "a block that never started raises no alarm";
    EXPECT_FALSE(Db().IsArpInProgressOnSb(PortHandle(), m_block->GetObjectHandle()));
    EXPECT_EQ(Report().GetArpNdStatus(), ReportStatus::FAILURE);
}

// A job starts once. The refusal sends nothing, so the peer still has a single start request, and
// the run in progress is not disturbed.
TEST_F(ArpNdHelperTest, ASecondStartIsRefused) {
    m_outcomes->SetReporting(false);
    CArpNdHelper& job = Job();
    Start(job);
    EXPECT_FALSE(job.StartLearning());
    EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, "Cannot Re-start learning on port " + std::to_string(PortHandle())));
    EXPECT_EQ(job.GetState(), ILearningHelper::IN_PROGRESS);
    const auto names = Peer(*m_port).GetRequestNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "learning_1.StartLearning"), 1);
}

// Covers starts that fail before anything is sent: StartLearning returns false, the job ends in
// START_FAILED without a notifier, and the report shows a failure. Each case builds its job inside
// the loop, so a send refusal is armed immediately before the start it is meant for.
TEST_F(ArpNdHelperTest, AStartThatCannotBeSentFailsTheJobAndTheReport) {
    testsupport::ProjectBuilder::PortOptions offline;
    offline.online = false;
    core::CPort& unrecorded = AddPort(offline);
    Apply();
    // The last case depends on this port existing in the model but not in the learning database,
    // so the condition is checked before the table runs.
    ASSERT_FALSE(Db().HasPort(unrecorded.GetObjectHandle()));
    struct Case {
        const char* name;
        std::function<CArpNdHelper&()> make;
        std::string error;
        core::CPort* port;
    };
    const Case cases[] = {
        {"lists of unequal length",
         [&]() -> CArpNdHelper& {
             const PortItems items = Interfaces(*m_port);
             // Two interfaces and two IL handles stand against a target list with a single entry.
             return Keep(std::make_unique<CArpNdHelper>(PortHandle(), &m_status, Timing(), items.interfaces,
                                                        items.ilHandles, CArpNdHelper::IfListVec(1), HandleVec{},
                                                        HandleVec{}));
         },
         "Internal Error: In-compatile sizes of lists of interface information", m_port},
        {"stream lists of unequal length",
         [&]() -> CArpNdHelper& {
             return Keep(std::make_unique<CArpNdHelper>(PortHandle(), &m_status, Timing(), HandleVec{}, HandleVec{},
                                                        CArpNdHelper::IfListVec{}, HandleVec{BlockIndex()},
                                                        HandleVec{}));
         },
         "Internal Error: In-compatile sizes of lists of interface information", m_port},
        {"the send is refused",
         [&]() -> CArpNdHelper& {
             Rpc().GetFaultInjector().RefuseSend("learning_1.StartLearning", 1);
             return Job();
         },
         "Unable to Start ARP/ND on port " + std::to_string(PortHandle()), m_port},
        {"a port the learning database does not hold",
         [&]() -> CArpNdHelper& {
             // The lists have equal lengths here, so the start passes the length check and gets as
             // far as looking for the port's notifier.
             return Keep(std::make_unique<CArpNdHelper>(unrecorded.GetObjectHandle(), &m_status, Timing(),
                                                        HandleVec{}, HandleVec{}, CArpNdHelper::IfListVec{},
                                                        HandleVec{BlockIndex()}, HandleVec{BlockIndex()}));
         },
         "No learning state notifier on port " + unrecorded.GetDisplayName() + ": ARP/ND cannot run there",
         &unrecorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report(*c.port).SetArpNdStatus(ReportStatus::SUCCESSFUL);  // what an earlier run left
        const std::size_t requestsBefore = Peer(*m_port).GetRequests().size();
        CArpNdHelper& job = c.make();
        EXPECT_FALSE(job.StartLearning());
        EXPECT_EQ(job.GetState(), ILearningHelper::START_FAILED);
        EXPECT_EQ(job.GetNotifierId(), 0u);
        EXPECT_TRUE(LoggedOnBoth(framework::LOG_ERROR, c.error));
        EXPECT_EQ(Peer(*m_port).GetRequests().size(), requestsBefore) << "nothing reached the IL";
        EXPECT_EQ(Report(*c.port).GetArpNdStatus(), ReportStatus::FAILURE) << "not the status of an earlier run";
        m_jobs.clear();
    }
}

// Here the request does go out, so StartLearning returns true and the failure arrives with the
// answer, inside Rpc().Wait(). The job must then undo what the start did: release its notifier,
// take the report out of INPROGRESS and count every item as failed.
TEST_F(ArpNdHelperTest, AStartTheIlRefusesFailsTheJobAndTheReport) {
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"the IL answers with a fault", [&] { Peer(*m_port).Fault("learning_1.StartLearning", 17, "refused"); }},
        {"the RPC layer faults the request",
         [&] { Rpc().GetFaultInjector().FaultRequest("learning_1.StartLearning", 5, "lost", 1); }},
        {"the answer cannot be read", [&] { Peer(*m_port).Answer("learning_1.StartLearning"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with fresh outcomes, and its script runs afterwards to change how the
        // start request turns out.
        m_outcomes = std::make_unique<LearningOutcomes>(Peer(*m_port), PortHandle());
        c.script();
        CArpNdHelper& job = Job();
        ASSERT_TRUE(job.StartLearning());
        // Saved before the answer arrives, because the job resets its id to 0 when the start fails
        // and the handler could then not be asked about the old one.
        const std::uint32_t notifier = job.GetNotifierId();
        Rpc().Wait();
        EXPECT_EQ(job.GetState(), ILearningHelper::START_FAILED);
        EXPECT_EQ(job.GetNotifierId(), 0u);
        EXPECT_FALSE(Handler().HasNotifier(notifier));
        EXPECT_EQ(Report().GetArpNdStatus(), ReportStatus::FAILURE) << "not left in progress";
        // Unlike a run that ends through notifications, a refused start writes the failed count to
        // the report at once, while the job still exists.
        EXPECT_EQ(ReportCounts(), (Counts{3, 0, 3})) << "every attempted item failed";
        EXPECT_NE(m_ipv4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_IN_PROGRESS);
        m_jobs.clear();
        EXPECT_EQ(Report().GetArpNdStatus(), ReportStatus::FAILURE);
    }
}

// Holding the answer leaves the job in STARTED when it is destroyed. Its destructor must remove
// the notifier, so that the late answer finds no callback and the handler drops it instead of
// calling into a freed job.
TEST_F(ArpNdHelperTest, AJobDestroyedBeforeItsStartAnswerNeverReceivesIt) {
    Peer(*m_port).Hold("learning_1.StartLearning");
    CArpNdHelper& job = Job();
    ASSERT_TRUE(job.StartLearning());
    const std::uint32_t notifier = job.GetNotifierId();
    m_jobs.clear();
    EXPECT_FALSE(Handler().HasNotifier(notifier));
    // No item had become pending yet, so destruction counts none as failed. Compare {3, 0, 3} when
    // a job is destroyed after its start answer.
    EXPECT_EQ(ReportCounts(), (Counts{3, 0, 0}));
    Peer(*m_port).ReleaseHeld();
    Rpc().Wait();
    Deliver();
    EXPECT_TRUE(Logged(kHandlerDev, framework::LOG_INFO,
                       "Received start arp interfaces response with no pending callback. Dropping."));
    // The dropped answer must still release its RPC context. The debug text below would show that
    // the job's callback ran, a check that relies on the debug level set in SetUp.
    EXPECT_EQ(Rpc().GetOutstandingContextCount(), 0u);
    EXPECT_FALSE(Logged(kJobDev, framework::LOG_DEBUG, "StartStatusCallback"));
}

// A stop names every item the job was built with, not just the pending ones, so the request looks
// the same before, during and after a run. It leaves the job's state to be decided by results.
TEST_F(ArpNdHelperTest, StopStopsEveryItemOfTheJobInEveryState) {
    struct Case {
        const char* name;
        std::function<void(CArpNdHelper&)> bringTo;
        std::uint8_t state;
    };
    const Case cases[] = {
        {"not started", [](CArpNdHelper&) {}, ILearningHelper::NOT_STARTED},
        {"finished",
         [](CArpNdHelper& job) {
             Start(job);
             Deliver();
         },
         ILearningHelper::SUCCEEDED},
        {"in progress",
         [&](CArpNdHelper& job) {
             m_outcomes->SetReporting(false);
             Start(job);
         },
         ILearningHelper::IN_PROGRESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArpNdHelper& job = Job();
        c.bringTo(job);
        const std::size_t before = StopRequests();
        EXPECT_TRUE(job.StopLearning());
        ASSERT_EQ(StopRequests(), before + 1);
        const wire::StreamAndInterfaceLists stop =
            wire::ReadStopLearningRequest(LastRequest(*m_port, "learning_1.StopLearning"));
        EXPECT_THAT(stop.ifHandleList, ElementsAreArray(IlHandles()));
        EXPECT_THAT(stop.streamBlockIndexList, ElementsAre(BlockIndex()));
        EXPECT_EQ(job.GetState(), c.state) << "stopping changes no state";
        // The string starts out filled, to show that GetReport overwrites it with an empty text.
        std::string report = "left over";
        EXPECT_TRUE(job.GetReport(report));
        EXPECT_EQ(report, "");
        Rpc().Wait();
        m_jobs.clear();
        // The "in progress" case turns reporting off; this restores it for whatever follows.
        m_outcomes->SetReporting(true);
    }
    Rpc().GetFaultInjector().RefuseSend("learning_1.StopLearning", 1);
    EXPECT_FALSE(Job().StopLearning()) << "false when the request did not go out";
}

// Abort takes one of two paths. While the job is in progress it fails the pending items locally
// and sends no stop request. In the other states tested it sends one stop request and leaves the
// state as it was.
TEST_F(ArpNdHelperTest, AbortFailsWhatIsPendingOrElseStops) {
    struct Case {
        const char* name;
        std::function<void(CArpNdHelper&)> bringTo;
        std::function<bool(CArpNdHelper&)> abort;
        std::uint8_t stateAfter;
        bool stops;
    };
    const auto abortDirectly = [](CArpNdHelper& job) { return job.AbortLearning(); };
    const auto inProgress = [&](CArpNdHelper& job) {
        m_outcomes->SetReporting(false);
        Start(job);
    };
    const Case cases[] = {
        {"in progress", inProgress, abortDirectly, ILearningHelper::FAILED, false},
        {"in progress, reset through the IL event handler", inProgress,
         [&](CArpNdHelper& job) {
             // Resetting the notifier through the handler must have the same effect as aborting
             // the job directly. It is given no result to check, so the case returns true.
             Handler().ResetNotifier(job.GetNotifierId());
             return true;
         },
         ILearningHelper::FAILED, false},
        {"not started", [](CArpNdHelper&) {}, abortDirectly, ILearningHelper::NOT_STARTED, true},
        {"finished",
         [](CArpNdHelper& job) {
             Start(job);
             Deliver();
         },
         abortDirectly, ILearningHelper::SUCCEEDED, true},
        {"start failed",
         [](CArpNdHelper& job) {
             // The refusal covers one send and is used up by the start, so the stop request that
             // the abort sends afterwards goes through.
             Rpc().GetFaultInjector().RefuseSend("learning_1.StartLearning", 1);
             job.StartLearning();
         },
         abortDirectly, ILearningHelper::START_FAILED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_outcomes->SetReporting(true);
        CArpNdHelper& job = Job();
        c.bringTo(job);
        // Taken after bringTo, so that the difference shows just what the abort sent.
        const std::size_t before = StopRequests();
        EXPECT_TRUE(c.abort(job));
        EXPECT_EQ(job.GetState(), c.stateAfter);
        EXPECT_EQ(StopRequests(), before + (c.stops ? 1 : 0));
        if (!c.stops) {
            EXPECT_EQ(job.GetFailed(), 3u);
            EXPECT_EQ(m_ipv4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED);
            EXPECT_EQ(m_ipv6->GetGatewayMac(), kZeroMac);
            EXPECT_EQ(Report().GetArpNdStatus(), ReportStatus::FAILURE);
        }
        Rpc().Wait();
        m_jobs.clear();
    }
}

// Items removed from the notifier count as failed at once, but the job goes on while IPv6 is
// pending. The later notification names the removed block as well as IPv6, and only IPv6 still
// counts: 2 failed plus 1 successful equals the 3 attempted, and the two failures make the end
// state FAILED.
TEST_F(ArpNdHelperTest, ItemsTakenFromThePortFailInTheJob) {
    m_outcomes->SetReporting(false);
    CArpNdHelper& job = Job();
    Start(job);
    Handler().DeleteNotifierInterfaces(job.GetNotifierId(), IlHandleOf(*m_ipv4));
    Handler().DeleteNotifierStreamBlocks(job.GetNotifierId(), BlockIndex());
    EXPECT_EQ(job.GetFailed(), 2u);
    EXPECT_EQ(m_ipv4->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED);
    EXPECT_EQ(job.GetState(), ILearningHelper::IN_PROGRESS);
    m_outcomes->Notify({BlockIndex()}, {IlHandleOf(*m_ipv6)});
    Deliver();
    EXPECT_EQ(job.GetSuccessful(), 1u);
    EXPECT_EQ(job.GetState(), ILearningHelper::FAILED);
    EXPECT_EQ(job.GetFailed() + job.GetSuccessful(), job.GetAttempted());
}

// Destroying a job in progress acts like an abort followed by cleanup: all three pending items
// fail, the interfaces lose their notifier, and the counts and the failure status reach the
// report.
TEST_F(ArpNdHelperTest, DestroyingAJobWithPendingItemsFailsThemAndWritesTheCounts) {
    m_outcomes->SetReporting(false);
    CArpNdHelper& job = Job();
    Start(job);
    const std::uint32_t notifier = job.GetNotifierId();
    m_jobs.clear();
    EXPECT_FALSE(Handler().HasNotifier(notifier));
    // Generic, because the two interface classes are separate types. The IPv4 class's state
    // constant serves for both.
    const auto expectFailed = [](const auto& ip) {
        EXPECT_EQ(ip.GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED);
        EXPECT_EQ(ip.GetGatewayMac(), kZeroMac);
    };
    expectFailed(*m_ipv4);
    expectFailed(*m_ipv6);
    EXPECT_EQ(ReportCounts(), (Counts{3, 0, 3}));
    EXPECT_EQ(Report().GetArpNdStatus(), ReportStatus::FAILURE);
    EXPECT_THAT(Interfaces(*m_port).notifiers, ElementsAre(0u, 0u));
}

// Both starts are sent before either answer is delivered, so the two jobs overlap. The second port
// has one interface, which fails, and no stream block; that failure must not touch the first
// port's job, report or gateway MAC.
TEST_F(ArpNdHelperTest, JobsOnTwoPortsProceedIndependently) {
    core::CPort& other = AddPort();
    core::CIpv4If& otherIpv4 = Builder().AddIpv4Stack(Builder().AddDevice(other), common::CIpAddress("10.0.1.2"),
                                                      common::CIpAddress("10.0.1.1"), kOwnMac);
    Apply();
    LearningOutcomes otherOutcomes(Peer(other), other.GetObjectHandle());
    const PortItems otherItems = Interfaces(other);
    ASSERT_EQ(otherItems.ilHandles.size(), 1u);
    otherOutcomes.SetInterfaceState(otherItems.ilHandles.front(), LearningState::Failure);
    CArpNdHelper& first = Job();
    CArpNdHelper& second = Job(other);
    first.StartLearning();
    second.StartLearning();
    Rpc().Wait();
    Deliver();
    EXPECT_EQ(first.GetState(), ILearningHelper::SUCCEEDED);
    EXPECT_EQ(second.GetState(), ILearningHelper::FAILED);
    EXPECT_EQ(Report().GetArpNdStatus(), ReportStatus::SUCCESSFUL);
    EXPECT_EQ(Report(other).GetArpNdStatus(), ReportStatus::FAILURE);
    EXPECT_EQ(otherIpv4.GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED);
    EXPECT_EQ(m_ipv4->GetGatewayMac(), kLearnedMac);
    // otherOutcomes is a local and is gone before TearDown runs, so the jobs are destroyed here,
    // while the outcomes of both ports still exist.
    m_jobs.clear();
}

// Calls the job directly, without the handler. The first three lists, for stream blocks, are
// empty; the next three are parallel, with one success and one failure for the two interfaces.
// Outside IN_PROGRESS the job logs two warnings and counts neither. The 0 in the second warning is
// NOT_STARTED.
TEST_F(ArpNdHelperTest, AStateNotificationOutsideProgressChangesNothing) {
    CArpNdHelper& job = Job(true, false);
    const MacAddressList macs(2);
    job.StateNotification({}, {}, {}, IlHandles(), {learning_1_bll::SUCCESSFUL, learning_1_bll::FAILURE}, macs);
    EXPECT_TRUE(Logged(kJobDev, framework::LOG_WARN,
                       "StateNotification: ArpNdHelper: Got state ntfy while Helper state is != IN_PROGRESS"));
    EXPECT_TRUE(Logged(kJobDev, framework::LOG_WARN, "StateNotification: ArpNdHelper: Current state is 0"));
    EXPECT_EQ(job.GetSuccessful() + job.GetFailed(), 0u);
    EXPECT_EQ(job.GetState(), ILearningHelper::NOT_STARTED);
}

}  // namespace
}  // namespace zel::arp::test
