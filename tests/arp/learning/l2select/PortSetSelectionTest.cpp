// L2 learning's port sets: the transmit ports of the chosen stream blocks, the ports those stream
// blocks reach, and the union of both, with what is left out logged and what cannot be taken failed.
#include "L2SelectFixture.h"

#include <core/CEthIIIf.h>
#include <core/CIpv4If.h>
#include <core/CSerialPhy.h>

namespace zel::arp::test {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using Handles = CLearningCommonUtils::HandleSet;

// The relation that ties a stream block to the ports it is expected to reach.
constexpr framework::RelationType kExpectedRxPort{0, l2l3::CStreamBlock::RELATION_EXPECTED_RX_PORT};

// Expected results are built as sets, so the order of the objects does not matter and a repeated
// object counts once.
Handles Of(std::initializer_list<const framework::CScriptable*> objects) {
    Handles handles;
    for (const framework::CScriptable* object : objects) handles.insert(object->GetObjectHandle());
    return handles;
}

class PortSetSelectionTest : public L2SelectFixture {
public:
    // Fills the fixture's sets and error stream instead of returning them, so a test that calls it
    // in a loop clears them itself. The default option, 2, includes the receive side.
    bool Select(std::initializer_list<std::uint32_t> handles, std::uint16_t option = 2) {
        HandleList list(handles);
        return CLearningCommonUtils::GetPortSetForL2Learning(list.Property(), 0x09007000, option, all, tx, rx, errors);
    }
    // Both loggers of the learning utilities got exactly these lines at that level.
    void ExpectLogged(int level, const std::vector<std::string>& lines) {
        // Compares the whole list in order, so an extra line at that level fails the test too.
        EXPECT_EQ(Lines(kUtilsLog, level), lines);
        EXPECT_EQ(Lines(kUtilsUserLog, level), lines);
    }

    Handles all, tx, rx;
    std::ostringstream errors;
};

TEST_F(PortSetSelectionTest, TheOptionSaysWhetherTheReceivePortsAreFound) {
    const struct {
        std::uint16_t option;
        // True where the ports reached are looked up as well: for options 1 and 2, but not for 0
        // or for 7, a value outside that range.
        bool receiveSide;
    } cases[] = {{0, false}, {1, true}, {2, true}, {7, false}};
    core::CPort& sender = MakePort("sender");
    core::CPort& receiver = MakePort("receiver");
    l2l3::CStreamBlock& block = MakeBlock(sender, "block");
    // Naming the receiver keeps the expected receive set the same, however many ports the project
    // holds.
    block.AddObject(receiver, kExpectedRxPort);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // Cleared per row, or the receiver found with option 2 could still be in the sets when
        // option 7 is checked.
        all.clear();
        tx.clear();
        rx.clear();
        ASSERT_TRUE(Select({block.GetObjectHandle()}, c.option));
        EXPECT_EQ(tx, Of({&sender}));
        EXPECT_EQ(rx, c.receiveSide ? Of({&receiver}) : Handles{});
        EXPECT_EQ(all, c.receiveSide ? Of({&sender, &receiver}) : Of({&sender}));
    }
}

TEST_F(PortSetSelectionTest, ARawStreamBlockWithoutExpectedPortsReachesEveryOtherCapablePortOfTheProject) {
    core::CPort& sender = MakePort("sender");
    core::CPort& inactive = MakePort("inactive");
    // Being inactive does not keep a port out of the receive set; the PHY decides, which is why
    // the serial port below is left out and logged.
    inactive.SetActive(false);
    core::CPort& serial = MakePort("serial", core::CSerialPhy::CLASS_ID);
    core::CPort& other = MakePort("other");
    const l2l3::CStreamBlock& block = MakeBlock(sender, "block");

    ASSERT_TRUE(Select({block.GetObjectHandle()}));
    // The sender is absent here: without expected ports a block does not reach its own port.
    EXPECT_EQ(rx, Of({&inactive, &other}));
    EXPECT_EQ(all, Of({&sender, &inactive, &other}));
    ExpectLogged(LOG_ERROR, {"Unsuitable port active phy for L2 Learning - ignored, port handle " + Text(serial)});
}

TEST_F(PortSetSelectionTest, ARawStreamBlockReachesExactlyItsExpectedPortsItsOwnIncluded) {
    core::CPort& sender = MakePort("sender");
    core::CPort& listed = MakePort("listed");
    MakePort("unlisted");
    l2l3::CStreamBlock& block = MakeBlock(sender, "block");
    block.AddObject(listed, kExpectedRxPort);
    // Unlike in the test above, the sender's own port counts when it is listed explicitly, and the
    // unlisted port no longer does.
    block.AddObject(sender, kExpectedRxPort);

    ASSERT_TRUE(Select({block.GetObjectHandle()}));
    EXPECT_EQ(rx, Of({&sender, &listed}));
}

TEST_F(PortSetSelectionTest, ABoundStreamBlockReachesThePortsOfItsDestinationEndpoints) {
    core::CPort& sender = MakePort("sender");
    core::CPort& receiver = MakePort("receiver");
    MakePort("bystander");
    // Created directly under the project, not on a device with a port, so no receive port can be
    // derived from it. It is logged and left out, and the selection still succeeds.
    auto& portless = Make<core::CIpv4If>(Project(), "portless");
    l2l3::CStreamBlock& block = MakeBlock(sender, "block");
    core::CNetworkInterface& source = MakeStack(sender, {core::CIpv4If::CLASS_ID, core::CEthIIIf::CLASS_ID});
    block.AddTrafficPath(source, MakeStack(receiver, {core::CIpv4If::CLASS_ID, core::CEthIIIf::CLASS_ID}));
    block.AddTrafficPath(source, portless);

    ASSERT_TRUE(Select({block.GetObjectHandle()}));
    // The bystander's absence shows that a bound block does not spread to all capable ports as a
    // raw one without expected ports does.
    EXPECT_EQ(rx, Of({&receiver}));
    ExpectLogged(LOG_ERROR, {"Cannot perform L2 Learning on network endpoint - ignored, handle" + Text(portless)});
}

TEST_F(PortSetSelectionTest, APortSendsWhenItHasAnActiveStreamBlockThatIsNotRawCustom) {
    core::CPort& sending = MakePort("sending");
    MakeBlock(sending, "block");
    core::CPort& idle = MakePort("idle");
    // This port has two blocks and still does not send: one is inactive, the other active but raw
    // custom. It is dropped without an error line; only the serial port gets one.
    MakeBlock(idle, "inactive", false);
    AddHeaders(MakeBlock(idle, "custom"), {"custom:Custom"});
    core::CPort& serial = MakePort("serial", core::CSerialPhy::CLASS_ID);
    MakeBlock(serial, "on serial");

    ASSERT_TRUE(Select({idle.GetObjectHandle(), serial.GetObjectHandle(), sending.GetObjectHandle()}, 0));
    EXPECT_EQ(tx, Of({&sending}));
    EXPECT_EQ(all, Of({&sending}));
    ExpectLogged(LOG_ERROR, {"Unsuitable port active phy for L2 Learning - ignored, port handle " + Text(serial)});
}

TEST_F(PortSetSelectionTest, StreamBlocksOfTheListAreTakenAtTheirPortsOrLeftOutWithAReason) {
    core::CPort& east = MakePort("east");
    core::CPort& west = MakePort("west");
    core::CPort& serial = MakePort("serial", core::CSerialPhy::CLASS_ID);
    const l2l3::CStreamBlock& inactive = MakeBlock(east, "inactive", false);
    l2l3::CStreamBlock& custom = MakeBlock(east, "custom");
    AddHeaders(custom, {"custom:Custom"});
    // A project-level block stands for its port-level blocks, and each is judged by itself: the
    // one on west is taken, the one on serial fails on its PHY and the one on east is inactive.
    l2l3::CStreamBlock& project = MakeProjectBlock(
        "project", {&MakeBlock(west, "on west"), &MakeBlock(serial, "on serial"), &MakeBlock(east, "off", false)});

    ASSERT_TRUE(Select({inactive.GetObjectHandle(), custom.GetObjectHandle(), project.GetObjectHandle()}, 0));
    EXPECT_EQ(tx, Of({&west}));
    // Only the inactive block named in the list is logged; the inactive one below the project
    // block is left out without a line.
    ExpectLogged(LOG_DEBUG, {"Streamblock inactive - ignored, handle: " + Text(inactive)});
    ExpectLogged(LOG_ERROR, {"Cannot perform L2 Learning on raw custom streamblock - ignored, handle:" + Text(custom),
                             "Unsuitable port active phy for L2 Learning - ignored, port handle " + Text(serial)});

    // In simulation mode the PHY no longer counts, so the same project block now brings in the
    // serial port too. East stays out, as its block is still inactive.
    SetSimulationMode(true);
    ASSERT_TRUE(Select({project.GetObjectHandle()}, 0));
    EXPECT_EQ(tx, Of({&west, &serial}));
}

TEST_F(PortSetSelectionTest, AHandleThatCannotBeTakenFailsWithItsReason) {
    const auto [port, device, underDevice] = MakeUntakableScene();
    const struct {
        const char* name;
        std::vector<std::uint32_t> handles;
        std::string error;
    } cases[] = {
        {"empty list", {}, "No objects provided with request."},
        {"no object", {999999}, "Invalid handle in input list"},
        {"a device", {device.GetObjectHandle()}, "Invalid handle ( device ) detected in handle argument list"},
        {"a stream block without port",
         {underDevice.GetObjectHandle()},
         "Stream Block ( under a device ) has invalid parent port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the transmit set is checked per row, so it alone is cleared along with the errors.
        tx.clear();
        errors.str("");
        HandleList list;
        // The good port goes in ahead of the bad handle, so it has been taken by the time the call
        // fails. The empty row must not get it, or its list would no longer be empty.
        if (!c.handles.empty()) list.Property().Add(port.GetObjectHandle());
        for (std::uint32_t handle : c.handles) list.Property().Add(handle);
        EXPECT_FALSE(
            CLearningCommonUtils::GetPortSetForL2Learning(list.Property(), 0x09007000, 2, all, tx, rx, errors));
        EXPECT_EQ(errors.str(), c.error);
        EXPECT_EQ(tx, c.handles.empty() ? Handles{} : Of({&port})) << "what was taken before stays";
    }
}

TEST_F(PortSetSelectionTest, TheReceiveHalfFailsOnWhatIsNoStreamBlockPortOrEndpoint) {
    core::CPort& port = MakePort("port");
    auto& device = Make<core::CEmulatedDevice>(Project(), "device");
    l2l3::CStreamBlock& toDevice = MakeBlock(port, "to a device");
    toDevice.AddObject(device, kExpectedRxPort);
    l2l3::CStreamBlock& boundToPort = MakeBlock(port, "bound to a port");
    // The source makes the block a bound one, so its destination is looked up as an endpoint, and
    // a device is none.
    boundToPort.AddTrafficPath(MakeStack(port, {core::CEthIIIf::CLASS_ID}), device);
    const struct {
        const char* name;
        std::uint32_t streamBlock;
        std::string error;
    } cases[] = {
        {"no stream block", port.GetObjectHandle(), "Invalid stream Block handle" + Text(port) + " "},
        {"an expected port that is none", toDevice.GetObjectHandle(), "Invalid port handle" + Text(device) + " "},
        {"a destination that is no endpoint", boundToPort.GetObjectHandle(),
         "Invalid network endpoint handle" + Text(device) + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.str("");
        // The receive half is called directly because it takes stream block handles only. In a
        // full selection the port handle of the first row would be valid and stand for the port's
        // blocks.
        EXPECT_FALSE(CLearningCommonUtils::GetPortSetForL2LearningRx({c.streamBlock}, all, rx, errors));
        EXPECT_EQ(errors.str(), c.error);
    }
}

TEST_F(PortSetSelectionTest, ThePortHandleOverloadAddsNothingForWhatIsNoPort) {
    core::CPort& port = MakePort("port");
    const l2l3::CStreamBlock& block = MakeBlock(port, "block");
    MakeBlock(port, "inactive", false);
    Handles blocks;
    CLearningCommonUtils::AddActiveNonCustomRawSBOnPortToSet(block.GetObjectHandle(), blocks);
    CLearningCommonUtils::AddActiveNonCustomRawSBOnPortToSet(999999, blocks);
    // A stream block's handle and a handle of no object both leave the set empty, and the call
    // reports nothing back.
    EXPECT_TRUE(blocks.empty());
    CLearningCommonUtils::AddActiveNonCustomRawSBOnPortToSet(port.GetObjectHandle(), blocks);
    // The port's inactive block is left out, so the set holds the active one alone.
    EXPECT_EQ(blocks, Of({&block}));
}

}  // namespace
}  // namespace zel::arp::test
