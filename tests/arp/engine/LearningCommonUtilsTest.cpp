/*
 * Checks how a list of object handles becomes one set of learning handles per port, then the
 * lookups and the report, cache and log writes next to it. The grouping tests create objects,
 * enter records for them in the learning database and pass the list in, so an object without a
 * record is a case of its own. Predicates may refuse an offered item or choose the value recorded
 * for it, and a reasons text tells what was refused or skipped. The later tests call the helpers
 * directly, also with deleted, unknown or wrong-class objects.
 */
#include "EngineFixture.h"
#include "HandleList.h"
#include "PredicateRecorder.h"

#include "LearningCommonUtils.h"
#include "model/CArpCache.h"
#include "model/CArpNdReport.h"
#include "support/ScopedLogCapture.h"

#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <framework/LogLevel.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Group writes into m_out and m_reasons, which last for the whole test and are not cleared between
// calls. Tests that group several times therefore pass their own map and stream.
class Grouping : public EngineFixture {
protected:
    // A null predicate is a case of its own: the items are taken, and their own handles are
    // recorded in place of IL values.
    bool Group(HandleList& list, const LearningPredicate* interfaces = nullptr,
               const LearningPredicate* streamBlocks = nullptr) {
        return CLearningCommonUtils::GroupZelHandleCollectionByPort(list.Property(), m_out, interfaces, streamBlocks,
                                                                    m_reasons);
    }
    const PortLearningHandleMap& Out() const { return m_out; }
    std::string Reasons() const { return m_reasons.str(); }

private:
    PortLearningHandleMap m_out;
    std::ostringstream m_reasons;
};

// The list itself is an in-out argument: the single project handle is replaced by P1 and P3, while
// the inactive P2 is left out.
TEST_F(Grouping, ProjectHandleStandsForTheActivePortsAndIsReplacedByThem) {
    core::CPort& first = MakePort("P1");
    core::CPort& inactive = MakePort("P2");
    inactive.SetActive(false);
    core::CPort& third = MakePort("P3");
    // The record reads interface handle 11, IL handle 101, notifier 0; 50 is the device handle,
    // which needs no device object here.
    Db().AddInterface(first.GetObjectHandle(), 50, {11, 101, 0});
    HandleList list{Project().GetObjectHandle()};

    ASSERT_TRUE(Group(list));

    EXPECT_THAT(list.Handles(), ElementsAre(first.GetObjectHandle(), third.GetObjectHandle()));
    // P3 is in the rewritten list but has no records, so it gets no entry in the map.
    EXPECT_THAT(Out(), ElementsAre(Pair(first.GetObjectHandle(), ::testing::_)));
    EXPECT_EQ(Reasons(), "");
}

TEST_F(Grouping, NoPortsLeftGivesNoObjects) {
    const std::uint32_t project = Project().GetObjectHandle();
    // The project of this test has no ports, so a list of project handles alone ends up as empty
    // as a list that was empty from the start.
    for (const std::vector<std::uint32_t>& handles : {std::vector<std::uint32_t>{}, {project, project}}) {
        HandleList list;
        list.Property().SetVector(handles);
        std::ostringstream reasons;
        // The entry for 99 is there beforehand so that a map left alone can be told from one that
        // was cleared.
        PortLearningHandleMap out{{99, {}}};
        EXPECT_FALSE(CLearningCommonUtils::GroupZelHandleCollectionByPort(list.Property(), out, nullptr, nullptr,
                                                                          reasons));
        EXPECT_EQ(reasons.str(), "No objects provided with request.");
        EXPECT_EQ(out.size(), 1u) << "the output is untouched";
    }
}

// The project stands for its ports only when nothing else is listed. Next to a port handle it is
// noise, and the check removes each copy from the caller's list while answering false.
TEST_F(Grouping, ProjectHandlesAmongOthersAreDropped) {
    core::CPort& port = MakePort("P1");
    const std::uint32_t project = Project().GetObjectHandle();
    HandleList list{project, project, port.GetObjectHandle(), project};
    EXPECT_FALSE(CLearningCommonUtils::IsDefaultHndInput(list.Property()));
    EXPECT_THAT(list.Handles(), ElementsAre(port.GetObjectHandle()));
}

// Each bad handle follows a good port in the list. This shows that a failed call can still leave
// entries in the output, so a caller must go by the return value and not by an empty map.
TEST_F(Grouping, BadHandlesGiveOneReasonAndFalse) {
    struct Case {
        const char* name;
        // A function and not a handle, because the object is made only when its case runs, after
        // that case's good port.
        std::function<std::uint32_t(EngineFixture&)> make;
        std::string reason;
    };
    const Case cases[] = {
        {"unknown handle", [](EngineFixture&) { return 0xDEAD0u; }, "Invalid handle in input list"},
        {"device without port",
         [](EngineFixture&) { return Make<core::CEmulatedDevice>(&Project(), "D1").GetObjectHandle(); },
         "Device ( D1 ) has invalid parent port"},
        {"port-level stream block under the project",
         [](EngineFixture&) {
             auto& top = MakeStreamBlock(Project(), "Top");
             // Loose belongs to the project but is also linked below Top, so expanding Top reaches
             // a block without a port. The reason names Loose, the block that failed, not Top, the
             // one listed.
             top.AddObject(MakeStreamBlock(Project(), "Loose"), kProjectToPortStreamBlocks);
             return top.GetObjectHandle();
         },
         "Stream Block ( Loose ) has invalid parent port"},
        {"other class",
         [](EngineFixture&) {
             return framework::CScriptableCreator::Create(framework::CScriptable::CLASS_ID, &Project())->GetObjectHandle();
         },
         "Invalid handle ( "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::CPort& before = MakePort("Before");
        Db().AddInterface(before.GetObjectHandle(), 50, {11, 101, 0});
        HandleList list{before.GetObjectHandle(), c.make(*this)};
        std::ostringstream reasons;
        PortLearningHandleMap out;
        EXPECT_FALSE(CLearningCommonUtils::GroupZelHandleCollectionByPort(list.Property(), out, nullptr, nullptr,
                                                                          reasons));
        // Only the start is compared because the last reason goes on with the object's name. The
        // prefixes still differ: the unknown handle's text has no parenthesis after "Invalid
        // handle".
        EXPECT_THAT(reasons.str(), ::testing::StartsWith(c.reason));
        EXPECT_EQ(out.count(before.GetObjectHandle()), 1u) << "ports before the bad handle stay grouped";
    }
}

// The object gets a fixed name here so that the whole reason can be compared, not just its start.
TEST_F(Grouping, OtherClassReasonNamesTheObject) {
    framework::CScriptable* other = framework::CScriptableCreator::Create(framework::CScriptable::CLASS_ID, &Project());
    other->SetName("Thing");
    HandleList list{other->GetObjectHandle()};
    EXPECT_FALSE(Group(list));
    EXPECT_EQ(Reasons(), "Invalid handle ( Thing ) detected in handle argument list");
}

// The device brings in interface 11, the first port handle adds only 12, and the second adds
// nothing. The predicate must not see an interface twice either, so exactly two calls are
// expected.
TEST_F(Grouping, PortTwiceAndDeviceWithItsPortAddEachInterfaceOnce) {
    core::CPort& port = MakePort("P1");
    core::CEmulatedDevice& device = MakeDevice(port, "D1");
    const std::uint32_t p = port.GetObjectHandle();
    Db().AddInterface(p, device.GetObjectHandle(), {11, 101, 0, 61});
    // The device handle plus 1000 stands for a second device in the records, so interface 12 is
    // reached through the port and not through D1.
    Db().AddInterface(p, device.GetObjectHandle() + 1000, {12, 102, 4, 62});
    PredicateRecorder predicate(&PredicateRecorder::KeepIlValue);
    HandleList list{device.GetObjectHandle(), p, p};

    ASSERT_TRUE(Group(list, predicate.Get()));

    const LearningHandles& entry = Out().at(p);
    EXPECT_THAT(entry.interfaceHandles, ElementsAre(11, 12));
    EXPECT_THAT(entry.ilInterfaceHandles, ElementsAre(101, 102));
    // A call holds the port, the interface handle, the IL handle, the notifier and the IP layer,
    // in that order.
    EXPECT_THAT(predicate.Calls(), ElementsAre(PredicateRecorder::Call{p, 11, 101, 0, 61},
                                               PredicateRecorder::Call{p, 12, 102, 4, 62}));
}

// Interfaces without an IL handle are offered before the configured ones, with IL handle and notifier
// 0 and their IP layers, for a port as for a device; a device the database does not hold is counted
// as skipped.
TEST_F(Grouping, UnconfiguredInterfacesAreOfferedFirstWithIlHandleZero) {
    // Interfaces 12 and 13 have IL handle 0 and are spread over both device handles, between the
    // configured 11 and 14. The port case thus shows that the two kinds are separated across the
    // whole port, giving 12, 13, 11, 14, and not device by device.
    core::CPort& port = MakePort("P1");
    core::CEmulatedDevice& device = MakeDevice(port, "D1");
    core::CEmulatedDevice& unknown = MakeDevice(port, "D2");
    const std::uint32_t p = port.GetObjectHandle();
    const std::uint32_t d = device.GetObjectHandle();
    Db().AddInterface(p, d, {11, 101, 0, 61});
    Db().AddInterface(p, d, {12, 0, 0, 62});
    Db().AddInterface(p, d + 1000, {13, 0, 0, 63});
    Db().AddInterface(p, d + 1000, {14, 104, 5, 64});
    struct Case {
        const char* name;
        std::uint32_t handle;
        std::vector<PredicateRecorder::Call> calls;
        std::vector<std::uint32_t> taken;
        const char* reasons;
    };
    const Case cases[] = {
        {"port",
         p,
         {{p, 12, 0, 0, 62}, {p, 13, 0, 0, 63}, {p, 11, 101, 0, 61}, {p, 14, 104, 5, 64}},
         {12, 13, 11, 14},
         ""},
        {"device", d, {{p, 12, 0, 0, 62}, {p, 11, 101, 0, 61}}, {12, 11}, ""},
        {"device not held", unknown.GetObjectHandle(), {}, {}, "Some Devices were skipped. Total Devices skipped: 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns the interface's own handle. Returning the IL handle would give 0 for the
        // unconfigured interfaces, and 0 drops an interface.
        PredicateRecorder predicate([](const PredicateRecorder::Call& call) { return call[1]; });
        std::ostringstream reasons;
        HandleList list{c.handle};
        PortLearningHandleMap out;
        // A device without records is a skip and not an error, so the call succeeds in that case
        // too and only the reasons mention it.
        ASSERT_TRUE(CLearningCommonUtils::GroupZelHandleCollectionByPort(list.Property(), out, predicate.Get(), nullptr,
                                                                         reasons));
        EXPECT_EQ(predicate.Calls(), c.calls);
        // The skipped device leaves no entry for the port, and at() would throw on it, so an empty
        // list is compared instead.
        EXPECT_EQ(out.count(p) == 0 ? std::vector<std::uint32_t>{} : out.at(p).interfaceHandles, c.taken);
        EXPECT_EQ(reasons.str(), c.reasons);
    }
}

// Each predicate outcome on a port with one interface and one stream block.
struct PredicateCase {
    // Shown on failure and, stripped to letters and digits, used as the test name, so it must stay
    // unique after stripping.
    const char* name;
    std::optional<PredicateRecorder::Rule> interfaceRule;  // none: a null predicate
    std::optional<PredicateRecorder::Rule> streamBlockRule;
    // Whether the port appears in the output at all; it does as soon as one interface or one
    // stream block is taken.
    bool entry;
    // The values recorded for the taken interfaces: what the predicate returned, or the
    // interface's own handle when there is no predicate.
    std::vector<std::uint32_t> ilInterfaceHandles;
    std::vector<std::uint32_t> ilStreamIndexes;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the bytes of the struct, so it has to stay in the namespace of PredicateCase.
void PrintTo(const PredicateCase& c, std::ostream* os) { *os << c.name; }

// The two kinds of item have different refusal values. 0 drops an interface but is a valid stream
// index, while all-ones drops a stream block.
std::uint32_t Zero(const PredicateRecorder::Call&) { return 0; }
std::uint32_t AllOnes(const PredicateRecorder::Call&) { return 0xFFFFFFFF; }
// Element 2 is the IL value, so interface 11 with IL handle 101 is recorded as 1101, and the
// stream block with index 0 as 1000.
std::uint32_t Plus1000(const PredicateRecorder::Call& call) { return call[2] + 1000; }

// All rows run against interface 11 with IL handle 101 and stream block 21 with index 0. The first
// row therefore records 11 and 21, the objects' own handles, although no value was chosen for
// them.
const PredicateCase kPredicateCases[] = {
    {"null predicates keep the handles", std::nullopt, std::nullopt, true, {11}, {21}},
    {"recorded values are the predicate's", Plus1000, Plus1000, true, {1101}, {1000}},
    {"stream index 0 is taken", Plus1000, Zero, true, {1101}, {0}},
    {"interface 0 drops, stream block all-ones drops", Zero, AllOnes, false, {}, {}},
    {"interfaces dropped, stream block kept", Zero, &PredicateRecorder::KeepIlValue, true, {}, {0}},
    {"stream block dropped, interface kept", &PredicateRecorder::KeepIlValue, AllOnes, true, {101}, {}},
};

class GroupingPredicates : public Grouping, public ::testing::WithParamInterface<PredicateCase> {};

// The call succeeds in every row, even when both items are refused: a refusal by a predicate is
// not an error.
TEST_P(GroupingPredicates, DecideWhatIsTaken) {
    const PredicateCase& c = GetParam();
    core::CPort& port = MakePort("P1");
    const std::uint32_t p = port.GetObjectHandle();
    Db().AddInterface(p, 50, {11, 101, 0});
    Db().AddStreamBlock(p, {21, 0, 0});
    // Optional, because a row without a rule must reach the call as a null pointer and not as a
    // recorder that accepts everything. They are declared out here so that the pointers from Get
    // stay valid during the call.
    std::optional<PredicateRecorder> interfaces, streamBlocks;
    if (c.interfaceRule) interfaces.emplace(*c.interfaceRule);
    if (c.streamBlockRule) streamBlocks.emplace(*c.streamBlockRule);
    HandleList list{p};

    ASSERT_TRUE(Group(list, interfaces ? interfaces->Get() : nullptr, streamBlocks ? streamBlocks->Get() : nullptr));

    ASSERT_EQ(Out().count(p), c.entry ? 1u : 0u);
    // Without an entry, at() below would throw.
    if (!c.entry) return;
    EXPECT_EQ(Out().at(p).ilInterfaceHandles, c.ilInterfaceHandles);
    EXPECT_EQ(Out().at(p).ilStreamIndexes, c.ilStreamIndexes);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, GroupingPredicates, ::testing::ValuesIn(kPredicateCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so spaces, commas, hyphens and apostrophes are
                             // taken out.
                             std::string name = info.param.name;
                             // The cast is needed because isalnum is undefined for a negative
                             // char.
                             std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return name;
                         });

// Three listed objects are passed over for two causes: one block is inactive, while the other
// block and the device have no record. The call still succeeds, with an empty map and one summary
// line for each kind of skip.
TEST_F(Grouping, SkippedItemsAreCountedAndSummarised) {
    core::CPort& port = MakePort("P1");
    const std::uint32_t p = port.GetObjectHandle();
    // The database knows the port but holds nothing for it, so the skips come from the missing
    // items and not from a missing port.
    Db().AddPort(p);
    auto& inactive = MakeStreamBlock(port, "Off");
    inactive.SetActive(false);
    auto& unknownStreamBlock = MakeStreamBlock(port, "Unknown");
    auto& unknownDevice = MakeDevice(port, "D1");
    PredicateRecorder predicate(&PredicateRecorder::KeepIlValue);
    HandleList list{inactive.GetObjectHandle(), unknownStreamBlock.GetObjectHandle(), unknownDevice.GetObjectHandle()};

    ASSERT_TRUE(Group(list, predicate.Get(), predicate.Get()));

    EXPECT_THAT(Out(), IsEmpty());
    // Skipped items are dropped before the predicate is asked, so it can rely on being offered
    // recorded items only.
    EXPECT_THAT(predicate.Calls(), IsEmpty());
    EXPECT_EQ(Reasons(),
              "Total Inactive Stream blocks skipped: 1\n"
              "Some Stream Blocks were skipped. Total Stream Blocks skipped: 1\n"
              "Some Devices were skipped. Total Devices skipped: 1\n");
}

// One listed handle yields entries for two ports: each block below Top is filed under its own
// parent port.
TEST_F(Grouping, ProjectStreamBlockExpandsToItsPortStreamBlocksEachUnderItsPort) {
    core::CPort& first = MakePort("P1");
    core::CPort& second = MakePort("P2");
    auto& top = MakeStreamBlock(Project(), "Top");
    auto& onFirst = MakeStreamBlock(first, "S1");
    auto& onSecond = MakeStreamBlock(second, "S2");
    top.AddObject(onFirst, kProjectToPortStreamBlocks);
    top.AddObject(onSecond, kProjectToPortStreamBlocks);
    Db().AddStreamBlock(first.GetObjectHandle(), {onFirst.GetObjectHandle(), 0, 3});
    Db().AddStreamBlock(second.GetObjectHandle(), {onSecond.GetObjectHandle(), 1, 0});
    HandleList list{top.GetObjectHandle()};

    ASSERT_TRUE(Group(list));

    EXPECT_THAT(Out().at(first.GetObjectHandle()).streamBlockHandles, ElementsAre(onFirst.GetObjectHandle()));
    EXPECT_THAT(Out().at(second.GetObjectHandle()).streamBlockHandles, ElementsAre(onSecond.GetObjectHandle()));
}

// ---- the object-model helpers the grouping stands on

using ObjectLookups = EngineFixture;

// The result is 0 both for no port and for two, so a caller never gets an arbitrary one of several
// ports.
TEST_F(ObjectLookups, DeviceParentPortNeedsExactlyOnePort) {
    core::CPort& first = MakePort("P1");
    core::CPort& second = MakePort("P2");
    auto& single = MakeDevice(first, "D1");
    auto& twice = MakeDevice(first, "D2");
    // The second port relation makes the parent of D2 ambiguous.
    twice.AddObject(second, kDeviceToPort);
    auto& none = Make<core::CEmulatedDevice>(&Project(), "D3");
    EXPECT_EQ(CLearningCommonUtils::GetDeviceParentPort(single.GetObjectHandle()), first.GetObjectHandle());
    EXPECT_EQ(CLearningCommonUtils::GetDeviceParentPort(twice.GetObjectHandle()), 0u);
    EXPECT_EQ(CLearningCommonUtils::GetDeviceParentPort(none.GetObjectHandle()), 0u);
    EXPECT_EQ(CLearningCommonUtils::GetDeviceParentPort(first.GetObjectHandle()), 0u) << "not a device";
}

// Being valid and having a parent port are separate questions. The block under the project is
// valid yet has no port, while the deleted one fails both checks.
TEST_F(ObjectLookups, StreamBlockParentPortIsNeverTheProjectNorForADeletedBlock) {
    core::CPort& port = MakePort("P1");
    auto& onPort = MakeStreamBlock(port, "S1");
    auto& onProject = MakeStreamBlock(Project(), "S2");
    auto& deleted = MakeStreamBlock(port, "S3");
    deleted.MarkDelete();
    EXPECT_EQ(CLearningCommonUtils::GetStreamBlockParentPort(onPort.GetObjectHandle()), port.GetObjectHandle());
    // The pointer overload must agree with the handle overload above; it gives the port object in
    // place of its handle.
    EXPECT_EQ(CLearningCommonUtils::GetStreamBlockParentPort(&onPort), &port);
    EXPECT_EQ(CLearningCommonUtils::GetStreamBlockParentPort(onProject.GetObjectHandle()), 0u);
    EXPECT_EQ(CLearningCommonUtils::GetStreamBlockParentPort(deleted.GetObjectHandle()), 0u);
    EXPECT_FALSE(CLearningCommonUtils::IsValidStreamBlock(deleted.GetObjectHandle()));
    EXPECT_TRUE(CLearningCommonUtils::IsValidStreamBlock(onProject.GetObjectHandle()));
    EXPECT_FALSE(CLearningCommonUtils::IsValidStreamBlock(port.GetObjectHandle()));
}

TEST_F(ObjectLookups, DevicesOfAPortLeaveOutDevicesWithSubDevices) {
    core::CPort& port = MakePort("P1");
    auto& plain = MakeDevice(port, "D1");
    auto& router = MakeDevice(port, "D2");
    // This relation gives D2 a sub-device, which is what keeps it out of the result although it
    // sits on the port like D1.
    router.AddObject(Make<core::CEmulatedDevice>(&Project(), "Sub"), {0, 0x0100000C});
    // Starts with a foreign entry to show that the lookup replaces the content of the vector and
    // does not append to it.
    framework::ScriptableVec devices{&port};
    CLearningCommonUtils::FindDevicesByPort(port.GetObjectHandle(), devices);
    EXPECT_THAT(devices, ElementsAre(&plain));
    // The vector still holds D1 here, so an empty result also shows that a lookup that finds
    // nothing clears it.
    CLearningCommonUtils::FindDevicesByPort(plain.GetObjectHandle(), devices);
    EXPECT_THAT(devices, IsEmpty()) << "a handle of another class finds nothing";
}

// Each object is mapped to its port one by one: the block to P1, the device to P2, P1 to itself,
// and the project to nothing. P1 thus appears twice, and callers that need each port once must
// remove the duplicates.
TEST_F(ObjectLookups, PortsOfMixedObjectsKeepOrderAndDuplicates) {
    core::CPort& first = MakePort("P1");
    core::CPort& second = MakePort("P2");
    auto& device = MakeDevice(second, "D1");
    auto& streamBlock = MakeStreamBlock(first, "S1");
    framework::ScriptableVec ports;
    CLearningCommonUtils::PortVecFromScriptableVec({&streamBlock, &device, &first, &Project()}, ports);
    EXPECT_THAT(ports, ElementsAre(&first, &second, &first));

    HandleList list{device.GetObjectHandle(), 0xDEAD0, streamBlock.GetObjectHandle()};
    CLearningCommonUtils::PortVecFromHandleCollection(list.Property(), ports);
    // The same vector is used again without clearing. The device adds P2, the unknown handle is
    // passed over, and the block adds P1.
    EXPECT_THAT(ports, ElementsAre(&first, &second, &first, &second, &first)) << "appends";
}

TEST_F(ObjectLookups, ArpCacheStringIsPortNameTabLine) {
    core::CPort& port = MakePort("Port 1");
    std::vector<std::string> lines{"kept"};
    CLearningCommonUtils::AddArpCacheString(port.GetObjectHandle(), "L", lines);
    // An unknown port adds no line at all, not even one with an empty name.
    CLearningCommonUtils::AddArpCacheString(0xDEAD0, "never", lines);
    EXPECT_THAT(lines, ElementsAre("kept", "Port 1\tL"));
}

}  // namespace
}  // namespace zel::arp::test

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;

// A port with one report and one cache object as its children, the objects the writers under test
// look up from the port handle.
class PortObjects : public EngineFixture {
public:
    void SetUp() override {
        EngineFixture::SetUp();
        m_port = &MakePort("P1");
        m_report = &Make<CArpNdReport>(m_port, "Report");
        m_cache = &Make<CArpCache>(m_port, "Cache");
        // The tests expect INFO lines from this logger, so its level is lowered to let them
        // through.
        testsupport::ScopedLogCapture::Factory().SetLevel("content.learning.CommonLearningUtils", framework::LOG_DEBUG);
    }

    core::CPort& Port() { return *m_port; }
    CArpNdReport& Report() { return *m_report; }
    CArpCache& Cache() { return *m_cache; }
    framework::CapturingLogSink& Log() { return m_log.Sink(); }

private:
    testsupport::ScopedLogCapture m_log;
    core::CPort* m_port = nullptr;
    CArpNdReport* m_report = nullptr;
    CArpCache* m_cache = nullptr;
};

TEST_F(PortObjects, ReportCountsAndTheStatusLineAtTheLevelOfTheOutcome) {
    struct Case {
        std::uint32_t failed, successful, attempted;
        int level;
    };
    // An in-out argument: the handle of the report found by an earlier call, or 0 when none is
    // known yet. The writers update it, so it is carried over from call to call.
    std::uint32_t known = 0;
    // The level follows the failed count alone: 0 failures give INFO, 1 failure out of 3 gives
    // ERROR.
    for (const Case& c : {Case{0, 3, 3, framework::LOG_INFO}, Case{1, 2, 3, framework::LOG_ERROR}}) {
        // Without this, a line from the first pass would still be in the sink during the second.
        Log().Clear();
        CLearningCommonUtils::UpdateArpNdReport(Port().GetObjectHandle(), c.failed, c.successful, c.attempted, known);
        EXPECT_EQ(Report().GetFailedArpNdCount(), c.failed);
        EXPECT_EQ(Report().GetSuccessfulArpNdCount(), c.successful);
        EXPECT_EQ(Report().GetAttemptedArpNdCount(), c.attempted);
        const std::string line = "ARP Status for Port ( " + Port().GetDisplayName() + "): Attempted: " +
                                 std::to_string(c.attempted) + ", Successful: " + std::to_string(c.successful) +
                                 ", Failed: " + std::to_string(c.failed);
        for (const char* logger : {"content.learning.CommonLearningUtils", "user.arpnd.CommonLearningUtils"})
            EXPECT_TRUE(Log().Contains(logger, c.level, line)) << logger << ": " << line;
    }
    CLearningCommonUtils::UpdateArpNdStatus(Port().GetObjectHandle(), 2, known);
    EXPECT_EQ(Report().GetArpNdStatus(), 2);
    EXPECT_EQ(known, Report().GetObjectHandle());
}

// The status and the counts written together: each as its own writer writes it, the status first.
TEST_F(PortObjects, StatusAndCountsTogetherAreWrittenAsApart) {
    // Collects the property ids in the order of their notifications, which shows both the order of
    // the writes and that neither property was written twice.
    struct Changes {
        std::vector<framework::PropId> ids;
        void OnChange(framework::CScriptable*, framework::PropId id) { ids.push_back(id); }
    } changes;
    const framework::CScriptable::PropertyChangeDelegate note(fastdelegate::MakeDelegate(&changes, &Changes::OnChange));
    // The attempted count stands for the counts here; changes of the failed and successful counts
    // are not observed.
    for (framework::PropId id : {CArpNdReport::PROP_ARP_ND_STATUS, CArpNdReport::PROP_ATTEMPTED_ARP_ND_COUNT})
        Report().RegisterPropertyChangeDelegate(id, note);
    std::uint32_t known = 0;
    Log().Clear();
    // The counts are 1 failed, 2 successful and 4 attempted. They differ, so swapped arguments
    // would show, and they do not add up, so the attempted count must be the value passed and not
    // a sum.
    CLearningCommonUtils::UpdateArpNdStatusAndReport(Port().GetObjectHandle(), 1, 1, 2, 4, known);
    EXPECT_EQ(Report().GetArpNdStatus(), 1);
    EXPECT_EQ(Report().GetFailedArpNdCount(), 1u);
    EXPECT_EQ(Report().GetSuccessfulArpNdCount(), 2u);
    EXPECT_EQ(Report().GetAttemptedArpNdCount(), 4u);
    EXPECT_EQ(known, Report().GetObjectHandle());
    EXPECT_EQ(changes.ids,
              (std::vector<framework::PropId>{CArpNdReport::PROP_ARP_ND_STATUS, CArpNdReport::PROP_ATTEMPTED_ARP_ND_COUNT}));
    const std::string line =
        "ARP Status for Port ( " + Port().GetDisplayName() + "): Attempted: 4, Successful: 2, Failed: 1";
    EXPECT_TRUE(Log().Contains("user.arpnd.CommonLearningUtils", framework::LOG_ERROR, line)) << line;
}

// The line names the port as its display name does, with or without a location, by its own name or by
// the default one it was made with.
TEST_F(PortObjects, TheStatusLineNamesThePortByItsDisplayName) {
    struct Case {
        const char* name;
        const char* location;
    };
    // A null name means SetName is not called and the port keeps the name it was created with.
    // Both kinds of name run with and without a location.
    for (const Case& c : {Case{"Named", ""}, Case{"Placed", "//1/2/3"}, Case{nullptr, ""}, Case{nullptr, "//4/5/6"}}) {
        auto* port =
            dynamic_cast<core::CPort*>(framework::CScriptableCreator::Create(core::CPort::CLASS_ID, &Project()));
        ASSERT_NE(port, nullptr);
        if (c.name) port->SetName(c.name);
        port->SetLocation(c.location);
        Log().Clear();
        std::uint32_t known = 0;
        CLearningCommonUtils::UpdateArpNdReport(port->GetObjectHandle(), 0, 1, 1, known);
        const std::string line =
            "ARP Status for Port ( " + port->GetDisplayName() + "): Attempted: 1, Successful: 1, Failed: 0";
        EXPECT_TRUE(Log().Contains("user.arpnd.CommonLearningUtils", framework::LOG_INFO, line)) << line;
    }
}

// The log line depends on the port and not on the report. Without a report nothing is stored and
// the known handle stays 0.
TEST_F(PortObjects, ReportLineIsLoggedAlsoWithoutAReportButNotForAnUnknownPort) {
    core::CPort& bare = MakePort("Bare");
    std::uint32_t known = 0;
    CLearningCommonUtils::UpdateArpNdReport(bare.GetObjectHandle(), 0, 0, 0, known);
    EXPECT_EQ(known, 0u);
    CLearningCommonUtils::UpdateArpNdStatusAndReport(bare.GetObjectHandle(), 2, 0, 0, 0, known);
    EXPECT_EQ(known, 0u);
    CLearningCommonUtils::UpdateArpNdReport(0xDEAD0u, 0, 0, 0, known);
    CLearningCommonUtils::UpdateArpNdStatus(0xDEAD0u, 2, known);
    CLearningCommonUtils::UpdateArpNdStatusAndReport(0xDEAD0u, 2, 0, 0, 0, known);
    // The two lines come from the two calls for the bare port; the three calls for the unknown
    // port add none.
    EXPECT_EQ(Log().Find("user.arpnd.CommonLearningUtils", framework::LOG_INFO).size(), 2u);
}

// The report found before is written only while it is still a live child of the port: one deleted,
// or one of another port, gives way to the port's own.
TEST_F(PortObjects, AKnownReportThatIsNoLongerThePortsIsFoundAgain) {
    // The handle passed as known belongs to a live report, but one of P2. Being alive is not
    // enough: the writer must check the parent, write the report of P1 and correct the handle.
    core::CPort& other = MakePort("P2");
    CArpNdReport& otherReport = Make<CArpNdReport>(&other, "Other report");
    std::uint32_t known = otherReport.GetObjectHandle();
    CLearningCommonUtils::UpdateArpNdStatus(Port().GetObjectHandle(), 1, known);
    EXPECT_EQ(Report().GetArpNdStatus(), 1);
    EXPECT_EQ(known, Report().GetObjectHandle());

    // The known handle now refers to a deleted report, so the next write has to search again and
    // finds the replacement.
    Report().MarkDelete();
    CArpNdReport& replacement = Make<CArpNdReport>(&Port(), "Replacement");
    CLearningCommonUtils::UpdateArpNdReport(Port().GetObjectHandle(), 1, 2, 3, known);
    EXPECT_EQ(replacement.GetFailedArpNdCount(), 1u);
    // MarkDelete only marks the object, so its count can still be read to show that it was left
    // alone.
    EXPECT_EQ(Report().GetFailedArpNdCount(), 0u) << "the deleted report is not written";
    EXPECT_EQ(known, replacement.GetObjectHandle());
    EXPECT_NE(otherReport.GetArpNdStatus(), 1);
}

// Observers must see the two new lines arrive as a single change, not one for clearing "old" and
// one for each line added.
TEST_F(PortObjects, ArpCacheLinesAreReplacedAsOneChangeAndCleared) {
    Cache().GetArpCacheData().Add("old");
    int changes = 0;
    struct Counter {
        int* changes;
        void OnChange(framework::CScriptable*, framework::PropId) { ++*changes; }
    } counter{&changes};
    Cache().RegisterPropertyChangeDelegate(
        CArpCache::PROP_ARP_CACHE_DATA,
        framework::CScriptable::PropertyChangeDelegate(fastdelegate::MakeDelegate(&counter, &Counter::OnChange)));
    CLearningCommonUtils::UpdateArpCacheForPort(Port().GetObjectHandle(), {"P1\tl1", "P1\tl2"});
    EXPECT_EQ(Cache().GetArpCacheData().GetVector(), (std::vector<std::string>{"P1\tl1", "P1\tl2"}));
    // Read before the clearing call below, which is not part of this count.
    EXPECT_EQ(changes, 1);
    CLearningCommonUtils::ClearArpCacheString(Port().GetObjectHandle());
    EXPECT_TRUE(Cache().GetArpCacheData().IsEmpty());
    // Nothing to compare: the call just has to return for a port that does not exist.
    CLearningCommonUtils::ClearArpCacheString(0xDEAD0u);
}

using ObjectLookups = EngineFixture;

// States 0 and 4 count as usable and state 1 does not, so three of the four layers remain. The
// IPv6 layer is made first yet comes last, so the order is by kind and not by creation; within
// IPv4 the creation order holds.
TEST_F(ObjectLookups, InterfacesOfADeviceKeepUsableAddressesIpv4First) {
    core::CPort& port = MakePort("P1");
    auto& device = MakeDevice(port, "D1");
    auto make = [&](framework::ClassId classId, std::uint8_t addrState) {
        auto* layer = dynamic_cast<core::CNetworkInterface*>(framework::CScriptableCreator::Create(classId, &device));
        // Each address family has its own property id for the resolve state, so the id must match
        // the class being created.
        layer->Set(classId == core::CIpv4If::CLASS_ID ? core::CIpv4If::PROP_ADDR_RESOLVE_STATE
                                                       : core::CIpv6If::PROP_ADDR_RESOLVE_STATE,
                   addrState);
        device.AddObject(*layer, {0, core::CNetworkInterface::RELATION_DEVICE_INTERFACES});
        return layer;
    };
    auto* v6 = make(core::CIpv6If::CLASS_ID, 0);
    auto* v4Pending = make(core::CIpv4If::CLASS_ID, 4);
    make(core::CIpv4If::CLASS_ID, 1);
    auto* v4 = make(core::CIpv4If::CLASS_ID, 0);
    framework::ScriptableVec interfaces;
    CLearningCommonUtils::FindInterfacesByDevice(device.GetObjectHandle(), interfaces);
    EXPECT_THAT(interfaces, ElementsAre(v4Pending, v4, v6));
    EXPECT_EQ(CLearningCommonUtils::GetInterfaceParentPort(v4->GetObjectHandle()), port.GetObjectHandle());
    EXPECT_TRUE(CLearningCommonUtils::IsValidNetworkInterface(v6->GetObjectHandle()));
    EXPECT_FALSE(CLearningCommonUtils::IsValidNetworkInterface(device.GetObjectHandle()));
    // Once deleted, the layer is neither valid nor has a parent port; the pointer overload reports
    // that as nullptr.
    v6->MarkDelete();
    EXPECT_FALSE(CLearningCommonUtils::IsValidNetworkInterface(v6));
    EXPECT_EQ(CLearningCommonUtils::GetInterfaceParentPort(v6), nullptr);
}

TEST_F(ObjectLookups, StreamBlocksOfAPortInStateZero) {
    core::CPort& port = MakePort("P1");
    auto& usable = MakeStreamBlock(port, "S1");
    // Any state other than 0 would do to test the filter; this block must not appear in the
    // result.
    MakeStreamBlock(port, "S2").SetState(1);
    framework::ScriptableVec streamBlocks;
    CLearningCommonUtils::FindStreamBlocksByPort(port.GetObjectHandle(), streamBlocks);
    EXPECT_THAT(streamBlocks, ElementsAre(&usable));
    EXPECT_FALSE(CLearningCommonUtils::IsBoundStreamBlock(usable.GetObjectHandle()));
}

// S1 is inactive and not yet clean, so it is reported. S2 is active, and S3 is inactive but
// already clean, so neither counts as a pending deactivation.
TEST_F(ObjectLookups, InactiveStreamBlocksOfAPortAreTheChangedOnes) {
    core::CPort& port = MakePort("P1");
    auto& deactivated = MakeStreamBlock(port, "S1");
    deactivated.SetActive(false);
    MakeStreamBlock(port, "S2");
    auto& appliedInactive = MakeStreamBlock(port, "S3");
    appliedInactive.SetActive(false);
    // Set after SetActive, so that no later write can mark the block as changed again.
    appliedInactive.SetObjectState(framework::CScriptable::STATE_CLEAN);
    framework::ScriptableVec streamBlocks;
    CLearningCommonUtils::FindInActiveStreamBlocksByPort(&port, streamBlocks);
    EXPECT_THAT(streamBlocks, ElementsAre(&deactivated));
    // The check on a single block follows the same rule as the search: being inactive alone does
    // not make it deactivated.
    EXPECT_FALSE(CLearningCommonUtils::IsDeactivatedStreamBlock(appliedInactive));
}

}  // namespace
}  // namespace zel::arp::test
