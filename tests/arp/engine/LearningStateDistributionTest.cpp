// State notifications of a port's learning notifier: written into the interfaces and stream blocks,
// and cut into one slice per ARP/ND job whose notifier is registered on the items.
#include "LearningApplyFixture.h"

#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/ScriptableCast.h>

#include <algorithm>

#include <gmock/gmock.h>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wire::LearningState;

// Sends state notifications through a port's scripted peer and checks their two effects: the
// fields written into interfaces and stream blocks, and the slices handed to the jobs' callbacks.
// SetUp applies a port with one IPv4 interface and one stream block; notices then name the
// interface by its IL handle, 1001, and the block by its object handle. A test fills a notice
// addressed to the port's notifier, and Deliver sends it and yields so that it is handled before
// the checks. Jobs are registered on items already applied, and before the delivery they are to
// receive.
const common::CMacAddress kOwnMac("02:10:92:00:00:02");
const common::CMacAddress kLearned("00:00:5e:00:01:01");
// The same address as kLearned in wire form; the two have to be changed together, because notices
// carry this one and the checks compare with the other.
const wire::MacBytes kLearnedBytes{0x00, 0x00, 0x5e, 0x00, 0x01, 0x01};
// A value outside the states the tests expect to be written (0, 2, 3 and 4), so reading 9 back
// proves that a field was left alone.
constexpr std::uint8_t kUntouched = 9;

// One ARP/ND job's state callback: the slices it was given.
struct JobRecorder {
    // Keeps one slice per call, so the number of slices is the number of times the job was called.
    // Stream block states and MACs are not kept.
    void OnState(const HandleList& streamIndexes, const LearningStateList&, const MacAddressList&,
                 const HandleList& ilHandles, const LearningStateList& interfaceStates,
                 const MacAddressList& interfaceMacs) {
        // The order must match the fields of Slice: the first two lists have the same type, so
        // swapping them would still compile.
        slices.push_back({streamIndexes, ilHandles, interfaceStates, interfaceMacs});
    }
    struct Slice {
        HandleList streamIndexes;
        HandleList ilHandles;
        LearningStateList interfaceStates;
        MacAddressList interfaceMacs;
    };
    // Bound to this object's address, so a recorder is passed by reference and stays in place
    // while its job is registered.
    CArpNdIlEventHandler::StateCallback callback{this, &JobRecorder::OnState};
    std::vector<Slice> slices;
};

class StateDistribution : public LearningApplyFixture {
protected:
    void SetUp() override {
        LearningApplyFixture::SetUp();
        m_port = &AddPort();
        core::CEmulatedDevice& device = Builder().AddDevice(*m_port);
        m_ipv4 = &Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"),
                                         kOwnMac);
        m_block = &Builder().AddStreamBlock(*m_port);
        Apply();
        // Set after the apply, so that whatever the apply left in these fields cannot be mistaken
        // for the effect of a notification.
        m_ipv4->SetGatewayMacResolveState(kUntouched);
        m_ipv4->SetGatewayLearningState(kUntouched);
    }
    void TearDown() override {
        for (std::uint32_t job : m_jobs) Handler().RemoveNotifier(job);
        LearningApplyFixture::TearDown();
    }

    // Gives 0 when the port has no notifier. The tests rely on the first one being the port's own,
    // even while jobs hold notifiers on the same port.
    std::uint32_t PortNotifier() const {
        const auto notifiers = Handler().GetPortNotifiers(m_port->GetObjectHandle());
        return notifiers.empty() ? 0 : notifiers.front();
    }
    // A job's notifier, committed with the recorder's callback and registered on the items.
    std::uint32_t StartJob(JobRecorder& job, const CLearningDb::HandleVec& streamBlocks,
                           const CLearningDb::HandleVec& interfaces) {
        // The callback is committed before the notifier is registered on the items, so the job can
        // be called from the moment it follows them. Either list may be empty, and the job then
        // follows no items of that kind.
        const std::uint32_t notifier = Handler().AllocateNotifier(m_port->GetObjectHandle());
        Handler().CommitNotifier(notifier, &job.callback, nullptr, nullptr, nullptr);
        Db().RegisterStateNotification(m_port->GetObjectHandle(), notifier, streamBlocks, interfaces);
        m_jobs.push_back(notifier);
        return notifier;
    }
    void Deliver(const wire::StateNotification& state) {
        wynrpc::Message notification;
        wire::WriteStateNotification(notification, state);
        Peer(*m_port).Notify(notification.get_request_name(), notification);
        // Lets the task manager deliver the message; without the yield the checks would run before
        // the port's callback did.
        framework::CTaskManager::Instance().CtmYield(1);
    }
    // A notice for the one interface of SetUp. It carries a MAC whatever the state, so a test can
    // tell whether states other than success ignore it.
    wire::StateNotification InterfaceState(LearningState state) const {
        wire::StateNotification notice;
        notice.bllAsyncNotifierId = PortNotifier();
        notice.ifHandleList = {1001};
        notice.ifLearningStateList = {state};
        notice.ifLearnedMacList = {kLearnedBytes};
        return notice;
    }

    core::CPort* m_port = nullptr;
    core::CIpv4If* m_ipv4 = nullptr;
    l2l3::CStreamBlock* m_block = nullptr;
    std::vector<std::uint32_t> m_jobs;
};

TEST_F(StateDistribution, InterfaceStatesReachTheInterface) {
    struct Case {
        LearningState state;
        std::uint8_t resolveState;
        std::uint8_t gatewayState;
        common::CMacAddress gatewayMac;
    };
    const common::CMacAddress zero = CLearningNiUtils::m_zeroMac;
    // Success writes 0 to both states and takes the MAC; Failure and Idle write 2 to both. The two
    // MAC states touch just the resolve state and share the value 3, while the two gateway states
    // touch just the gateway state, with 3 for learning and 4 for retrying. In the rows expecting
    // zero, the notice still carries the learned MAC.
    const Case cases[] = {
        {LearningState::Successful, 0, 0, kLearned},
        {LearningState::Failure, 2, 2, zero},
        {LearningState::Idle, 2, 2, zero},
        {LearningState::LearningMac, 3, kUntouched, zero},
        {LearningState::RetryingMac, 3, kUntouched, zero},
        {LearningState::LearningGateway, kUntouched, 3, zero},
        {LearningState::RetryingGateway, kUntouched, 4, zero},
    };
    // With notifier 0 the notices would not be addressed to this port, and the rows that expect
    // untouched fields could hold for the wrong reason.
    ASSERT_NE(PortNotifier(), 0u);
    for (const Case& one : cases) {
        SCOPED_TRACE(static_cast<int>(one.state));
        // Reset before each row; otherwise the MAC from the first row would remain and the later
        // rows could not show that none was written.
        m_ipv4->SetGatewayMac(zero);
        m_ipv4->SetGatewayMacResolveState(kUntouched);
        m_ipv4->SetGatewayLearningState(kUntouched);
        Deliver(InterfaceState(one.state));
        EXPECT_EQ(m_ipv4->GetGatewayMacResolveState(), one.resolveState);
        EXPECT_EQ(m_ipv4->GetGatewayLearningState(), one.gatewayState);
        EXPECT_EQ(m_ipv4->GetGatewayMac(), one.gatewayMac);
    }
}

// An IPv4 layer stacked on another resolves through the lower one, the first IP layer from the wire,
// while its gateway learning state stays its own; put straight on Ethernet II (and changed, so that the
// apply sees it), through itself from the next apply on.
TEST_F(StateDistribution, AResultGoesToTheFirstIpLayerOfTheStackAsLastApplied) {
    core::CEmulatedDevice& device = Builder().AddDevice(*m_port);
    core::CIpv4If& lower = Builder().AddIpv4Stack(device, common::CIpAddress("10.0.1.2"),
                                                  common::CIpAddress("10.0.1.1"), kOwnMac);
    // Created by hand because it has to stand on the lower IPv4 layer, whereas AddIpv4Stack gives
    // an interface a stack of its own.
    auto& upper = *framework::ScriptableCast<core::CIpv4If>(
        framework::CScriptableCreator::Create(core::CIpv4If::CLASS_ID, &device));
    upper.SetGateway(common::CIpAddress("10.0.2.1"));
    upper.StackOn(lower);
    device.AddInterface(upper);
    Apply();
    // Reports success for the upper interface in both calls, so the difference in where the MAC
    // lands comes from the stacking alone.
    const auto deliverSuccessFor = [&](const common::CMacAddress& mac) {
        CLearningDb::HandleVec interfaces, ilHandles, notifiers;
        Db().GetAllInterfacesOnDevice(m_port->GetObjectHandle(), device.GetObjectHandle(), interfaces, ilHandles,
                                      notifiers);
        // The lists run in parallel: the upper interface's position in the first is the position
        // of its IL handle in the second. This avoids assuming which number the peer gave it.
        const auto at = std::find(interfaces.begin(), interfaces.end(), upper.GetObjectHandle());
        ASSERT_NE(at, interfaces.end());
        wire::StateNotification notice = InterfaceState(LearningState::Successful);
        notice.ifHandleList = {ilHandles[static_cast<std::size_t>(at - interfaces.begin())]};
        mac.CopyTo(notice.ifLearnedMacList[0].data());
        Deliver(notice);
    };
    const common::CMacAddress first("00:00:5e:00:01:0a");
    const common::CMacAddress second("00:00:5e:00:01:0b");

    lower.SetGatewayLearningState(kUntouched);
    upper.SetGatewayLearningState(kUntouched);
    deliverSuccessFor(first);
    // The notice named the upper interface, yet the MAC is written to the lower one. The gateway
    // state goes the other way: 0 in the upper, still 9 in the lower.
    EXPECT_EQ(lower.GetGatewayMac(), first);
    EXPECT_EQ(upper.GetGatewayMac(), CLearningNiUtils::m_zeroMac);
    EXPECT_EQ(upper.GetGatewayLearningState(), 0);
    EXPECT_EQ(lower.GetGatewayLearningState(), kUntouched);

    // Takes the upper layer off the lower one and puts it on whatever the lower one stands on, so
    // the two become neighbours and the upper is its own first IP layer.
    upper.RemoveObject(lower, {0, core::CNetworkInterface::RELATION_STACKED_ON});
    upper.StackOn(*lower.GetStackedOnInterface());
    upper.SetAddress(common::CIpAddress("10.0.2.2"));
    // The target is worked out at apply time, so without this apply the second result would still
    // go to the lower interface.
    Apply();
    deliverSuccessFor(second);
    EXPECT_EQ(upper.GetGatewayMac(), second);
    // Still the first MAC, which shows that the second result did not reach the old target as
    // well.
    EXPECT_EQ(lower.GetGatewayMac(), first);
    upper.MarkDelete(true, true);
}

// One notice is sent three times with only the state changed. Failure comes first so that success
// has an alarm to clear, and the intermediate state comes last so that there is a resolved flag it
// could spoil.
TEST_F(StateDistribution, StreamBlockStatesSetTheResolvedFlagAndTheAlarm) {
    wire::StateNotification notice;
    notice.bllAsyncNotifierId = PortNotifier();
    notice.streamBlockIndexList = {m_block->GetObjectHandle()};
    notice.streamBlockLearningStateList = {LearningState::Failure};
    notice.streamBlockLearnedMacList = {wire::MacBytes{}};
    Deliver(notice);
    EXPECT_FALSE(m_block->GetIsArpResolved());
    EXPECT_TRUE(m_block->GetArpAlarm());
    notice.streamBlockLearningStateList = {LearningState::Successful};
    Deliver(notice);
    EXPECT_TRUE(m_block->GetIsArpResolved());
    EXPECT_FALSE(m_block->GetArpAlarm());
    notice.streamBlockLearningStateList = {LearningState::LearningGateway};
    Deliver(notice);
    EXPECT_TRUE(m_block->GetIsArpResolved()) << "an intermediate state changes nothing";
}

// One notice with an interface entry and a block entry goes to two jobs that share the block. Each
// is called once, with the entries of both kinds in the same slice.
TEST_F(StateDistribution, EachJobGetsTheEntriesOfItsOwnItems) {
    JobRecorder both;
    JobRecorder blockOnly;
    StartJob(both, {m_block->GetObjectHandle()}, {m_ipv4->GetObjectHandle()});
    StartJob(blockOnly, {m_block->GetObjectHandle()}, {});
    wire::StateNotification notice = InterfaceState(LearningState::Successful);
    notice.streamBlockIndexList = {m_block->GetObjectHandle()};
    // An intermediate state leaves the block itself unchanged but is still passed on to the jobs.
    notice.streamBlockLearningStateList = {LearningState::LearningGateway};
    notice.streamBlockLearnedMacList = {wire::MacBytes{}};
    Deliver(notice);
    ASSERT_EQ(both.slices.size(), 1u);
    EXPECT_THAT(both.slices[0].ilHandles, ElementsAre(1001u));
    EXPECT_THAT(both.slices[0].streamIndexes, ElementsAre(m_block->GetObjectHandle()));
    ASSERT_EQ(blockOnly.slices.size(), 1u);
    // The job follows no interface, so its slice has an empty interface part instead of the other
    // job's entry.
    EXPECT_THAT(blockOnly.slices[0].ilHandles, IsEmpty());
    EXPECT_THAT(blockOnly.slices[0].streamIndexes, ElementsAre(m_block->GetObjectHandle()));
}

// The job that came first leaving an item hands it on to those that came after it.
TEST_F(StateDistribution, TheJobsLeftFollowingAnItemKeepGettingItsEntries) {
    JobRecorder first;
    JobRecorder second;
    JobRecorder third;
    const std::uint32_t firstNotifier = StartJob(first, {m_block->GetObjectHandle()}, {m_ipv4->GetObjectHandle()});
    const std::uint32_t secondNotifier = StartJob(second, {m_block->GetObjectHandle()}, {m_ipv4->GetObjectHandle()});
    // Follows just the interface, so it can later be told apart from the second job by the missing
    // stream block entry.
    StartJob(third, {}, {m_ipv4->GetObjectHandle()});
    // The first job registered first on both items; its leaving must not take the later
    // registrations with it.
    Db().UnRegisterStateNotification(m_port->GetObjectHandle(), firstNotifier);
    wire::StateNotification notice = InterfaceState(LearningState::Successful);
    notice.streamBlockIndexList = {m_block->GetObjectHandle()};
    notice.streamBlockLearningStateList = {LearningState::LearningGateway};
    notice.streamBlockLearnedMacList = {wire::MacBytes{}};
    Deliver(notice);
    EXPECT_THAT(first.slices, IsEmpty());
    ASSERT_EQ(second.slices.size(), 1u);
    EXPECT_THAT(second.slices[0].ilHandles, ElementsAre(1001u));
    EXPECT_THAT(second.slices[0].streamIndexes, ElementsAre(m_block->GetObjectHandle()));
    ASSERT_EQ(third.slices.size(), 1u);
    EXPECT_THAT(third.slices[0].ilHandles, ElementsAre(1001u));

    Db().UnRegisterStateNotification(m_port->GetObjectHandle(), secondNotifier);
    Deliver(notice);
    EXPECT_EQ(second.slices.size(), 1u);
    ASSERT_EQ(third.slices.size(), 2u);
    EXPECT_THAT(third.slices[1].ilHandles, ElementsAre(1001u));
    // With the second job gone nobody follows the block, so its entry, still in the notice, is
    // given to no job.
    EXPECT_THAT(third.slices[1].streamIndexes, IsEmpty());
}

// A job gets the entries of its own interfaces, each with its state and MAC, in the notification's order,
// whatever comes before, between or after them: unknown handles, another job's interfaces, interfaces
// that two jobs follow.
TEST_F(StateDistribution, AJobGetsItsOwnEntriesInTheNotificationsOrder) {
    core::CIpv4If& second = Builder().AddIpv4Stack(Builder().AddDevice(*m_port), common::CIpAddress("10.0.1.2"),
                                                   common::CIpAddress("10.0.1.1"),
                                                   common::CMacAddress("02:10:92:00:00:03"));
    Apply();
    const PortItems items = Interfaces(*m_port);
    ASSERT_EQ(items.ilHandles.size(), 2u);
    // The order in which the port lists its two interfaces is not assumed: the IL handle of the
    // SetUp interface is found by its object handle, and the other one is the second's.
    const std::uint32_t firstIl = items.interfaces[0] == m_ipv4->GetObjectHandle() ? items.ilHandles[0] : items.ilHandles[1];
    const std::uint32_t secondIl = firstIl == items.ilHandles[0] ? items.ilHandles[1] : items.ilHandles[0];
    // Must not be an IL handle in use on the port, or the unknown entry would belong to an
    // interface.
    constexpr std::uint32_t kUnknown = 4242;
    using Entries = std::vector<std::pair<std::uint32_t, LearningState>>;
    struct Case {
        const char* name;
        // The interfaces each of two jobs follows; a job following none is not started.
        std::vector<std::uint32_t> jobA;
        std::vector<std::uint32_t> jobB;
        Entries notice;
        Entries gotA;
        Entries gotB;
    };
    const std::vector<std::uint32_t> both{m_ipv4->GetObjectHandle(), second.GetObjectHandle()};
    const LearningState ok = LearningState::Successful;
    const LearningState failed = LearningState::Failure;
    const LearningState learning = LearningState::LearningMac;
    // The states differ within a row so that an entry paired with a neighbour's state is noticed.
    // With the unknown handle between, the notice holds first ok, unknown failed, second learning;
    // the job must get first ok and second learning. Cutting the states by position in the slice
    // would give the second interface failed.
    const Case cases[] = {
        {"one job, every entry", both, {}, {{firstIl, ok}, {secondIl, failed}}, {{firstIl, ok}, {secondIl, failed}}, {}},
        {"an unknown handle first", both, {}, {{kUnknown, ok}, {firstIl, failed}, {secondIl, ok}},
         {{firstIl, failed}, {secondIl, ok}}, {}},
        {"an unknown handle between", both, {}, {{firstIl, ok}, {kUnknown, failed}, {secondIl, learning}},
         {{firstIl, ok}, {secondIl, learning}}, {}},
        {"an unknown handle last", both, {}, {{firstIl, ok}, {secondIl, failed}, {kUnknown, ok}},
         {{firstIl, ok}, {secondIl, failed}}, {}},
        {"one interface followed twice", both, {second.GetObjectHandle()}, {{firstIl, ok}, {secondIl, failed}},
         {{firstIl, ok}, {secondIl, failed}}, {{secondIl, failed}}},
        {"one interface each", {m_ipv4->GetObjectHandle()}, {second.GetObjectHandle()},
         {{firstIl, learning}, {secondIl, ok}}, {{firstIl, learning}}, {{secondIl, ok}}},
        {"the second only", {second.GetObjectHandle()}, {}, {{firstIl, ok}, {secondIl, learning}},
         {{secondIl, learning}}, {}},
    };
    // Joins all slices of a job into one list of handle and state pairs, so the rows check content
    // and order but not the number of calls.
    const auto entriesOf = [](const JobRecorder& job) {
        Entries entries;
        for (const JobRecorder::Slice& slice : job.slices) {
            EXPECT_EQ(slice.interfaceMacs.size(), slice.ilHandles.size());
            // Stops at the shorter list, so missing states show up as missing entries in the
            // comparison and are not read past the end.
            for (std::size_t i = 0; i < slice.ilHandles.size() && i < slice.interfaceStates.size(); ++i) {
                entries.emplace_back(slice.ilHandles[i], static_cast<LearningState>(slice.interfaceStates[i]));
                if (i < slice.interfaceMacs.size()) {
                    // All entries carry the same MAC, so this shows that one is there, not that it
                    // belongs to this handle.
                    EXPECT_EQ(CLearningNiUtils::IlToBllMac(slice.interfaceMacs[i]), kLearned);
                }
            }
        }
        return entries;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRecorder a;
        JobRecorder b;
        std::vector<std::uint32_t> started{StartJob(a, {}, c.jobA)};
        // Without items the second job is not started, and its recorder must simply stay empty.
        if (!c.jobB.empty()) started.push_back(StartJob(b, {}, c.jobB));
        wire::StateNotification notice;
        notice.bllAsyncNotifierId = PortNotifier();
        for (const auto& [ilHandle, state] : c.notice) {
            notice.ifHandleList.push_back(ilHandle);
            notice.ifLearningStateList.push_back(state);
            notice.ifLearnedMacList.push_back(kLearnedBytes);
        }
        Deliver(notice);
        EXPECT_EQ(entriesOf(a), c.gotA);
        EXPECT_EQ(entriesOf(b), c.gotB);
        // The recorders end with the row while their notifiers stay committed until TearDown;
        // unregistering keeps the notices of later rows from reaching them.
        for (std::uint32_t notifier : started) Db().UnRegisterStateNotification(m_port->GetObjectHandle(), notifier);
    }
}

// Registers a job and takes it off again before the notice, which holds one known and one unknown
// handle.
TEST_F(StateDistribution, UnknownItemsAndUnregisteredJobsGetNothing) {
    JobRecorder job;
    const std::uint32_t notifier = StartJob(job, {}, {m_ipv4->GetObjectHandle()});
    Db().UnRegisterStateNotification(m_port->GetObjectHandle(), notifier);
    wire::StateNotification notice = InterfaceState(LearningState::Successful);
    notice.ifHandleList = {1001, 4242};
    notice.ifLearningStateList = {LearningState::Successful, LearningState::Failure};
    notice.ifLearnedMacList = {kLearnedBytes, kLearnedBytes};
    Deliver(notice);
    EXPECT_THAT(job.slices, IsEmpty());
    // Writing the result into the interface needs no job, and the unknown handle beside it does
    // not hold it up.
    EXPECT_EQ(m_ipv4->GetGatewayMac(), kLearned);
}

TEST_F(StateDistribution, AStreamBlockOfAnotherPortIsNotChanged) {
    core::CPort& other = AddPort();
    l2l3::CStreamBlock& foreign = Builder().AddStreamBlock(other);
    // Set beforehand, so that a failure written to this block would show as a cleared flag.
    foreign.SetIsArpResolved(true);
    wire::StateNotification notice;
    // The notice is addressed to the first port while the block is on the other, so the handle
    // alone must not be enough to find it.
    notice.bllAsyncNotifierId = PortNotifier();
    notice.streamBlockIndexList = {foreign.GetObjectHandle()};
    notice.streamBlockLearningStateList = {LearningState::Failure};
    notice.streamBlockLearnedMacList = {wire::MacBytes{}};
    Deliver(notice);
    EXPECT_TRUE(foreign.GetIsArpResolved());
    EXPECT_FALSE(foreign.GetArpAlarm());
}

}  // namespace
}  // namespace zel::arp::test
