// The L2 learning start command run as a script runs it against the simulated chassis: what the device
// under test learned (its MAC table), what the user's stream blocks and generators hold afterwards, and
// how the failures, a cancel and simulation mode end.
#include "e2e/ChassisFixture.h"
#include "e2e/FrameTap.h"
#include "e2e/StreamBlockResults.h"

#include "CL2LearningStartCommand.h"
#include "learning/CLearningCommandHelper.h"
#include "model/CL2LearningConfig.h"

#include <chassis/dut/CMacTable.h>
#include <chassis/dut/CSwitchFabric.h>
#include <common/CIpAddress.h>
#include <core/CEmulatedDevice.h>
#include <core/CNetworkEndpoint.h>
#include <framework/CClock.h>
#include <framework/CCommandErrorException.h>
#include <framework/CMetaProperty.h>
#include <framework/LogLevel.h>
#include <framework/LogRecord.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CZelRunTimeError.h>
#include <framework/CZelSystem.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/ITrafficPort.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using arp::CL2LearningStartCommand;
using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;
using Option = CL2LearningStartCommand::L2LearningOption;
using Snapshot = std::map<std::string, std::string>;

constexpr int kWithIpHeader = 2;
constexpr int kIpv4 = 1;
// The user's blocks send from kMac1, which belongs on the first port, to kMac2, which belongs on
// the second; the expected MAC table entries are built on that pairing.
const std::string kMac1 = "02:00:00:00:01:01";
const std::string kMac2 = "02:00:00:00:02:01";

// Two ports and the helpers to put a user's stream block on the first. A test builds the block,
// takes a UserState snapshot, runs the start command and compares the snapshot with the state
// afterwards, next to what Learned() reads from the switch and what BlocksOf() still finds on the
// ports.
class L2LearningStartChassis : public ChassisFixture, public arp::CLearningCommandHelper {
protected:
    void SetUp() override {
        ChassisFixture::SetUp();
        m_port1 = &AddPort();
        m_port2 = &AddPort();
        // The repeat count is the number of bursts after the first: 0 sends one burst, 9 sends
        // ten, 99 sends a hundred. One burst at rate 1000 keeps the untimed tests short in virtual
        // time.
        LearningConfig().SetRepeatCount(0);
        LearningConfig().SetRate(1000);
    }
    void TearDown() override {
        // The mode sits in a process-wide singleton, so it is reset here after every test;
        // otherwise a test that turned it on would pass it to the next one, even when it ended
        // early on a failed assertion.
        framework::CZelSystem::Instance().SetInSimulationMode(false);
        ChassisFixture::TearDown();
    }

    // Looks the configuration up on every call and dereferences the result unchecked, so the
    // project must hold one. A test that deletes it has to create a new one before it ends,
    // because SetUp of the next test comes through here.
    arp::CL2LearningConfig& LearningConfig() {
        return *dynamic_cast<arp::CL2LearningConfig*>(Builder().Project().GetObject(arp::CL2LearningConfig::CLASS_ID));
    }
    static CGeneratorConfig& GeneratorConfigOf(const core::CPort& port) {
        return *l2l3::CGenerator::OfPort(port)->GetGeneratorConfig();
    }
    // The block becomes a child of the port and has no headers yet. Being a child is what lets
    // BlocksOf() list it together with blocks the learning run creates.
    static CStreamBlock& EmptyBlock(core::CPort& port) {
        return *dynamic_cast<CStreamBlock*>(framework::CScriptableCreator::Create(CStreamBlock::CLASS_ID, &port));
    }
    // The user's raw block of its own Ethernet II header from the first port's kMac1 to kMac2, tagged
    // with the VLAN unless it is 0.
    CStreamBlock& UserRawBlock(std::uint16_t vlanId = 0) {
        CStreamBlock& block = EmptyBlock(*m_port1);
        framework::CScriptable& ethernet = Pdu(block, "ethernet:EthernetII", "eth1");
        ethernet.Set("srcMac", kMac1);
        ethernet.Set("dstMac", kMac2);
        // The tag goes into a "vlans" container below the Ethernet header. With VLAN 0 neither
        // container nor tag is made, so the frame is really untagged and not tagged with id 0.
        if (vlanId != 0) Pdu(Pdu(ethernet, "vlans", "tags"), "Vlan", "outer").Set("id", std::to_string(vlanId));
        UserSettings(block);
        return block;
    }
    static framework::CScriptable& Pdu(framework::CScriptable& parent, const char* className, const char* name) {
        framework::CScriptable& pdu = *framework::CScriptableCreator::Create(className, &parent);
        pdu.SetName(name);
        return pdu;
    }
    // The user's bound block from a host of kMac1 on the first port to one of kMac2 on the second.
    CStreamBlock& UserBoundBlock(std::uint16_t vlanId) {
        // Creates the block from its addresses, then binds it to two emulated hosts, each on its
        // own port. Unlike UserRawBlock() this also applies the configuration, and the hosts' own
        // traffic can then fill the MAC table, so callers use ForgetLearned() after it and before
        // the run.
        CStreamBlock& block = *CreateStreamBlockWithXML(m_port1, kMac1, kMac2, "10.0.4.2", "10.0.5.2", "10.0.4.1",
                                                         kWithIpHeader, kIpv4, false);
        block.AddTrafficPath(Station(*m_port1, kMac1, "10.0.4.2", "10.0.4.1", vlanId),
                             Station(*m_port2, kMac2, "10.0.5.2", "10.0.5.1", vlanId));
        UserSettings(block);
        Apply();
        return block;
    }
    framework::CScriptable& Station(core::CPort& port, const std::string& mac, const std::string& address,
                                    const std::string& gateway, std::uint16_t vlanId) {
        // The gateway is scripted on the same port and VLAN as the host that will ask for it; for
        // a VLAN 100 host the neighbour is on VLAN 100 too.
        ScriptNeighbour(port, gateway, vlanId);
        return Builder().AddIpv4Stack(Builder().AddDevice(port), common::CIpAddress(address),
                                      common::CIpAddress(gateway), common::CMacAddress(mac), vlanId);
    }
    // Gives the block and the first port's generator settings of the user's own: incrementing
    // length, 5 frames per second, 10 seconds. If learning left its own values in their place, the
    // UserState() comparison would differ. The second port's generator keeps the settings it had.
    void UserSettings(CStreamBlock& block) {
        block.SetFrameLengthMode(CStreamBlock::FRAME_LENGTH_INCR);
        block.SetFixedFrameLength(300);
        block.SetLoadUnit(CStreamBlock::LOAD_FRAMES_PER_SECOND);
        block.SetLoad(5);
        CGeneratorConfig& config = GeneratorConfigOf(*m_port1);
        config.SetDurationMode(CGeneratorConfig::DURATION_SECONDS);
        config.SetDuration(10);
    }

    CL2LearningStartCommand& NewStart(Option option) {
        // The cast is to a reference, so a class name that yields another type throws here instead
        // of handing the test a null command.
        auto& command = dynamic_cast<CL2LearningStartCommand&>(NewCommand("L2LearningStartCommand"));
        command.SetL2LearningOption(option);
        return command;
    }

    // Every property the class declares, as text, with the load that is kept beside them.
    static Snapshot PropertiesOf(const framework::CScriptable& object) {
        // Goes through the class's declared properties instead of a fixed list, so a property
        // added to the class later is compared as well.
        Snapshot values;
        for (const framework::CMetaProperty* property : object.GetMetaClass().GetProperties())
            values[property->GetName()] = object.Get(property->GetName());
        // For a generator configuration this cast gives null and no load entry is added.
        if (const auto* block = dynamic_cast<const CStreamBlock*>(&object))
            values["load"] = std::to_string(block->GetLoad());
        return values;
    }
    // The user's state that learning must leave as it found it.
    Snapshot UserState(const CStreamBlock& block) {
        // The prefixes keep entries apart in the one map: a property name that the block and both
        // generators have in common would otherwise overwrite itself and hide a change.
        Snapshot state;
        for (const auto& [name, value] : PropertiesOf(block)) state["block " + name] = value;
        for (const core::CPort* port : {m_port1, m_port2})
            for (const auto& [name, value] : PropertiesOf(GeneratorConfigOf(*port)))
                state[port->GetName() + " generator " + name] = value;
        return state;
    }
    std::vector<CStreamBlock*> BlocksOf(const core::CPort& port) {
        framework::ScriptableVec children;
        port.GetObjects(children, CStreamBlock::CLASS_ID);
        std::vector<CStreamBlock*> blocks;
        for (framework::CScriptable* child : children) blocks.push_back(dynamic_cast<CStreamBlock*>(child));
        return blocks;
    }
    // Gives each entry as VLAN, MAC and port, such as "200 02:00:00:00:01:01 on port 1", in the
    // order of the table. The expected lists are compared as vectors, so their order counts. Only
    // the first port is told apart by handle; any other reads as port 2.
    std::vector<std::string> Learned() {
        std::vector<std::string> entries;
        for (const chassis::CMacTable::Entry& entry : Chassis().Fabric().MacTable().Entries(framework::CClock::NowMs()))
            entries.push_back(std::to_string(entry.vlanId) + " " + entry.mac.ToString() +
                              (entry.port == m_port1->GetObjectHandle() ? " on port 1" : " on port 2"));
        return entries;
    }

    // What the hosts' own traffic taught the device under test is dropped before learning runs.
    void ForgetLearned() {
        Chassis().Fabric().MacTable().Forget(m_port1->GetObjectHandle());
        Chassis().Fabric().MacTable().Forget(m_port2->GetObjectHandle());
    }

    core::CPort* m_port1 = nullptr;
    core::CPort* m_port2 = nullptr;
};

// One run: the option, whether the user's block is bound to hosts or raw, its VLAN (0 for
// untagged), and the complete MAC table expected afterwards, so an extra entry fails the case as
// much as a missing one.
struct LearnCase {
    const char* what;
    Option option;
    bool bound;
    std::uint16_t vlanId;
    std::vector<std::string> learned;
};

TEST_F(L2LearningStartChassis, TheDutLearnsTheSidesOfTheOptionAndTheUsersConfigurationIsAsBefore) {
    // The transmit side sends from port 1 and teaches the switch kMac1 there; the receive side
    // sends from port 2 and teaches it kMac2, the block's destination. TX and RX together
    // therefore leaves both entries, each on the block's VLAN.
    const LearnCase cases[] = {
        {"raw, TX only", CL2LearningStartCommand::TX_ONLY, false, 0, {"0 02:00:00:00:01:01 on port 1"}},
        {"raw, RX only", CL2LearningStartCommand::RX_ONLY, false, 0, {"0 02:00:00:00:02:01 on port 2"}},
        {"raw, TX and RX", CL2LearningStartCommand::TX_RX, false, 0,
         {"0 02:00:00:00:01:01 on port 1", "0 02:00:00:00:02:01 on port 2"}},
        {"raw tagged, TX only", CL2LearningStartCommand::TX_ONLY, false, 200, {"200 02:00:00:00:01:01 on port 1"}},
        {"raw tagged, RX only", CL2LearningStartCommand::RX_ONLY, false, 200, {"200 02:00:00:00:02:01 on port 2"}},
        {"raw tagged, TX and RX", CL2LearningStartCommand::TX_RX, false, 200,
         {"200 02:00:00:00:01:01 on port 1", "200 02:00:00:00:02:01 on port 2"}},
        {"bound, TX only", CL2LearningStartCommand::TX_ONLY, true, 0, {"0 02:00:00:00:01:01 on port 1"}},
        {"bound, RX only", CL2LearningStartCommand::RX_ONLY, true, 0, {"0 02:00:00:00:02:01 on port 2"}},
        {"bound tagged, TX and RX", CL2LearningStartCommand::TX_RX, true, 100,
         {"100 02:00:00:00:01:01 on port 1", "100 02:00:00:00:02:01 on port 2"}},
    };
    for (const LearnCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the block of the case before has to go first: it would
        // take part in this run too, and the check that the port holds exactly this user's block
        // would fail.
        for (CStreamBlock* earlier : BlocksOf(*m_port1)) earlier->MarkDelete(true, true);
        CStreamBlock& user = c.bound ? UserBoundBlock(c.vlanId) : UserRawBlock(c.vlanId);
        // Has to come after the block is made, since making a bound block applies the hosts; the
        // table then holds only what the run itself teaches.
        ForgetLearned();
        const Snapshot before = UserState(user);

        CL2LearningStartCommand& start = NewStart(c.option);
        start.Execute(false);

        EXPECT_EQ(Learned(), c.learned);
        EXPECT_EQ(start.GetL2LearningState(), CL2LearningStartCommand::SUCCESSFUL);
        EXPECT_EQ(UserState(user), before);
        // Compares pointers, so the block must be the same object as before the run, not an equal
        // copy put in its place.
        EXPECT_EQ(BlocksOf(*m_port1), std::vector<CStreamBlock*>{&user});
        EXPECT_TRUE(BlocksOf(*m_port2).empty()) << "the learning stream blocks are gone";
        EXPECT_FALSE(l2l3::CGenerator::OfPort(*m_port1)->IsRunning());
    }
}

TEST_F(L2LearningStartChassis, ABoundBlockWhoseDestinationHasNoPortLeavesTheReceiveSideNothingToSend) {
    CStreamBlock& user = UserBoundBlock(0);
    framework::ScriptableVec destinations;
    user.GetObjects(destinations, core::CNetworkEndpoint::CLASS_ID, {0, CStreamBlock::RELATION_DESTINATION_BINDING});
    ASSERT_EQ(destinations.size(), 1u);
    // The binding leads to an endpoint inside the host's stack, while the port relation belongs to
    // the device above it, so the loop climbs the parents until it meets the device.
    framework::CScriptable* device = destinations.front();
    while (device && !device->IsTypeOf(core::CEmulatedDevice::CLASS_ID)) device = device->GetParent();
    ASSERT_NE(device, nullptr);
    // Only the relation to the port is removed; device and binding stay. The block still has a
    // destination, but no port from which the receive side could send.
    ASSERT_TRUE(device->RemoveObject(*m_port2, {0, core::CEmulatedDevice::RELATION_DEVICE_PORT}));
    ForgetLearned();
    const Snapshot before = UserState(user);

    CL2LearningStartCommand& start = NewStart(CL2LearningStartCommand::RX_ONLY);
    start.Execute(false);

    // Nothing to send is no failure: the run ends successfully with an empty table and no learning
    // block on the second port.
    EXPECT_EQ(start.GetL2LearningState(), CL2LearningStartCommand::SUCCESSFUL) << start.GetStatus();
    EXPECT_TRUE(Learned().empty()) << "nothing was sent back";
    EXPECT_TRUE(BlocksOf(*m_port2).empty());
    EXPECT_EQ(UserState(user), before);
}

// The verification members in reach, as a caller of the exported interface reaches them.
class VerifyingStart : public CL2LearningStartCommand {
public:
    using CL2LearningStartCommand::L2LearningVerificationHandler;
};

// A TX only learning run sends the user's block ten times; the verification then reads its counters.
TEST_F(L2LearningStartChassis, TheVerificationPassesWhenEveryFrameArrivedAndFailsWhenTheDeviceDropsSome) {
    const struct {
        const char* what;
        std::optional<chassis::CSwitchFabric::DropRule> drop;
        std::string status;
    } cases[] = {
        {"every frame arrived", std::nullopt, ""},
        {"every second frame lost", chassis::CSwitchFabric::DropRule{.everyNth = 2},
         "L2 Learning: VerificationOnStreamBlockCounter - Failed\n"
         "L2 learning:Validate: L2 verification failed for stream blocks user block\n\n"},
        {"one frame lost", chassis::CSwitchFabric::DropRule{.limit = 1},
         "L2 Learning: VerificationOnStreamBlockCounter - Failed\n"
         "L2 learning:Validate: L2 verification failed for stream blocks user block\n\n"},
    };
    // One burst plus nine repeats gives the ten frames asserted below. Dropping every second frame
    // loses five of them, the limit of 1 loses a single one, and both must fail the verification
    // with the same text.
    LearningConfig().SetRepeatCount(9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (CStreamBlock* earlier : BlocksOf(*m_port1)) earlier->MarkDelete(true, true);
        CStreamBlock& user = UserRawBlock();
        // The name appears in the expected failure status, which lists the stream blocks that did
        // not pass.
        user.SetName("user block");
        user.AddObject(*m_port2, {0, CStreamBlock::RELATION_EXPECTED_RX_PORT});
        // The fabric keeps its rule between cases, so it is cleared before each one and set again
        // only where the case has a rule.
        Chassis().Fabric().ClearDropRule();
        if (c.drop) Chassis().Fabric().SetDropRule(*c.drop);
        NewStart(CL2LearningStartCommand::TX_ONLY).Execute(false);
        // Stops the test if the run sent another number of frames, because the outcome of the
        // verification would then say nothing about the drop rule.
        ASSERT_EQ(Sent(user), 10u);
        // A fresh command, separate from the one that ran, so state and status come from the
        // verification alone. It is made with new because the creator does not know this test
        // class, and is released through MarkDelete like the other scriptable objects.
        auto* verifying = new VerifyingStart;

        if (c.status.empty()) {
            EXPECT_NO_THROW(verifying->L2LearningVerificationHandler({&user}, 10, 1000));
        } else {
            EXPECT_THROW(verifying->L2LearningVerificationHandler({&user}, 10, 1000),
                         framework::CCommandErrorException);
            EXPECT_EQ(verifying->GetL2LearningState(), CL2LearningStartCommand::FAILURE);
        }
        EXPECT_EQ(verifying->GetStatus(), c.status);
        verifying->MarkDelete(true, true);
    }
}

// A port that refuses to send whatever it is given.
class RefusingTrafficPort : public l2l3::ITrafficPort {
public:
    // The exception has to leave the generator's start and end up in the command's status, where
    // the test searches for this text.
    void Start(const std::vector<CStreamBlock*>&) override {
        throw framework::CZelRunTimeError("port cannot send", true);
    }
    void Stop() override {}
    bool IsTransmitting() override { return false; }
};

// Adds what is needed to act on a run while it is under way: learning slow enough to be
// interrupted, and actions scheduled in virtual time.
class L2LearningStartTimed : public L2LearningStartChassis {
protected:
    // Ten seconds of learning frames: a hundred bursts at ten frames a second.
    void SlowLearning() {
        LearningConfig().SetRepeatCount(99);
        LearningConfig().SetRate(10);
    }
    // The delay counts from this call, and the action runs while Execute() waits, so it must be
    // scheduled before Execute(). The task is not cancelled afterwards: whatever the action
    // captures by reference has to live until its time has come.
    static void At(std::uint64_t ms, std::function<void()> action) {
        framework::CTaskManager::Instance().Schedule(ms, std::move(action));
    }
    // Runs the command to its failure; its status.
    static std::string FailedStatus(CL2LearningStartCommand& start) {
        // A failing run both throws and sets the state. These are EXPECT checks, so the status is
        // still returned, and compared by the caller, when one of them does not hold.
        EXPECT_THROW(start.Execute(false), framework::CCommandErrorException);
        EXPECT_EQ(start.GetL2LearningState(), CL2LearningStartCommand::FAILURE);
        return start.GetStatus();
    }
};

TEST_F(L2LearningStartTimed, AConfigurationGoneBeforeTheCleanUpStillRestoresEverythingAndFails) {
    CStreamBlock& user = UserRawBlock();
    const Snapshot before = UserState(user);
    SlowLearning();
    CL2LearningStartCommand& start = NewStart(CL2LearningStartCommand::RX_ONLY);
    // One second into ten seconds of learning: the configuration was there when the run began and
    // is gone when the run cleans up.
    At(1000, [this] { LearningConfig().MarkDelete(true, true); });

    EXPECT_EQ(FailedStatus(start), "L2 learning:Validate: l2LearningConfig object is NULL\n");

    EXPECT_EQ(UserState(user), before) << "the user's block is active again, the generators as they were";
    EXPECT_TRUE(BlocksOf(*m_port2).empty()) << "the learning stream block is gone";
    // The project outlives the test: it gets its configuration back.
    framework::CScriptableCreator::Create(arp::CL2LearningConfig::CLASS_ID, &Builder().Project());
}

TEST_F(L2LearningStartTimed, ARestoreStepThatFailsLeavesTheOthersToRunAndTheRunFailsOnce) {
    CStreamBlock& user = UserRawBlock();
    SlowLearning();
    CL2LearningStartCommand& start = NewStart(CL2LearningStartCommand::RX_ONLY);
    // An RX only run sends from the second port, so this is a generator configuration the run has
    // changed and must put back. Three seconds in, the frames are still being sent.
    At(3000, [this] { GeneratorConfigOf(*m_port2).MarkDelete(true, true); });

    EXPECT_EQ(FailedStatus(start),
              "L2 Learning: Set generator config back to user's original config - Failed\n"
              "L2 learning: generator configuration object is NULL\n\n");

    // UserState() cannot be used here, since it would dereference the second port's deleted
    // generator configuration; the block's active flag and the learning block are checked directly
    // instead.
    EXPECT_TRUE(user.GetActive()) << "the user's block is not left disabled";
    EXPECT_TRUE(BlocksOf(*m_port2).empty()) << "the learning stream block is gone";
}

TEST_F(L2LearningStartTimed, LearningBlocksMadeBeforeACreationFailsAreDeleted) {
    // This block comes first and can be read, so its learning block already exists on the second
    // port when the next block fails; with the failing block alone there would be nothing to
    // delete.
    CStreamBlock& user = UserRawBlock();
    // An IPv4 header with no Ethernet II header before it: no learning block can be made from it.
    CStreamBlock& unreadable = EmptyBlock(*m_port1);
    framework::CScriptableCreator::Create("ipv4:IPv4", &unreadable)->SetName("ip_1");
    CL2LearningStartCommand& start = NewStart(CL2LearningStartCommand::RX_ONLY);

    EXPECT_EQ(FailedStatus(start),
              "streamblock/generator config\n"
              "L2 Learning: Validate on CreateL2LearningStrmBlkOnRxPort : Can not recognize this stream type\n");

    EXPECT_TRUE(BlocksOf(*m_port2).empty()) << "the learning block of the first is gone";
    EXPECT_TRUE(user.GetActive());
    EXPECT_TRUE(unreadable.GetActive());
}

TEST_F(L2LearningStartTimed, GeneratorsStillSendingAfterSevenDaysAreStoppedAndTheRunFails) {
    CStreamBlock& user = UserRawBlock();
    const Snapshot before = UserState(user);
    // 0xFFFFFFFE repeats make 4294967295 bursts, at one a second about 136 years, far beyond the
    // limit of 604800 seconds (7 times 86400). The generators therefore cannot finish by
    // themselves before the wait gives up.
    LearningConfig().SetRepeatCount(0xFFFFFFFE);
    LearningConfig().SetRate(1);
    CL2LearningStartCommand& start = NewStart(CL2LearningStartCommand::TX_ONLY);
    // The level is set before the run so that the progress lines checked below are captured, and
    // the log is cleared so that no earlier line counts as progress.
    testsupport::ScopedLogCapture::Factory().SetLevel("user.command", framework::LOG_DEBUG);
    Log().Clear();

    EXPECT_EQ(FailedStatus(start),
              "L2 learning: time out for waiting for genator stop after 604800 seconds wait - Now stopping "
              "generator\n");

    EXPECT_FALSE(l2l3::CGenerator::OfPort(*m_port1)->IsRunning());
    EXPECT_EQ(UserState(user), before);
    std::vector<std::string> progress;
    for (const framework::LogRecord& record : Log().Records())
        if (record.logger == "user.command" && record.text.rfind("Waited ", 0) == 0) progress.push_back(record.text);
    // An assertion and not an expectation, because front() on an empty vector is undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "Waited 30.5 seconds to complete transmitting packets on 1 port(s)");
}

TEST_F(L2LearningStartTimed, ACancelDuringTheWaitStopsTheGeneratorsRestoresAndEndsInFailure) {
    const Option options[] = {CL2LearningStartCommand::TX_ONLY, CL2LearningStartCommand::RX_ONLY,
                              CL2LearningStartCommand::TX_RX};
    SlowLearning();
    CStreamBlock& user = UserRawBlock();
    for (Option option : options) {
        SCOPED_TRACE(option);
        const Snapshot before = UserState(user);
        CL2LearningStartCommand& start = NewStart(option);
        const std::uint64_t startedMs = framework::CClock::NowMs();
        // Fires inside Execute() below, in the same pass of the loop, so the reference to the
        // command is still good.
        At(1000, [&start] { start.SetProgressCancelled(true); });

        // A cancelled run returns normally, unlike the failures that go through FailedStatus();
        // only its state says FAILURE. An exception here would fail the test.
        start.Execute(false);

        // A hundred bursts at ten a second take 10000 ms for one side, so a shorter run proves
        // that the wait was cut off.
        EXPECT_LT(framework::CClock::NowMs() - startedMs, 10000u) << "not the ten seconds of learning of a side";
        EXPECT_EQ(start.GetL2LearningState(), CL2LearningStartCommand::FAILURE);
        for (const core::CPort* port : {m_port1, m_port2})
            EXPECT_FALSE(l2l3::CGenerator::OfPort(*port)->IsRunning()) << port->GetName();
        EXPECT_EQ(UserState(user), before);
        EXPECT_TRUE(BlocksOf(*m_port2).empty());
    }
}

// The stop ends the generators; the start sees them stop in its wait, puts the user's configuration back
// and ends as a run that completed.
TEST_F(L2LearningStartTimed, AStopWhileLearningRunsStopsTheGeneratorsAndTheStartRestoresAndSucceeds) {
    const Option options[] = {CL2LearningStartCommand::TX_ONLY, CL2LearningStartCommand::RX_ONLY};
    SlowLearning();
    CStreamBlock& user = UserRawBlock();
    FrameTap tap;
    // The fabric delivers into this local object, so it must be detached before the function
    // returns. The checks in between do not leave the test early, so the detach at the end is
    // reached.
    Chassis().Fabric().Attach(FrameTap::PORT, tap);
    for (Option option : options) {
        SCOPED_TRACE(option);
        // A switch floods frames to a MAC it does not know but sends frames to a known one out of
        // a single port. An address left from the pass before could thus keep this pass's frames
        // away from the tap.
        ForgetLearned();
        tap.Clear();
        const Snapshot before = UserState(user);
        CL2LearningStartCommand& start = NewStart(option);
        framework::CCommand& stop = NewCommand("L2LearningStopCommand");
        const std::uint64_t startedMs = framework::CClock::NowMs();
        std::uint64_t stoppedMs = 0;
        // Past the start delay, while the learning generators send.
        At(3000, [&] {
            // Taken before the stop runs, so it is the earliest moment of the stop. A frame
            // arriving in that same millisecond is still allowed by the check below.
            stoppedMs = framework::CClock::NowMs();
            stop.Execute(false);
        });

        start.Execute(false);
        // Leaves time for frames that should no longer come: a generator still sending at ten
        // frames a second would put about twenty more on the tap in these two seconds, all later
        // than the stop.
        Advance(2000);

        EXPECT_LT(framework::CClock::NowMs() - startedMs, 10000u) << "not the ten seconds of learning";
        EXPECT_FALSE(tap.arrivedMs.empty()) << "learning frames were sent before the stop";
        for (std::uint64_t arrivedMs : tap.arrivedMs) EXPECT_LE(arrivedMs, stoppedMs);
        EXPECT_EQ(stop.GetState(), framework::CCommand::COMMAND_STATE_COMPLETED);
        // In contrast to a cancel, the stop leaves the start successful, although the learning was
        // cut short.
        EXPECT_EQ(start.GetL2LearningState(), CL2LearningStartCommand::SUCCESSFUL);
        for (const core::CPort* port : {m_port1, m_port2})
            EXPECT_FALSE(l2l3::CGenerator::OfPort(*port)->IsRunning()) << port->GetName();
        EXPECT_EQ(UserState(user), before);
        EXPECT_TRUE(BlocksOf(*m_port2).empty()) << "the learning stream block is gone";
    }
    Chassis().Fabric().Detach(FrameTap::PORT);
}

TEST_F(L2LearningStartTimed, AGeneratorThatCannotStartFailsThePhaseAfterItsCleanUp) {
    CStreamBlock& user = UserRawBlock();
    const Snapshot before = UserState(user);
    l2l3::CGenerator& generator = *l2l3::CGenerator::OfPort(*m_port1);
    // Kept so that the generator gets its real port back right after the run, before the checks.
    const std::shared_ptr<l2l3::ITrafficPort> chassisPort = generator.GetTrafficPort();
    const auto refusing = std::make_shared<RefusingTrafficPort>();
    generator.SetTrafficPort(refusing);

    const std::string status = FailedStatus(NewStart(CL2LearningStartCommand::TX_ONLY));
    generator.SetTrafficPort(chassisPort);

    // A search that starts at position 0 can only match there, so this tests the beginning of the
    // status; the port's own message may stand anywhere in it.
    EXPECT_EQ(status.rfind("L2 Learning: StreamBlockStart command - Failed\n", 0), 0u) << status;
    EXPECT_NE(status.find("port cannot send"), std::string::npos) << status;
    EXPECT_EQ(UserState(user), before);
}

// A port whose active PHY learning does not run on is left out with an error line, and learning goes on
// without it.
TEST_F(L2LearningStartTimed, APortThatCannotLearnIsLeftOutOnEitherSide) {
    core::CPort& unsuitable = AddPort({.phyClass = 0x01029000});
    CStreamBlock& user = UserRawBlock();
    // Makes the unsuitable port the one that the user's block is to arrive on, so in an RX only
    // run it would be the port to send from.
    user.AddObject(unsuitable, {0, CStreamBlock::RELATION_EXPECTED_RX_PORT});
    // Gives the unsuitable port a block of its own, so that a TX only run has something to leave
    // out there. It must be the only block on that port after both cases.
    CStreamBlock& own = EmptyBlock(unsuitable);
    const std::string leftOut = "ERROR user.command: Unsuitable port active phy for L2 Learning - ignored, handle " +
                                std::to_string(unsuitable.GetObjectHandle());
    const struct {
        const char* what;
        Option option;
        // The one port put in the command's handle list. TX only meets the unsuitable port
        // directly; RX only lists port 1 and meets it through the expected receive port of the
        // user's block.
        core::CPort* listed;
    } cases[] = {
        {"its own block to send", CL2LearningStartCommand::TX_ONLY, &unsuitable},
        {"receiving the user's block", CL2LearningStartCommand::RX_ONLY, m_port1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetLearned();
        Log().Clear();
        CL2LearningStartCommand& start = NewStart(c.option);
        start.GetHandleList().Clear();
        start.GetHandleList().Add(c.listed->GetObjectHandle());

        start.Execute(false);

        EXPECT_EQ(start.GetL2LearningState(), CL2LearningStartCommand::SUCCESSFUL);
        // In each case the only port that could have sent is left out, so the switch learns
        // nothing, yet the run succeeds.
        EXPECT_TRUE(Learned().empty());
        EXPECT_EQ(BlocksOf(unsuitable), std::vector<CStreamBlock*>{&own}) << "no learning block made there";
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.FormatLine().rfind(leftOut, 0) == 0) lines.push_back(record.FormatLine());
        // At least one error line must begin with the text and this port's handle; more than one
        // is accepted, and so is further text after the handle.
        EXPECT_FALSE(lines.empty());
    }
}

TEST_F(L2LearningStartTimed, InSimulationModeNoWaitTakesPlaceAndTheRunSucceeds) {
    framework::CZelSystem::Instance().SetInSimulationMode(true);
    // Without the slow settings a run would be over quickly in any mode, and the time check below
    // could not tell whether the wait was skipped.
    SlowLearning();
    CStreamBlock& user = UserRawBlock();
    const Snapshot before = UserState(user);
    CL2LearningStartCommand& start = NewStart(CL2LearningStartCommand::TX_RX);
    const std::uint64_t startedMs = framework::CClock::NowMs();

    start.Execute(false);

    EXPECT_LT(framework::CClock::NowMs() - startedMs, 10000u) << "the ten seconds of learning not waited for";
    EXPECT_EQ(start.GetL2LearningState(), CL2LearningStartCommand::SUCCESSFUL);
    EXPECT_EQ(UserState(user), before);
    EXPECT_TRUE(BlocksOf(*m_port2).empty());
}

}  // namespace
}  // namespace zel::e2e
