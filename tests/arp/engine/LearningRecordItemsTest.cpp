// The learning record's items across applies: which stream blocks it records, what the ARP/ND jobs
// running on its items are told when those items change or go, and faulted interface answers.
#include "LearningApplyFixture.h"
#include "LearningNiUtils.h"
#include "PortIfCfgMgr.h"

#include <gmock/gmock.h>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using framework::LOG_WARN;

// Drives a port's learning record through Apply() and checks it from three sides: the database's
// queries, the requests the port's scripted peer received, and what the notifiers of running jobs
// were handed. The fixture adds one port before a test, and the notifiers collected in m_jobs are
// removed after it. Most tests follow one order: build the items, apply so that they are recorded,
// tie a job to them, change the items, apply again. The tie has to come between the two applies,
// because the record finds the job to tell through the item it already holds.
const common::CMacAddress kMac("02:10:92:00:00:04");

// A running job's notifier: the items it was told to drop.
struct JobDrops {
    // Appends instead of replacing, so a test sees the handles of all calls together and a handle
    // told twice would show up twice.
    void OnInterfaces(const CArpNdIlEventHandler::HandleVec& handles) { append(interfaces, handles); }
    void OnStreamBlocks(const CArpNdIlEventHandler::HandleVec& handles) { append(streamBlocks, handles); }
    static void append(CArpNdIlEventHandler::HandleVec& to, const CArpNdIlEventHandler::HandleVec& handles) {
        to.insert(to.end(), handles.begin(), handles.end());
    }
    // Bound to this object's address, which is why a JobDrops is handed around by reference and
    // not copied.
    CArpNdIlEventHandler::HandleListCallback onInterfaces{this, &JobDrops::OnInterfaces};
    CArpNdIlEventHandler::HandleListCallback onStreamBlocks{this, &JobDrops::OnStreamBlocks};
    CArpNdIlEventHandler::HandleVec interfaces;
    CArpNdIlEventHandler::HandleVec streamBlocks;
};

class RecordItems : public LearningApplyFixture {
protected:
    void SetUp() override {
        LearningApplyFixture::SetUp();
        m_port = &AddPort();
    }
    // The jobs' notifiers go first, while the base fixture is still up.
    void TearDown() override {
        for (std::uint32_t job : m_jobs) Handler().RemoveNotifier(job);
        LearningApplyFixture::TearDown();
    }
    std::uint32_t Port() const { return m_port->GetObjectHandle(); }
    // Allocates a notifier on the port and commits it with the two drop callbacks; the other slots
    // stay null, so such a job is given no state slices. Nothing ties the job to an item yet: the
    // test does that with the returned number.
    std::uint32_t StartJob(JobDrops& drops) {
        const std::uint32_t notifier = Handler().AllocateNotifier(Port());
        Handler().CommitNotifier(notifier, nullptr, &drops.onInterfaces, &drops.onStreamBlocks, nullptr);
        m_jobs.push_back(notifier);
        return notifier;
    }
    CLearningDb::HandleVec StreamBlocks() {
        CLearningDb::HandleVec blocks, indexes, notifiers;
        Db().GetAllStreamBlocksOnPort(Port(), blocks, indexes, notifiers);
        return blocks;
    }

    core::CPort* m_port = nullptr;
    std::vector<std::uint32_t> m_jobs;
};

TEST_F(RecordItems, OnlyActiveStreamBlocksAreRecordedAndAnInactiveOneIsDropped) {
    l2l3::CStreamBlock& active = Builder().AddStreamBlock(*m_port);
    l2l3::CStreamBlock& inactive = Builder().AddStreamBlock(*m_port);
    // Inactive before the first apply, so it must never enter the record; the other block covers
    // the second route, recorded first and dropped later.
    inactive.SetActive(false);
    Apply();
    EXPECT_THAT(StreamBlocks(), ElementsAre(active.GetObjectHandle()));
    std::uint32_t index = 0, notifier = 0;
    EXPECT_TRUE(Db().GetStreamBlockOnPort(Port(), active.GetObjectHandle(), index, notifier));
    // A stream block's index is its own object handle, unlike an interface, which gets a separate
    // IL handle from the peer.
    EXPECT_EQ(index, active.GetObjectHandle());

    JobDrops drops;
    // This tie puts the block in progress and tells the next apply which job to inform when the
    // block goes.
    Db().UpdateStreamBlockNotifier(Port(), active.GetObjectHandle(), StartJob(drops));
    EXPECT_TRUE(Db().IsArpInProgressOnSb(Port(), active.GetObjectHandle()));
    active.SetActive(false);
    Apply();
    EXPECT_THAT(StreamBlocks(), IsEmpty());
    EXPECT_THAT(drops.streamBlocks, ElementsAre(active.GetObjectHandle()));
}

TEST_F(RecordItems, AChangedStreamBlockIsDroppedByItsJobButStaysRecorded) {
    l2l3::CStreamBlock& block = Builder().AddStreamBlock(*m_port);
    Apply();
    JobDrops drops;
    Db().UpdateStreamBlockNotifier(Port(), block.GetObjectHandle(), StartJob(drops));
    // The new count just has to differ from the applied one, so that the apply sees a changed
    // block.
    block.SetStreamCount(block.GetStreamCount() + 4);
    Apply();
    EXPECT_THAT(drops.streamBlocks, ElementsAre(block.GetObjectHandle()));
    EXPECT_THAT(StreamBlocks(), ElementsAre(block.GetObjectHandle()));
    // Telling the job to drop the block does not clear the tie: the record still holds the job's
    // notifier for it.
    EXPECT_TRUE(Db().IsArpInProgressOnSb(Port(), block.GetObjectHandle()));
}

TEST_F(RecordItems, DeletedInterfacesAreToldToTheirOwnJobsOnly) {
    std::vector<core::CEmulatedDevice*> devices;
    std::vector<core::CIpv4If*> interfaces;
    for (int i = 0; i < 3; ++i) {
        devices.push_back(&Builder().AddDevice(*m_port));
        interfaces.push_back(&Builder().AddIpv4Stack(*devices.back(), common::CIpAddress("10.0.0.2"),
                                                     common::CIpAddress("10.0.0.1"), kMac));
    }
    Apply();
    JobDrops first, second;
    const std::uint32_t firstJob = StartJob(first);
    const std::uint32_t secondJob = StartJob(second);
    // Tied crosswise, with the third interface left without a job, so that grouping by notifier
    // gives another order than creation. The interfaces have IL handles 1001, 1002 and 1003; the
    // groups are 0 with 1003, the first job with 1002 and the second with 1001.
    Db().UpdateInterfaceNotifier(Port(), interfaces[0]->GetObjectHandle(), secondJob);
    Db().UpdateInterfaceNotifier(Port(), interfaces[1]->GetObjectHandle(), firstJob);
    for (core::CEmulatedDevice* device : devices) device->MarkDelete(true, true);
    NewRequests(*m_port);
    Apply();
    // One request with every IL handle, grouped by notifier in ascending order (no job counts as 0).
    EXPECT_THAT(wire::ReadDeleteInterfacesRequest(LastRequest(*m_port, "learning_1.DeleteInterfaces")),
                ElementsAre(1003u, 1002u, 1001u));
    // Jobs are told IL handles here, not object handles, and nobody is told about 1003.
    EXPECT_THAT(first.interfaces, ElementsAre(1002u));
    EXPECT_THAT(second.interfaces, ElementsAre(1001u));
}

TEST_F(RecordItems, AFaultedConfigurationLeavesTheInterfacesUnconfigured) {
    core::CEmulatedDevice& device = Builder().AddDevice(*m_port);
    Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kMac);
    Peer(*m_port).Fault("learning_1.ConfigInterfaces", 17, "no room");
    Apply();
    EXPECT_TRUE(Logged(kRecordLog, LOG_WARN, "Received bad response to Config Interfaces. Aborting"));
    EXPECT_THAT(Interfaces(*m_port).interfaces, IsEmpty());
    // The fault ends the configuration but not the apply, which still goes on to request state
    // notifications for the port.
    const wire::StateNotifierRequest notifier =
        wire::ReadRequestStateNotificationRequest(LastRequest(*m_port, "learning_1.RequestStateNotification"));
    EXPECT_THAT(notifier.ifHandleList, ElementsAre(0u)) << "an unconfigured interface is listed with IL handle 0";
}

TEST_F(RecordItems, AConfigurationAnswerIsCommittedOnlyWhenItHasOneIlHandlePerInterface) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> answer;
        std::vector<std::uint32_t> committed;
    };
    // Three interfaces are sent in both cases. Two handles for three interfaces commit nothing at
    // all, not the first two, since the answer is taken whole or not at all.
    const Case cases[] = {
        {"one each", {71, 72, 73}, {71, 72, 73}},
        {"one short", {71, 72}, {}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // A new port per case gives it a peer without an earlier script and a record without
        // earlier interfaces.
        core::CPort& port = AddPort();
        core::CEmulatedDevice& device = Builder().AddDevice(port);
        for (int i = 0; i < 3; ++i)
            Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kMac);
        Peer(port).Answer("learning_1.ConfigInterfaces", [&one](const wynrpc::Message&, wynrpc::Message& answer) {
            // Kept and put back around the writer, so the answer carries the sequence number it
            // came with whatever the writer leaves in the header.
            const std::uint32_t seqNo = answer.get_header().get_seq_no();
            wire::WriteIlHandleListResponse(answer, "learning_1.ConfigInterfaces", one.answer);
            answer.get_header().set_seq_no(seqNo);
        });
        Apply();
        EXPECT_EQ(Interfaces(port).ilHandles, one.committed);
        // The good case stands first in the table, so this test has not yet caused a warning when
        // its absence is checked.
        EXPECT_EQ(Logged(kRecordLog, LOG_WARN, "Received bad response to Config Interfaces. Aborting"),
                  one.committed.empty());
    }
}

TEST_F(RecordItems, AnswersToRequestsTheRecordDidNotMakeChangeNothing) {
    // Built directly and never applied, so it has no request outstanding and 99 cannot match one.
    CPortIfCfgMgr record(m_port);
    record.CfgIfRespHandler(99, {5});
    record.IlStatusMessageHandler(99, true);
    // One warning from each of the two handlers; the handle 5 in the first answer must not be
    // stored.
    EXPECT_EQ(Log().Count(kRecordLog, LOG_WARN, "Got unexpected callback"), 2u);
    CLearningDb::HandleVec interfaces, ilHandles, notifiers;
    record.GetAllInterfacesOnPort(interfaces, ilHandles, notifiers);
    EXPECT_THAT(ilHandles, IsEmpty());
}

// A job's interfaces go in progress under its notifier in one call; a handle the record does not hold
// is passed over.
TEST_F(RecordItems, AJobsInterfacesGoInProgressUnderItsNotifierAtOnce) {
    std::vector<std::uint32_t> handles;
    std::vector<core::CIpv4If*> interfaces;
    for (int i = 0; i < 2; ++i) {
        core::CEmulatedDevice& device = Builder().AddDevice(*m_port);
        interfaces.push_back(&Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"),
                                                     common::CIpAddress("10.0.0.1"), kMac));
        handles.push_back(interfaces.back()->GetObjectHandle());
    }
    Apply();
    // The handles go in reversed with a stranger between them, to show that the stranger does not
    // stop the rest. 77 was never allocated: the record stores the number as given.
    Db().UpdateIfStatesAndNotifier(Port(), {handles[1], 999999, handles[0]}, 3, CLearningNiUtils::m_zeroMac, 77);
    CLearningDb::HandleVec found, ilHandles, notifiers;
    Db().GetAllInterfacesOnPort(Port(), found, ilHandles, notifiers);
    // The record lists its interfaces in its own order, not in that of the update.
    EXPECT_THAT(found, ElementsAre(handles[0], handles[1]));
    EXPECT_THAT(notifiers, ElementsAre(77u, 77u));
    for (const core::CIpv4If* interface : interfaces) EXPECT_EQ(interface->GetGatewayMacResolveState(), 3u);
}

TEST_F(RecordItems, AJobNotifierIsRegisteredOnceAndUnregisteredFromEveryItem) {
    core::CEmulatedDevice& device = Builder().AddDevice(*m_port);
    core::CIpv4If& ipv4 = Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"), kMac);
    Apply();
    struct Recorder {
        void OnState(const HandleList&, const LearningStateList&, const MacAddressList&, const HandleList& ilHandles,
                     const LearningStateList&, const MacAddressList&) {
            calls.push_back(ilHandles);
        }
        CArpNdIlEventHandler::StateCallback callback{this, &Recorder::OnState};
        std::vector<HandleList> calls;
    } job;
    const std::uint32_t notifier = Handler().AllocateNotifier(Port());
    Handler().CommitNotifier(notifier, &job.callback, nullptr, nullptr, nullptr);
    m_jobs.push_back(notifier);
    // The same notifier is registered twice on the same interface, which must count as one
    // registration.
    for (int i = 0; i < 2; ++i) Db().RegisterStateNotification(Port(), notifier, {}, {ipv4.GetObjectHandle()});
    CPortIfCfgMgr::StateNotificationRecord notice;
    notice.ilHandles = {1001};
    notice.interfaceStates = {learning_1_bll::LEARNING_MAC};
    notice.interfaceMacs = {ifSetup_1_bll::MacAddress_t{}};
    const auto deliver = [&] {
        // Calls the port's own callback directly, without a message or a wait. The test relies on
        // the port's first notifier being its own and not the job's, which is on the same port.
        CArpNdIlEventHandler::StateCallback* portCallback = Handler().GetStateCallback(
            Handler().GetPortNotifiers(Port()).front());
        ASSERT_NE(portCallback, nullptr);
        (*portCallback)(notice.streamIndexes, notice.streamStates, notice.streamMacs, notice.ilHandles,
                        notice.interfaceStates, notice.interfaceMacs);
    };
    deliver();
    // Two registrations counted apart would give 1001 twice in the slice or a second call.
    EXPECT_THAT(job.calls, ElementsAre(ElementsAre(1001u))) << "one slice entry, not one per registration";
    // One call undoes both registrations, so the second delivery must leave the count at one.
    Db().UnRegisterStateNotification(Port(), notifier);
    deliver();
    EXPECT_EQ(job.calls.size(), 1u);
}

}  // namespace
}  // namespace zel::arp::test
