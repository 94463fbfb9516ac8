// A run of the L2 learning stop command: the running generators of the ports its handle list involves
// are stopped, on the transmit and the receive side, and the host given half a second; a list that
// cannot be taken, or a port that cannot be stopped, fails with nothing stopped.
#include "L2StopFixture.h"

#include "CL2LearningStopCommand.h"

#include <framework/CCommand.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using framework::LOG_ERROR;
using ::testing::ElementsAre;

// A block tied to a port by this relation names that port as one its frames are expected to reach,
// and the stop follows it from the sender to the receivers.
constexpr framework::RelationType kExpectedRxPort{0, l2l3::CStreamBlock::RELATION_EXPECTED_RX_PORT};

class L2LearningStopCommandTest : public L2StopFixture {
public:
    // A command as the host makes it for a script, its list set when handles are given.
    static CL2LearningStopCommand& NewStop(const std::vector<std::uint32_t>& handles = {}) {
        // Goes through the creator, so the list starts with the active project's handle as it does
        // for a script.
        auto* command =
            dynamic_cast<CL2LearningStopCommand*>(framework::CScriptableCreator::Create("L2LearningStopCommand"));
        EXPECT_NE(command, nullptr);
        // Takes out the project's handle, which would otherwise bring in all active ports beside
        // the ones given. With no handles given it stays, and that is the default run.
        if (!handles.empty()) command->GetHandleList().Clear();
        for (std::uint32_t handle : handles) command->GetHandleList().Add(handle);
        return *command;
    }
    static std::vector<std::uint32_t> HandlesOf(std::initializer_list<const framework::CScriptable*> objects) {
        std::vector<std::uint32_t> handles;
        for (const framework::CScriptable* object : objects) handles.push_back(object->GetObjectHandle());
        return handles;
    }

    // The run failed with text: raised, the status, and one error line on each logger.
    void ExpectFailure(CL2LearningStopCommand& command, const std::string& text) {
        // Both loggers must hold exactly one error line below, so lines of set-up and of earlier
        // cases have to go first.
        ClearLog();
        try {
            command.Execute(false);
            ADD_FAILURE() << "the run succeeded";
        } catch (const framework::CZelRunTimeError& error) {
            EXPECT_EQ(error.what(), text);
        }
        EXPECT_EQ(command.GetStatus(), text);
        // The error is raised and recorded on the command too, so a caller that only looks at
        // state and status also learns of it.
        EXPECT_EQ(command.GetState(), framework::CCommand::COMMAND_STATE_FAILED);
        EXPECT_THAT(Lines(kHelperLog, LOG_ERROR), ElementsAre(text));
        EXPECT_THAT(Lines(kCommandLog, LOG_ERROR), ElementsAre(text));
    }
};

TEST_F(L2LearningStopCommandTest, TheDefaultListStopsEveryActivePortsGeneratorsAndKeepsThosePorts) {
    core::CPort& sender = MakePort("sender");
    core::CPort& receiver = MakePort("receiver");
    core::CPort& inactive = MakePort("inactive");
    inactive.SetActive(false);
    MakeBlock(sender, "block").AddObject(receiver, kExpectedRxPort);
    // If blocks of inactive ports were followed as well, nothing would change for the sender, but
    // the inactive port itself must keep running.
    MakeBlock(inactive, "inactive port's block").AddObject(sender, kExpectedRxPort);
    Run({&sender, &receiver, &inactive});
    CL2LearningStopCommand& stop = NewStop();
    const std::uint64_t before = NowMs();

    stop.Execute(false);

    EXPECT_THAT(Running({&sender, &receiver, &inactive}), ElementsAre(false, false, true));
    // The exact 500 needs a clock moved by the wait alone and not by the time the run itself
    // takes.
    EXPECT_EQ(NowMs() - before, 500u) << "the host is given half a second after the stop";
    // The project's handle is replaced in the command's own list by those of its active ports; the
    // inactive port is not among them.
    EXPECT_EQ(stop.GetHandleList().GetVector(), HandlesOf({&sender, &receiver}));
    EXPECT_EQ(stop.GetStatus(), "");
}

TEST_F(L2LearningStopCommandTest, AStreamBlockStopsItsOwnPortAndThePortsItReaches) {
    // The names bind by position and must follow the member order of ReachScene.
    const auto [sender, listed, bound, bystander, toBound] = MakeReachScene();
    l2l3::CStreamBlock& toListed = MakeBlock(sender, "to the listed port");
    toListed.AddObject(listed, kExpectedRxPort);
    // No expected receive port is set, and for a raw block that means each other port may receive,
    // so the last case stops all four.
    const l2l3::CStreamBlock& toAll = MakeBlock(sender, "to every other port");
    const struct {
        const char* name;
        const l2l3::CStreamBlock& block;
        std::vector<bool> runningAfter;  // sender, listed, bound, bystander
    } cases[] = {
        {"raw, to its expected receive ports", toListed, {false, false, true, true}},
        {"bound, to its destination endpoints' ports", toBound, {false, true, false, true}},
        {"raw, with no expected receive port", toAll, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case leaves some generators stopped, so all four are set running again before the next
        // one.
        Run({&sender, &listed, &bound, &bystander});
        // Only the block is listed; its sending port is stopped because the block belongs to it.
        NewStop(HandlesOf({&c.block})).Execute(false);
        EXPECT_EQ(Running({&sender, &listed, &bound, &bystander}), c.runningAfter);
    }
}

TEST_F(L2LearningStopCommandTest, WithNoGeneratorRunningNothingIsRunAndTheHostIsNotWaitedFor) {
    core::CPort& sender = MakePort("sender");
    MakeBlock(sender, "block");
    const std::uint64_t before = NowMs();
    NewStop(HandlesOf({&sender})).Execute(false);
    // An unmoved clock shows that the half second is spent only after something was stopped.
    EXPECT_EQ(NowMs(), before);
}

TEST_F(L2LearningStopCommandTest, InSimulationModeTheListIsCheckedAndNoGeneratorStopped) {
    core::CPort& sender = MakePort("sender");
    MakeBlock(sender, "block");
    const auto& device = Make<core::CEmulatedDevice>(Project(), "device");
    Run({&sender});
    SetSimulationMode(true);

    NewStop(HandlesOf({&sender})).Execute(false);
    // The run succeeds without touching the generator.
    EXPECT_TRUE(GeneratorOf(sender).IsRunning());

    // Simulation skips the stopping but not the check of the list, so a bad handle still fails as
    // it does on real ports.
    ExpectFailure(NewStop(HandlesOf({&sender, &device})),
                  "Invalid type of handle - Only support on Stream Block or Port,  hnd(" + Text(device) + ")\n");
}

TEST_F(L2LearningStopCommandTest, WhatCannotBeTakenOrStoppedFailsWithItsTextAndNothingStopped) {
    core::CPort& sender = MakePort("sender");
    MakeBlock(sender, "block");
    auto& device = Make<core::CEmulatedDevice>(Project(), "device");
    core::CPort& other = MakePort("other");
    // The device stands where a port is expected. The block sits on a port of its own so that only
    // the case listing that port meets it.
    MakeBlock(other, "to a device").AddObject(device, kExpectedRxPort);
    // Reached by the sender's block, as every other port of the project is.
    core::CPort& noGenerator = MakePortWithoutGenerator("no generator");
    const struct {
        const char* name;
        std::uint32_t handle;
        std::string text;
    } cases[] = {
        {"no object", 999999, "L2 Learning: Invalid handle"},
        {"a device", device.GetObjectHandle(),
         "Invalid type of handle - Only support on Stream Block or Port,  hnd(" + Text(device) + ")\n"},
        {"an expected receive port that is none", other.GetObjectHandle(), "Invalid port handle" + Text(device) + " "},
        {"a port without generator", noGenerator.GetObjectHandle(),
         "Port ( " + Text(noGenerator) + " ) gets invalid generator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run({&sender});
        // The running sender comes first in the list, so a stop made while walking the list would
        // already have hit it when the second handle fails.
        ExpectFailure(NewStop({sender.GetObjectHandle(), c.handle}), c.text);
        // Each check comes before the first stop, so a failed run leaves no port half handled.
        EXPECT_TRUE(GeneratorOf(sender).IsRunning());
    }
}

TEST_F(L2LearningStopCommandTest, AProjectWithoutActivePortsFailsForWantOfObjects) {
    // The project does have a port, but an inactive one does not count, so the default list
    // expands to nothing.
    MakePort("inactive").SetActive(false);
    CL2LearningStopCommand& stop = NewStop();
    ExpectFailure(stop, "No objects provided with request.");
    // The list is rewritten before the run fails, so running the same command again would start
    // from an empty list and not from the project.
    EXPECT_TRUE(stop.GetHandleList().IsEmpty()) << "the project's handle was taken out";
}

}  // namespace
}  // namespace zel::arp::test
