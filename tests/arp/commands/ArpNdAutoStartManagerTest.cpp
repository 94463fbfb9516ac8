// The automatic ARP/ND as the host's generator start calls it: the test starts traffic on a set of
// objects, as the host's start commands do, and reads the ArpNdStartCommand that ran (seen by a hook
// just before its run), the manager's log and what the port's peer was asked to start. The peer answers
// like the IL and reports every item resolved.
#include "arp/commands/LearningPort.h"
#include "arp/engine/LearningApplyFixture.h"
#include "arp/engine/LearningOutcomes.h"

#include "CArpNdStartCommand.h"

#include "support/LiveObjects.h"

#include <framework/CCommand.h>
#include <framework/CCommandErrorException.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <l2l3/CGenerator.h>

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The lines the tests read from this log are debug records, so SetUp has to lower its level before
// a start is made.
const std::string kAutoLog = "content.learning.arp.arpndconfig";

// An ArpNdStartCommand as it was when its run began.
struct RunSeen {
    // Copied out of the command, because the command is already gone when the test looks at its
    // run.
    std::vector<std::uint32_t> handles;
    // The four flags begin with the opposite of what the tests expect (false, true, true, false),
    // so a flag that was not filled in shows up as a mismatch.
    bool forceArp = true;
    bool waitForArpToFinish = false;
    bool autoDestroy = false;
    bool hasParent = true;
};

// One port with a host (an IPv4 interface), a raw stream block and two stream blocks bound to the host.
struct Scene {
    // Uses the device, IPv4 interface and raw block of the bundle; the bundle's outcomes are what
    // let the peer report a resolved gateway.
    LearningPort port;
    // Both bound blocks send from the scene's IPv4 interface, so a start on either one leads back
    // to the same device.
    l2l3::CStreamBlock* bound = nullptr;
    l2l3::CStreamBlock* secondBound = nullptr;
};

// A test calls Build once, switches automatic ARP on if it needs it, and calls StartTraffic. The
// before-run hook copies each ArpNdStartCommand into m_runs while it still exists, and the test
// then compares m_runs, the log lines and the requests the peer got.
class AutoStartTest : public LearningApplyFixture {
protected:
    void SetUp() override {
        LearningApplyFixture::SetUp();
        testsupport::ScopedLogCapture::Factory().SetLevel(kAutoLog, framework::LOG_DEBUG);
        // The hook that was there before is kept in m_applyHook: BeforeRun passes commands on to
        // it and TearDown puts it back.
        m_applyHook = framework::CCommand::SetBeforeRunHook([this](framework::CCommand& c) { BeforeRun(c); });
    }
    void TearDown() override {
        // The installed hook captures this fixture, so it has to be replaced before the fixture is
        // destroyed, or a later command would call into a dead object.
        framework::CCommand::SetBeforeRunHook(m_applyHook);
        // Puts back the off state that the first test asserts as the default.
        Config().SetEnableAutoArp(false);
        // Commands marked for deletion and calls still under way are finished here, before the
        // base fixture takes down what they may refer to.
        framework::CSafePoint::Collect();
        core::CRpcManager::Instance().Wait();
        LearningApplyFixture::TearDown();
    }

    // Fills m_scene and applies it, so the interfaces already have IL handles when the test starts
    // traffic. A second call would overwrite the pointers of the first scene.
    Scene& Build() {
        LearningPort& port = m_scene.port;
        port.port = &AddPort();
        port.device = &Builder().AddDevice(*port.port);
        port.ipv4 = &Builder().AddIpv4Stack(*port.device, common::CIpAddress("10.0.1.2"),
                                            common::CIpAddress("10.0.1.1"), common::CMacAddress("02:10:92:00:00:01"));
        port.block = &Builder().AddStreamBlock(*port.port);
        // The far device gives the bound blocks a destination. It sits on the same port, yet the
        // expected handle lists name the source device alone.
        core::CEmulatedDevice& far = Builder().AddDevice(*port.port);
        core::CIpv4If& destination = Builder().AddIpv4Stack(far, common::CIpAddress("10.0.2.2"),
                                                            common::CIpAddress("10.0.2.1"),
                                                            common::CMacAddress("02:10:92:00:00:02"));
        // Loops over the addresses of the two members, so that each new block is stored in the
        // scene as well as given its traffic path.
        for (l2l3::CStreamBlock** bound : {&m_scene.bound, &m_scene.secondBound}) {
            *bound = &Builder().AddStreamBlock(*port.port);
            (*bound)->AddTrafficPath(*port.ipv4, destination);
        }
        // Needs the port's peer and handle, so it comes after the port is made, and it is in place
        // before Apply sends anything.
        port.outcomes = std::make_unique<LearningOutcomes>(Peer(*port.port), port.Handle());
        Apply();
        return m_scene;
    }

    // What the host's start commands do: the handlers with the objects, then the generators run.
    static void StartTraffic(std::initializer_list<framework::CScriptable*> objects,
                             const std::vector<l2l3::CGenerator*>& generators = {}) {
        // The objects are handed over as a set, so the order in which a test writes them carries
        // no meaning.
        l2l3::CGenerator::StartTraffic(generators, l2l3::CGenerator::ObjectSet(objects));
    }
    // A fresh command lists this handle by default, so it leads the expected handle lists.
    static std::uint32_t ProjectHandle() { return framework::CProject::GetCurrentActiveInstance().GetObjectHandle(); }

    std::vector<std::string> AutoLines() {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Find(kAutoLog, framework::LOG_DEBUG))
            lines.push_back(record.text);
        return lines;
    }
    // Decodes the StartLearning requests the port's peer has received since it was made; clearing
    // the log or m_runs does not reset them.
    std::vector<wire::StartLearningRequest> Starts(const core::CPort& port) {
        std::vector<wire::StartLearningRequest> starts;
        for (const wynrpc::Message& request : Peer(port).GetRequests())
            if (request.get_request_name() == "learning_1.StartLearning")
                starts.push_back(wire::ReadStartLearningRequest(request));
        return starts;
    }

    // Runs in the order they began, including runs that m_failRun then makes fail. A test with
    // several cases clears it between them.
    std::vector<RunSeen> m_runs;
    // Called just before a start command runs; a test makes it throw.
    std::function<void(CArpNdStartCommand&)> m_failRun;

private:
    // The run is recorded before m_failRun is called, so a failing run is still counted. When
    // m_failRun throws, the earlier hook is skipped for that command.
    void BeforeRun(framework::CCommand& command) {
        // The hook is called for other kinds of command too; the cast lets those through
        // unrecorded.
        if (auto* start = dynamic_cast<CArpNdStartCommand*>(&command)) {
            // Filled by position: the order must match the fields of RunSeen, and since four of
            // them are bool the compiler would not notice a swap.
            m_runs.push_back({start->GetHandleList().GetVector(), start->GetForceArp(), start->GetWaitForArpToFinish(),
                              start->GetAutoDestroy(), start->GetParent() != nullptr});
            if (m_failRun) m_failRun(*start);
        }
        if (m_applyHook) m_applyHook(command);
    }

    Scene m_scene;
    framework::CCommand::BeforeRunHook m_applyHook;
};

// The handler is still called when automatic ARP is off, as its log line shows; it stops before it
// makes a command or sends a request.
TEST_F(AutoStartTest, WithEnableAutoArpOffAStartMakesNoCommand) {
    Scene& scene = Build();
    ASSERT_FALSE(Config().GetEnableAutoArp()) << "off by default";
    StartTraffic({scene.port.port, scene.port.block});

    EXPECT_TRUE(m_runs.empty());
    EXPECT_EQ(testsupport::CountLiveObjects(CArpNdStartCommand::CLASS_ID), 0u);
    EXPECT_TRUE(Starts(*scene.port.port).empty());
    EXPECT_THAT(AutoLines(), ElementsAre("In Start Generator Handler."));
}

// The objects of a start, named by their part in the scene.
enum class Part { Port, RawBlock, BoundBlock, SecondBoundBlock, Device };

// The case table is built before the scene exists, so it names parts, and this turns a part into
// the scene's object afterwards.
framework::CScriptable* ObjectOf(const Scene& scene, Part part) {
    switch (part) {
        case Part::Port: return scene.port.port;
        case Part::RawBlock: return scene.port.block;
        case Part::BoundBlock: return scene.bound;
        case Part::SecondBoundBlock: return scene.secondBound;
        case Part::Device: return scene.port.device;
    }
    return nullptr;
}

// The handler writes one such line per handle it adds, so two blocks bound to one device give the
// device line twice.
const std::string kPortAdded = "Port Object is added into arpCommand handle list";
const std::string kRawAdded = "Raw Stream Block object is added into arpCommand handle list";
const std::string kDeviceAdded = "Emulated Device Object is added into arpCommand handle list";

// Runs the table over one scene. A raw block is listed itself, while a bound block is replaced by
// its device.
TEST_F(AutoStartTest, EachStartRunsOneCommandOverWhatTheStartConcerns) {
    struct Case {
        const char* name;
        std::vector<Part> started;
        // The handles after the command's default entry, the project's.
        std::vector<Part> listed;
        std::vector<std::string> addedLines;
    };
    // Two bound blocks list their device twice, so duplicates are not removed at this stage. A
    // started device adds nothing, yet the command still runs with the project's handle alone.
    const Case cases[] = {
        {"a port", {Part::Port}, {Part::Port}, {kPortAdded}},
        {"a raw stream block", {Part::RawBlock}, {Part::RawBlock}, {kRawAdded}},
        {"a bound stream block", {Part::BoundBlock}, {Part::Device}, {kDeviceAdded}},
        {"two stream blocks bound to one device",
         {Part::BoundBlock, Part::SecondBoundBlock},
         {Part::Device, Part::Device},
         {kDeviceAdded, kDeviceAdded}},
        {"a port and its raw stream block", {Part::RawBlock, Part::Port}, {Part::Port, Part::RawBlock},
         {kPortAdded, kRawAdded}},
        {"an object of another kind", {Part::Device}, {}, {}},
    };
    const Scene& scene = Build();
    Config().SetEnableAutoArp(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is shared by the cases, so the runs and log lines of the case before must go
        // first.
        m_runs.clear();
        Log().Clear();
        l2l3::CGenerator::ObjectSet started;
        for (Part part : c.started) started.insert(ObjectOf(scene, part));
        l2l3::CGenerator::StartTraffic({}, started);

        // For the two bound blocks this becomes project, device, device.
        std::vector<std::uint32_t> listed{ProjectHandle()};
        for (Part part : c.listed) listed.push_back(ObjectOf(scene, part)->GetObjectHandle());
        ASSERT_EQ(m_runs.size(), 1u);
        EXPECT_EQ(m_runs[0].handles, listed);
        EXPECT_FALSE(m_runs[0].forceArp) << "only gateways not resolved yet";
        EXPECT_TRUE(m_runs[0].waitForArpToFinish);
        EXPECT_TRUE(m_runs[0].autoDestroy);
        EXPECT_FALSE(m_runs[0].hasParent);
        EXPECT_EQ(testsupport::CountLiveObjects(CArpNdStartCommand::CLASS_ID), 0u);
        std::vector<std::string> lines{"In Start Generator Handler."};
        lines.insert(lines.end(), c.addedLines.begin(), c.addedLines.end());
        // Written after the run has returned; a run that throws leaves this line out.
        lines.push_back("Arp Command Executed.");
        EXPECT_THAT(AutoLines(), ElementsAreArray(lines));
    }
}

// The handle list holds the device twice here, but the command merges the interfaces it reaches,
// so the peer sees one request with one target.
TEST_F(AutoStartTest, ADeviceListedTwiceHasItsInterfaceStartedOnce) {
    const Scene& scene = Build();
    Config().SetEnableAutoArp(true);
    StartTraffic({scene.bound, scene.secondBound});

    const std::vector<wire::StartLearningRequest> starts = Starts(*scene.port.port);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(starts[0].ifList.size(), 1u);
    // The scene's IPv4 interface was added before the far device's, so its IL handle is the first
    // of the port.
    EXPECT_EQ(starts[0].ifList[0].ifHandle, Interfaces(*scene.port.port).ilHandles.front());
    EXPECT_TRUE(starts[0].streamBlockIndexList.empty()) << "a bound block is resolved through its devices";
    EXPECT_EQ(scene.port.ipv4->GetGatewayMac(), kLearnedMac) << "resolved before the start returned";
}

// The second start does run a command, but with ForceArp off the resolved interface is left out
// and no second request is sent.
TEST_F(AutoStartTest, AResolvedGatewayIsNotAskedForAgain) {
    const Scene& scene = Build();
    Config().SetEnableAutoArp(true);
    StartTraffic({scene.bound});
    StartTraffic({scene.bound});

    EXPECT_EQ(m_runs.size(), 2u);
    EXPECT_EQ(Starts(*scene.port.port).size(), 1u);
}

// The exception is thrown from the before-run hook, so it reaches the handler as a failure of the
// run itself would.
TEST_F(AutoStartTest, AFailedRunLeavesNoCommandAndItsExceptionStopsTheStart) {
    struct Case {
        const char* name;
        bool hostKeepsTheFailedCommand;
    };
    // In the second case auto-destroy is switched off just before the failure, so the command
    // disappears only if the handler removes it itself.
    const Case cases[] = {{"auto-destroy honoured", false}, {"a host that keeps a failed command", true}};
    const Scene& scene = Build();
    Config().SetEnableAutoArp(true);
    l2l3::CGenerator* generator = l2l3::CGenerator::OfPort(*scene.port.port);
    ASSERT_NE(generator, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().Clear();
        m_failRun = [&c](CArpNdStartCommand& command) {
            if (c.hostKeepsTheFailedCommand) command.SetAutoDestroy(false);
            throw framework::CCommandErrorException("Port link is down");
        };
        try {
            StartTraffic({scene.port.port}, {generator});
            ADD_FAILURE() << "the run's exception did not pass";
        } catch (const framework::CCommandErrorException& failure) {
            EXPECT_STREQ(failure.what(), "Port link is down");
        }
        EXPECT_EQ(testsupport::CountLiveObjects(CArpNdStartCommand::CLASS_ID), 0u);
        // The handlers run before the generators, so an exception from a handler leaves the
        // generator stopped.
        EXPECT_FALSE(generator->IsRunning());
        EXPECT_THAT(AutoLines(), ElementsAre("In Start Generator Handler.", kPortAdded));
    }
}

// A second registration would call the handler twice per start and so double both the runs and the
// handler's line.
TEST_F(AutoStartTest, ASecondConfigurationRegistersNothingMore) {
    const Scene& scene = Build();
    framework::CScriptableHolder<> second(framework::CScriptableCreator::Create(CArpNdConfig::CLASS_ID));
    Config().SetEnableAutoArp(true);
    StartTraffic({scene.port.port});

    EXPECT_EQ(m_runs.size(), 1u);
    EXPECT_EQ(Log().Count(kAutoLog, framework::LOG_DEBUG, "In Start Generator Handler."), 1u);
    // A configuration that registered again would log this line, so zero shows that the second one
    // did not.
    EXPECT_EQ(Log().Count(kAutoLog, framework::LOG_DEBUG,
                          "Initialize ArpNdAutoStartManager - Register Generator Start Event."),
              0u);
}

}  // namespace
}  // namespace zel::arp::test
