// The L2 learning stops against the simulated chassis, as a user's script meets them: generators sending
// continuously (started by the host's generator start command or the learning helper's), a stop command
// over a handle list, and what the ports still send afterwards, read from the host's traffic results and
// from a tap on the device under test's switch.
#include "e2e/ChassisFixture.h"
#include "e2e/FrameTap.h"
#include "e2e/StreamBlockResults.h"

#include "learning/CLearningCommandHelper.h"
#include "learning/CLearningCommon.h"

#include <framework/CClock.h>
#include <framework/CZelRunTimeError.h>
#include <framework/CZelSystem.h>
#include <framework/LogLevel.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using l2l3::CGenerator;
using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;

// Gives a raw block its receiver. Such a block carries no traffic path, so this relation to a port
// is what lets a stop on the block, or on either port, find the other end.
constexpr framework::RelationType kExpectedRxPort{0, CStreamBlock::RELATION_EXPECTED_RX_PORT};

// Four ports whose generators send continuously at 10 frames a second: the transmit port sends a raw
// block to the receive port and a block bound to a host of the far port; the receive port, the far
// port and the bystander each send a raw block back to the transmit port.
struct StopScene {
    core::CPort* tx = nullptr;
    core::CPort* rx = nullptr;
    core::CPort* far = nullptr;
    core::CPort* bystander = nullptr;
    CStreamBlock* raw = nullptr;
    CStreamBlock* bound = nullptr;
    CStreamBlock* fromRx = nullptr;
    CStreamBlock* fromFar = nullptr;
    CStreamBlock* fromBystander = nullptr;

    // The order here is the order of the flags that SendingAfterwards returns and of the expected
    // vectors in the tests: raw, bound, fromRx, fromFar, fromBystander. A block added in between
    // shifts all of them.
    std::vector<CStreamBlock*> Blocks() const { return {raw, bound, fromRx, fromFar, fromBystander}; }
    std::vector<core::CPort*> Ports() const { return {tx, rx, far, bystander}; }
};

// Deriving from the helper lets the tests call StartGeneratorOnPort and WaitForGeneratorToStop as
// their own members.
class L2LearningStopChassis : public ChassisFixture, public arp::CLearningCommandHelper {
protected:
    void SetUp() override {
        ChassisFixture::SetUp();
        Chassis().Fabric().Attach(FrameTap::PORT, m_tap);
    }
    void TearDown() override {
        // The mode sits in a process-wide singleton and would carry over into the next test.
        // Resetting it here also covers a test that ended early on a failed assertion.
        framework::CZelSystem::Instance().SetInSimulationMode(false);
        // The fabric writes into m_tap, a member of this fixture, so it has to let go of the tap
        // before the fixture is destroyed.
        Chassis().Fabric().Detach(FrameTap::PORT);
        ChassisFixture::TearDown();
    }

    static CGenerator& GeneratorOf(const core::CPort& port) { return *CGenerator::OfPort(port); }

    // The destination MAC 02:00:00:00:0f:01 is no raw block's source, so the switch does not learn
    // it from them and floods these frames. That is how a tap on a port of its own sees them.
    CStreamBlock& RawBlock(core::CPort& port, const std::string& srcMac, core::CPort& receiver) {
        CStreamBlock& block = Builder().AddStreamBlock(port);
        block.SetFrameConfig(common::XmlFrameBuilder::WriteFrame(
            {{"eth1", "ethernet:EthernetII", {{"dstMac", "02:00:00:00:0f:01"}, {"srcMac", srcMac}}, {}},
             {"ip_1", "ipv4:IPv4", {{"sourceAddr", "10.0.0.2"}, {"destAddr", "10.0.1.2"}}, {}}}));
        block.AddObject(receiver, kExpectedRxPort);
        return SlowBlock(block);
    }
    // At 10 frames a second the 2000 ms window of SendingAfterwards holds 20 frames, the number
    // the tap checks expect from a block that still sends.
    static CStreamBlock& SlowBlock(CStreamBlock& block) {
        block.SetLoadUnit(CStreamBlock::LOAD_FRAMES_PER_SECOND);
        block.SetLoad(10);
        return block;
    }
    // A continuous generator does not run out by itself, so when a block falls silent in these
    // tests, the stop is the cause.
    static void Continuous(const core::CPort& port) {
        CGeneratorConfig& config = *GeneratorOf(port).GetGeneratorConfig();
        config.SetSchedulingMode(CGeneratorConfig::SCHEDULING_RATE_BASED);
        config.SetDurationMode(CGeneratorConfig::DURATION_CONTINUOUS);
    }

    StopScene BuildScene() {
        // Aggregate initialisation fills the four ports in declaration order and leaves the block
        // pointers null until they are assigned below. Reordering the members of StopScene would
        // swap the ports' roles.
        StopScene scene{&AddPort(), &AddPort(), &AddPort(), &AddPort()};
        scene.raw = &RawBlock(*scene.tx, "02:00:00:00:01:01", *scene.rx);
        const Host<core::CIpv4If> source = AddIpv4Host(*scene.tx, {"10.0.0.2", "10.0.0.1"});
        const Host<core::CIpv4If> destination = AddIpv4Host(*scene.far, {"10.0.2.2", "10.0.2.1"});
        scene.bound = &SlowBlock(AddStreamBlock(*scene.tx, "10.0.0.2", {"10.0.2.2"}));
        // The path ties the block to the two interfaces, so its receiving port is found through
        // the destination host on the far port and no expected-receiver relation is set.
        scene.bound->AddTrafficPath(*source.ip, *destination.ip);
        scene.fromRx = &RawBlock(*scene.rx, "02:00:00:00:02:01", *scene.tx);
        scene.fromFar = &RawBlock(*scene.far, "02:00:00:00:03:01", *scene.tx);
        scene.fromBystander = &RawBlock(*scene.bystander, "02:00:00:00:04:01", *scene.tx);
        for (const core::CPort* port : scene.Ports()) Continuous(*port);
        Apply();
        return scene;
    }
    // Half of the generators through the host's start command, the others through the helper's.
    void StartAll(const StopScene& scene) {
        framework::CCommand& start = NewCommand("GeneratorStartCommand");
        start.Set("GeneratorList", HandleText({&GeneratorOf(*scene.tx), &GeneratorOf(*scene.rx)}));
        start.Execute(false);
        StartGeneratorOnPort(scene.far);
        StartGeneratorOnPort(scene.bystander);
        // One second of traffic before anything is measured, so that a later stop meets generators
        // already under way.
        Advance(1000);
    }
    framework::CCommand& Stop(const std::vector<const framework::CScriptable*>& handles) {
        framework::CCommand& stop = NewCommand("L2LearningStopCommand");
        // With no handles the property is left unset, not set to an empty text, so the command
        // falls back on its default input.
        if (!handles.empty()) stop.Set("HandleList", HandleText(handles));
        return stop;
    }
    // Which blocks send in the two seconds after now; the tap is cleared first.
    std::vector<bool> SendingAfterwards(const StopScene& scene) {
        // Sending is judged by counters and not by generator state: a block counts as sending when
        // its transmit total grows during the window. Totals are cumulative, hence the snapshot
        // first.
        std::vector<std::uint64_t> before;
        for (const CStreamBlock* block : scene.Blocks()) before.push_back(Sent(*block));
        m_tap.Clear();
        Advance(2000);
        std::vector<bool> sending;
        for (std::size_t i = 0; i < before.size(); ++i) sending.push_back(Sent(*scene.Blocks()[i]) > before[i]);
        return sending;
    }
    // How many frames from that source MAC reached the tap since it was last cleared.
    std::size_t AtTap(const std::string& srcMac) const {
        std::size_t count = 0;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The comparison adds 1 or 0, and the space after the MAC closes the field.
        for (const std::string& frame : m_tap.frames) count += frame.rfind("eth " + srcMac + " ", 0) == 0;
        return count;
    }

    FrameTap m_tap;
};

TEST_F(L2LearningStopChassis, AStopEndsTheFramesOfThePortsItsListInvolvesAndOnlyThose) {
    const StopScene scene = BuildScene();
    // Generators belong to ports, so stopping for one block silences its neighbours on that port
    // too. For the raw block, tx and rx stop: raw, bound and fromRx go quiet while fromFar sends
    // on. For the receive port, its own block expects tx as receiver, which pulls tx in as well.
    const struct {
        const char* name;
        std::vector<const framework::CScriptable*> handles;
        std::vector<bool> sendingAfter;  // raw, bound, fromRx, fromFar, fromBystander
    } cases[] = {
        {"the default input", {}, {false, false, false, false, false}},
        {"the transmit port", {scene.tx}, {false, false, false, false, true}},
        {"its raw block", {scene.raw}, {false, false, false, true, true}},
        {"its bound block", {scene.bound}, {false, false, true, false, true}},
        {"the receive port", {scene.rx}, {false, false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAll(scene);
        // Without this check a block that had never started would pass as stopped.
        ASSERT_EQ(SendingAfterwards(scene), std::vector<bool>(5, true));

        Stop(c.handles).Execute(false);

        EXPECT_EQ(SendingAfterwards(scene), c.sendingAfter);
        // SendingAfterwards cleared the tap, so both counts cover the two seconds after the stop.
        // The transmit port stops in each case; the bystander's 20 is 10 frames a second for 2
        // seconds.
        EXPECT_EQ(AtTap("02:00:00:00:01:01"), 0u);
        EXPECT_EQ(AtTap("02:00:00:00:04:01"), c.sendingAfter[4] ? 20u : 0u);
        // Brings the generators a narrow list left running to rest, so that the next case starts
        // from the same state.
        Stop({}).Execute(false);
    }
}

TEST_F(L2LearningStopChassis, TheDefaultInputStaysAsTheActivePortsInTheList) {
    const StopScene scene = BuildScene();
    // Inactive does not mean silent here: StartAll still starts this generator, and its block is
    // expected to send after the stop.
    scene.bystander->SetActive(false);
    StartAll(scene);
    framework::CCommand& stop = Stop({});

    stop.Execute(false);

    // The resolved default is written back into the command, so it can be read as if the user had
    // entered it.
    EXPECT_EQ(stop.Get("HandleList"), HandleText({scene.tx, scene.rx, scene.far}));
    EXPECT_EQ(SendingAfterwards(scene), (std::vector<bool>{false, false, false, false, true}))
        << "the inactive port is in no list";
}

TEST_F(L2LearningStopChassis, AStopQueuedWhileLearningWaitsForItsGeneratorsEndsTheWait) {
    const StopScene scene = BuildScene();
    StartAll(scene);
    // Passing true queues the stop instead of running it at once, leaving it to be carried out
    // during the wait below.
    Stop({scene.tx}).Execute(true);
    const std::uint64_t start = framework::CClock::NowMs();

    WaitForGeneratorToStop({{scene.tx, {}}, {scene.rx, {}}, {scene.far, {}}});

    EXPECT_LT(framework::CClock::NowMs() - start, 2000u) << "the wait saw the generators stop";
    EXPECT_EQ(SendingAfterwards(scene), (std::vector<bool>{false, false, false, false, true}));
}

TEST_F(L2LearningStopChassis, InSimulationModeTheStopChecksItsListAndStopsNone) {
    const StopScene scene = BuildScene();
    StartAll(scene);
    // Switched on only after StartAll, so that the mode bears on the stop and not on the generator
    // starts.
    framework::CZelSystem::Instance().SetInSimulationMode(true);

    Stop({}).Execute(false);

    EXPECT_EQ(SendingAfterwards(scene), std::vector<bool>(5, true));
    EXPECT_EQ(AtTap("02:00:00:00:01:01"), 20u);
}

TEST_F(L2LearningStopChassis, AHandleOfAnotherClassFailsWithItsTextAndEveryGeneratorSendsOn) {
    const StopScene scene = BuildScene();
    const Host<core::CIpv4If> host = AddIpv4Host(*scene.bystander, {"10.0.3.2", "10.0.3.1"});
    StartAll(scene);
    // The valid port comes first in the list, so the final check also shows that nothing is
    // stopped for it before the bad handle is found.
    framework::CCommand& stop = Stop({scene.tx, host.device});
    const std::string text = "Invalid type of handle - Only support on Stream Block or Port,  hnd(" +
                             std::to_string(host.device->GetObjectHandle()) + ")\n";

    try {
        stop.Execute(false);
        ADD_FAILURE() << "the stop succeeded";
    } catch (const framework::CZelRunTimeError& error) {
        // text is a std::string, so this compares characters and not pointers. The same text,
        // final newline included, is expected in the status and in both logs.
        EXPECT_EQ(error.what(), text);
    }

    EXPECT_EQ(stop.GetStatus(), text);
    EXPECT_EQ(stop.GetState(), framework::CCommand::COMMAND_STATE_FAILED);
    EXPECT_TRUE(Log().Contains("content.learning.arp", framework::LOG_ERROR, text));
    EXPECT_TRUE(Log().Contains("user.command", framework::LOG_ERROR, text));
    EXPECT_EQ(SendingAfterwards(scene), std::vector<bool>(5, true));
}

TEST_F(L2LearningStopChassis, TheReceiveSideStopEndsTheFramesOfThePortsTheBlocksReach) {
    const StopScene scene = BuildScene();
    StartAll(scene);

    arp::CLearningCommon::Instance().StopL2LearningOnStreamBlockOnRxSide(scene.tx, {scene.raw, scene.bound});

    // The reverse of an ordinary stop on these blocks: the sender keeps going, while rx, reached
    // through the raw block's relation, and far, reached through the bound block's path, go quiet.
    EXPECT_EQ(SendingAfterwards(scene), (std::vector<bool>{true, true, false, false, true}));
    EXPECT_EQ(AtTap("02:00:00:00:02:01"), 0u);
    EXPECT_EQ(AtTap("02:00:00:00:01:01"), 20u);
    EXPECT_TRUE(Log().Contains("user.command", framework::LOG_INFO,
                               "Stop L2 Rx learning: Add handle to the list of stop generator command on " +
                                   scene.rx->GetDisplayName()));
}

}  // namespace
}  // namespace zel::e2e
