// The receive side's stop of the learning-common object: the ports that receive a transmit port's
// stream blocks have their running generators stopped with one stop command, each port once, with a
// line for the user per port; what cannot be stopped raises with nothing stopped.
#include "L2StopFixture.h"

#include "learning/CLearningCommon.h"

#include <core/CIpv4If.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using framework::LOG_ERROR;
using framework::LOG_INFO;
using ::testing::ElementsAre;
using StreamBlockSet = CLearningCommon::StreamBlockSet;
using PortSet = HandleOrderedSet<core::CPort>;

constexpr framework::RelationType kExpectedRxPort{0, l2l3::CStreamBlock::RELATION_EXPECTED_RX_PORT};

// The tests start generators first, make the stop, then compare which of them still run: a
// generator that never ran could not show whether the stop reached it or spared it.
class RxSideStopTest : public L2StopFixture {
public:
    static void StopRxSide(core::CPort* port, const StreamBlockSet& blocks) {
        CLearningCommon::Instance().StopL2LearningOnStreamBlockOnRxSide(port, blocks);
    }
    // An empty receiver list gives a raw block that names no expected port. The stop then reaches
    // the project's other ports rather than none, so {} is a case of its own.
    static l2l3::CStreamBlock& BlockTo(core::CPort& sender, std::initializer_list<core::CPort*> receivers) {
        l2l3::CStreamBlock& block = MakeBlock(sender, "block");
        for (core::CPort* receiver : receivers) block.AddObject(*receiver, kExpectedRxPort);
        return block;
    }
    std::vector<std::string> UserLines() const { return Lines(kCommandLog, LOG_INFO); }
};

TEST_F(RxSideStopTest, ARawBlockWithoutExpectedPortsStopsEveryOtherPortOfTheProjectWithoutWaiting) {
    core::CPort& sender = MakePort("sender");
    core::CPort& east = MakePort("east");
    core::CPort& west = MakePort("west");
    Run({&sender, &east, &west});
    // Read after the generators have been started, so that the comparison below covers the stop
    // alone.
    const std::uint64_t before = NowMs();

    StopRxSide(&sender, {&BlockTo(sender, {})});

    EXPECT_THAT(Running({&sender, &east, &west}), ElementsAre(true, false, false));
    EXPECT_EQ(NowMs(), before) << "the stop neither waits nor yields";
    EXPECT_THAT(UserLines(), ElementsAre("Stop L2 Rx learning: Add handle to the list of stop generator command on east",
                                         "Stop L2 Rx learning: Add handle to the list of stop generator command on west"));
}

// bystander is named by none of the blocks and has to keep running. Falling back to all other
// ports, as the stop does for a raw block without expected ports, would stop it too.
TEST_F(RxSideStopTest, ExpectedPortsAndDestinationEndpointsPortsAreStoppedEachOnce) {
    const auto [sender, listed, bound, bystander, toBound] = MakeReachScene();
    Run({&sender, &listed, &bound, &bystander});

    // The first and last are separate block objects that list the same port. Stopping block by
    // block without merging the ports would give listed two lines; one for listed and one for
    // bound is expected.
    StopRxSide(&sender, {&BlockTo(sender, {&listed}), &toBound, &BlockTo(sender, {&listed})});

    EXPECT_THAT(Running({&sender, &listed, &bound, &bystander}), ElementsAre(true, false, false, true));
    EXPECT_THAT(UserLines(),
                ElementsAre("Stop L2 Rx learning: Add handle to the list of stop generator command on listed",
                            "Stop L2 Rx learning: Add handle to the list of stop generator command on bound"));
}

// The cases run in sequence on the same three ports, and generator state carries over between
// them. Each case ends with only the sender running, and the next one builds on that.
TEST_F(RxSideStopTest, OnlyRunningGeneratorsAreStoppedAndTheUserToldOfEachPort) {
    core::CPort& sender = MakePort("sender");
    core::CPort& running = MakePort("running");
    core::CPort& idle = MakePort("idle");
    // The user lines are compared whole. No block gives one closing line; two idle receivers give
    // a line per port and then a closing one; with one of the two running the closing line is
    // absent, since there was something to stop.
    const struct {
        const char* name;
        bool withBlock;  // to running and idle
        std::vector<core::CPort*> runningBefore;
        std::vector<std::string> userLines;
    } cases[] = {
        {"no stream block", false, {&sender}, {"Stop L2 Rx Learning - No Rx port to stop ..."}},
        {"none running",
         true,
         {&sender},
         {"Stop L2 learning: Generator is not running on running - No L2 learning to stop for it \n",
          "Stop L2 learning: Generator is not running on idle - No L2 learning to stop for it \n",
          "Stop L2 Learning - No generator is running ..."}},
        {"one running, one not",
         true,
         {&sender, &running},
         {"Stop L2 Rx learning: Add handle to the list of stop generator command on running",
          "Stop L2 learning: Generator is not running on idle - No L2 learning to stop for it \n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (core::CPort* port : c.runningBefore) Run({port});
        StreamBlockSet blocks;
        // Without a block the set itself is empty and no receiver is looked for. A set holding a
        // block without expected ports is different: it reaches the other ports.
        if (c.withBlock) blocks.insert(&BlockTo(sender, {&running, &idle}));
        ClearLog();
        StopRxSide(&sender, blocks);
        EXPECT_EQ(UserLines(), c.userLines);
        EXPECT_THAT(Running({&sender, &running, &idle}), ElementsAre(true, false, false));
    }
}

// Each bad input is paired with receiver, whose generator runs and could be stopped by itself. It
// must still run afterwards, so the whole input has to be checked before the stop command is sent;
// stopping while still checking could leave receiver stopped.
TEST_F(RxSideStopTest, WhatCannotBeStoppedRaisesItsTextWithNothingStopped) {
    core::CPort& sender = MakePort("sender");
    core::CPort& receiver = MakePort("receiver");
    l2l3::CStreamBlock& good = BlockTo(sender, {&receiver});
    auto& device = Make<core::CEmulatedDevice>(Project(), "device");
    l2l3::CStreamBlock& toDevice = MakeBlock(sender, "to a device");
    toDevice.AddObject(device, kExpectedRxPort);
    l2l3::CStreamBlock& toPortless = MakeBlock(sender, "to no port");
    // The interface is made under the project instead of a port, so there is no port to find for
    // it.
    toPortless.AddTrafficPath(Endpoint(sender), Make<core::CIpv4If>(Project(), "portless"));
    core::CPort& noGenerator = MakePortWithoutGenerator("no generator");
    // stop is a callable because the last two cases enter at StopGeneratorOnPortSet with a ready
    // port set, while the others go through stream blocks. raised and logged are separate because
    // one case differs: the endpoint without a port is logged with "Error: " in front.
    const struct {
        const char* name;
        std::function<void()> stop;
        std::string raised;
        std::string logged;  // on the developer logger
    } cases[] = {
        {"a receive candidate that is no port", [&] { StopRxSide(&sender, {&good, &toDevice}); },
         "L2 Learning: Validate on ProcessL2StreamBlockTransmitOnRxSide: portDst object is NULL",
         "L2 Learning: Validate on ProcessL2StreamBlockTransmitOnRxSide: portDst object is NULL"},
        {"an endpoint without a port", [&] { StopRxSide(&sender, {&good, &toPortless}); }, "Invalid Port \n",
         "Error: Invalid Port \n"},
        {"no transmit port", [&] { StopRxSide(nullptr, {&good}); },
         "L2 Learning: Validate on StopL2LearningOnStreamBlockOnRxSide : port object is NULL\n",
         "L2 Learning: Validate on StopL2LearningOnStreamBlockOnRxSide : port object is NULL\n"},
        {"a null stream block", [&] { StopRxSide(&sender, {&good, nullptr}); },
         "L2 Learning: Validate on StopL2LearningOnStreamBlockOnRxSide : streamBlock object is NULL\n",
         "L2 Learning: Validate on StopL2LearningOnStreamBlockOnRxSide : streamBlock object is NULL\n"},
        {"a receive port without generator",
         [&] { CLearningCommon::Instance().StopGeneratorOnPortSet(PortSet{&receiver, &noGenerator}); },
         "L2 Learning: Validate on StopGeneratorOnPortSet : generator object is NULL\n",
         "L2 Learning: Validate on StopGeneratorOnPortSet : generator object is NULL\n"},
        {"a null port", [&] { CLearningCommon::Instance().StopGeneratorOnPortSet(PortSet{&receiver, nullptr}); },
         "L2 Learning: Validate on StopGeneratorOnPortSet : port object is NULL\n",
         "L2 Learning: Validate on StopGeneratorOnPortSet : port object is NULL\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Started again for each case, so that a case which did stop it cannot make the next one
        // fail as well.
        Run({&receiver});
        ClearLog();
        try {
            c.stop();
            ADD_FAILURE() << "nothing was raised";
        } catch (const framework::CZelRunTimeError& error) {
            EXPECT_EQ(error.what(), c.raised);
        }
        EXPECT_THAT(Lines(kHelperLog, LOG_ERROR), ElementsAre(c.logged));
        EXPECT_TRUE(GeneratorOf(receiver).IsRunning());
    }
}

}  // namespace
}  // namespace zel::arp::test
