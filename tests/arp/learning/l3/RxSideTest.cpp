/*
 * Exercises the receive phase of L3 learning: for a port that receives a transmit block, a
 * learning block with swapped addresses is made there, applied, and sent by starting that port's
 * generator. The fixture holds the transmit blocks and the three output collections that the
 * helper fills, namely ports, created blocks and blocks by port. Creating alone leaves the
 * learning blocks in place and the receive generators in burst mode; the start routine, which
 * creates first unless told not to, puts the modes back and deletes the blocks. When creation
 * fails, the outputs must be empty and the modes as the user had them.
 */
#include "L3LearningFixture.h"

#include <core/CEthIIIf.h>
#include <core/CIpv6If.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;

constexpr framework::RelationType kSourceBinding{0, CStreamBlock::RELATION_SOURCE_BINDING};
constexpr framework::RelationType kDestinationBinding{0, CStreamBlock::RELATION_DESTINATION_BINDING};

// A transmit port and two receive ports whose generators run for seconds, not bursts.
class RxSide : public L3LearningFixture {
protected:
    // Both receive generators begin in seconds mode because learning switches them to bursts;
    // starting from bursts would hide both the switch and its undoing.
    void SetUp() override {
        L3LearningFixture::SetUp();
        for (core::CPort* port : {&m_rxB, &m_rxC}) ConfigOf(*port).SetDurationMode(CGeneratorConfig::DURATION_SECONDS);
    }

public:
    CStreamBlock& RawTx(const std::string& srcMac, int ipVersion = kIpv4) {
        if (ipVersion == kIpv6)
            return TxBlock(m_tx, srcMac, "02:00:00:00:0f:01", "2001:db8::2", "2001:db8:1::2", "2001:db8::1", kIpv6);
        return TxBlock(m_tx, srcMac, "02:00:00:00:0f:01", "10.0.0.2", "10.0.1.2", "10.0.0.1");
    }
    // The one transmit block, received on ports B and C.
    void TxToBothReceivePorts() {
        CStreamBlock& tx = RawTx("02:00:00:00:01:01");
        ExpectReceivedBy(tx, m_rxB);
        ExpectReceivedBy(tx, m_rxC);
        m_txBlocks = {&tx};
    }
    // 300 becomes the load in frames per second. 4 is the count, and the learning block's burst
    // size is one more, so 5.
    void CreateOnRxSide() {
        L3Helper::CreateStreamBlockonRxSide(&m_tx, m_txBlocks, m_rxPorts, m_created, m_rxPortBlocks, 300, 4);
    }
    bool StartOnRxSide(bool createOnRx = true) {
        return L3Helper::StartL3StreamBlockLearningOnRxSide(&m_tx, m_txBlocks, m_rxPorts, m_created, m_rxPortBlocks,
                                                            300, 4, createOnRx);
    }
    std::vector<std::uint8_t> RxDurationModes() const {
        return {ConfigOf(m_rxB).GetDurationMode(), ConfigOf(m_rxC).GetDurationMode()};
    }
    static std::vector<std::uint8_t> UserModes() {
        return std::vector<std::uint8_t>(2, CGeneratorConfig::DURATION_SECONDS);
    }
    // Every block gone and the collections empty, for the next case.
    void Reset() {
        // The blocks are deleted before the sets are cleared, because the sets are what leads to
        // them here. On the first pass of a loop the sets are still empty and only the modes are
        // written.
        for (StreamBlockSet* blocks : {&m_txBlocks, &m_created})
            for (CStreamBlock* block : *blocks) block->MarkDelete(true, true);
        m_txBlocks.clear();
        m_created.clear();
        m_rxPorts.clear();
        m_rxPortBlocks.clear();
        for (core::CPort* port : {&m_rxB, &m_rxC}) ConfigOf(*port).SetDurationMode(CGeneratorConfig::DURATION_SECONDS);
    }
    // The learning blocks made: none live, none in the outputs.
    void ExpectNothingLeft() {
        // Live stream blocks are counted over all ports, so this holds only if the test put each
        // of its own blocks into m_txBlocks. A stream block made elsewhere would count as a
        // leftover.
        EXPECT_EQ(LiveObjectsOf(CStreamBlock::CLASS_ID), m_txBlocks.size());
        EXPECT_TRUE(m_created.empty());
        EXPECT_TRUE(m_rxPorts.empty());
        EXPECT_TRUE(m_rxPortBlocks.empty());
        EXPECT_EQ(RxDurationModes(), UserModes());
    }

    // The ports are made while the fixture is constructed, which is before SetUp runs and already
    // uses B and C.
    core::CPort& m_tx = MakeTrafficPort("Port A", "//1/1/1");
    core::CPort& m_rxB = MakeTrafficPort("Port B", "//1/1/2");
    core::CPort& m_rxC = MakeTrafficPort("Port C", "//1/1/3");
};

TEST_F(RxSide, ARawBlockGetsALearningBlockWithSwappedAddressesOnEachPortThatReceivesIt) {
    for (const int ipVersion : {kIpv4, kIpv6}) {
        SCOPED_TRACE(ipVersion);
        Reset();
        CStreamBlock& tx = RawTx("02:00:00:00:01:01", ipVersion);
        tx.SetFrameLengthMode(CStreamBlock::FRAME_LENGTH_FIXED);
        tx.SetFixedFrameLength(256);
        ExpectReceivedBy(tx, m_rxB);
        ExpectReceivedBy(tx, m_rxC);
        m_txBlocks = {&tx};

        CreateOnRxSide();

        ASSERT_EQ(m_created.size(), 2u);
        EXPECT_EQ(m_rxPorts, (PortSet{&m_rxB, &m_rxC}));
        const FrameAddresses user = AddressesOf(tx);
        for (core::CPort* port : {&m_rxB, &m_rxC}) {
            // Indexing adds an empty set for a port that is missing, so such a port fails here on
            // the size and the dereference below is not reached.
            ASSERT_EQ(m_rxPortBlocks[port].size(), 1u);
            CStreamBlock& learning = **m_rxPortBlocks[port].begin();
            EXPECT_TRUE(m_created.contains(&learning));
            EXPECT_EQ(learning.GetParent(), port);
            EXPECT_EQ(AddressesOf(learning), (FrameAddresses{user.dstMac, user.srcMac, user.dstAddr, user.srcAddr,
                                                             user.gateway, ipVersion, false}));
            EXPECT_EQ(learning.GetFrameLengthMode(), CStreamBlock::FRAME_LENGTH_FIXED);
            EXPECT_EQ(learning.GetFixedFrameLength(), 256);
            EXPECT_EQ(learning.GetBurstSize(), 5);
            EXPECT_EQ(learning.GetLoad(), 300);
            EXPECT_EQ(learning.GetLoadUnit(), CStreamBlock::LOAD_FRAMES_PER_SECOND);
        }
        // Creating alone does not restore the modes, since the generators have yet to be started
        // with them. Reset puts them back before the next IP version.
        EXPECT_EQ(RxDurationModes(), (std::vector<std::uint8_t>(2, CGeneratorConfig::DURATION_BURSTS)));
        EXPECT_TRUE(Logged(kDevLog, LOG_INFO, "Start l3 learning on Rx: Apply stream block to IL on Port A (//1/1/1)"));
    }
}

// There is one learning block per receive port, not per transmit block. The first modifier is
// copied while the learning block has none and moves to the source address; the second makes two
// there against one on its own transmit block and keeps eth1.dstMac. The range counts 2 and 3 tell
// them apart.
TEST_F(RxSide, TwoBlocksReachingOnePortShareItsLearningBlockWhoseFrameIsTheFirstsAndGetBothModifiers) {
    CStreamBlock& first = RawTx("02:00:00:00:01:01");
    CStreamBlock& second = RawTx("02:00:00:00:01:02");
    for (CStreamBlock* block : {&first, &second}) ExpectReceivedBy(*block, m_rxB);
    AddRangeModifier(first, "ip_1.destAddr", "10.0.1.2", "0.0.0.1", 2);
    AddRangeModifier(second, "eth1.dstMac", "02:00:00:00:0f:01", "00:00:00:00:00:01", 3);
    m_txBlocks = {&first, &second};

    CreateOnRxSide();

    ASSERT_EQ(m_created.size(), 1u);
    CStreamBlock& learning = **m_created.begin();
    EXPECT_EQ(AddressesOf(learning).dstMac, "02:00:00:00:01:01");
    EXPECT_EQ(DescribeModifiers(learning),
              "ip_1.sourceAddr 10.0.1.2/0.0.0.1/2; eth1.dstMac 02:00:00:00:0f:01/00:00:00:00:00:01/3; ")
        << "the second copy meets the first's modifier: numbers differ, references stay";
}

TEST_F(RxSide, ARawBlockWithoutIpHeaderGivesAnIpv4LearningBlockWithEmptyAddresses) {
    // The 1 stands where TxBlock passes 2, and gives a frame with an Ethernet header but no IP
    // header. The MAC addresses are still swapped.
    CStreamBlock& tx = *L3Helper::CreateStreamBlockWithXML(&m_tx, "02:00:00:00:01:01", "02:00:00:00:0f:01", "", "",
                                                           "", 1, kIpv4, false);
    ExpectReceivedBy(tx, m_rxB);
    m_txBlocks = {&tx};
    CreateOnRxSide();
    ASSERT_EQ(m_created.size(), 1u);
    EXPECT_EQ(AddressesOf(**m_created.begin()),
              (FrameAddresses{"02:00:00:00:0f:01", "02:00:00:00:01:01", "", "", "", kIpv4, false}));
}

// No expected port is set, so port B can be found only through the destination endpoint. The
// transmit block has frame text as well, yet the binding decides: the learning block gets no text
// and takes its addressing from the two endpoints in reverse.
TEST_F(RxSide, ABoundBlockGetsAFramelessLearningBlockBoundTheOtherWay) {
    core::CIpv4If& source = Ipv4Endpoint(m_tx);
    core::CIpv4If& destination = Ipv4Endpoint(m_rxB);
    CStreamBlock& tx = RawTx("02:00:00:00:01:01");
    tx.AddTrafficPath(source, destination);
    m_txBlocks = {&tx};

    CreateOnRxSide();

    ASSERT_EQ(m_rxPortBlocks[&m_rxB].size(), 1u);
    CStreamBlock& learning = **m_rxPortBlocks[&m_rxB].begin();
    EXPECT_EQ(learning.GetFrameConfig(), "");
    EXPECT_EQ(learning.GetObject(0, kSourceBinding), &destination);
    EXPECT_EQ(learning.GetObject(0, kDestinationBinding), &source);
    EXPECT_EQ(learning.GetTrafficPaths(),
              (std::vector<l2l3::StreamBlockTrafficPath>{{destination.GetObjectHandle(), source.GetObjectHandle()}}));
    EXPECT_EQ(m_rxPorts, PortSet{&m_rxB});
}

TEST_F(RxSide, AnEndpointOfAnotherClassFailsAndLeavesNothingMadeOrChanged) {
    struct Case {
        bool badSource;
        const char* text;
    };
    const Case cases[] = {
        {true, "arp:Validate on CreateStreamBlockonRxSide: since deviceParamSrc is not a type of "
               "CORE_Ipv4NetworkBlock or CORE_Ipv6NetworkBlock\n"},
        {false, "arp:Validate on CreateStreamBlockonRxSide: since deviceParamDst is not a type of "
                "CORE_Ipv4NetworkBlock or CORE_Ipv6NetworkBlock\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reset();
        // A good first block makes a learning block on port C before the bad one is met.
        CStreamBlock& good = RawTx("02:00:00:00:01:01");
        ExpectReceivedBy(good, m_rxC);
        CStreamBlock& bad = RawTx("02:00:00:00:01:02");
        // The Ethernet interface is made under the port where a valid endpoint would be, so what
        // is refused is its class and not its place.
        framework::CScriptable& ethernet =
            *framework::CScriptableCreator::Create(core::CEthIIIf::CLASS_ID, c.badSource ? &m_tx : &m_rxB, true,
                                                   true, 0);
        if (c.badSource) bad.AddTrafficPath(ethernet, Ipv4Endpoint(m_rxB));
        else bad.AddTrafficPath(Ipv4Endpoint(m_tx), ethernet);
        m_txBlocks = {&good, &bad};

        ExpectRunTimeError([&] { CreateOnRxSide(); }, c.text);

        EXPECT_TRUE(Logged(kDevLog, LOG_ERROR, std::string("Error: ") + c.text));
        // Two live blocks are expected here, good and bad. The learning block already made for
        // good must be gone again although its own input was valid.
        ExpectNothingLeft();
    }
}

// The apply comes after the learning blocks are made and the modes switched, so a failure here has
// the most to undo. The command's own text "no IL" is raised wrapped in the helper's line.
TEST_F(RxSide, AFailedApplyPutsBackTheReceivePortsModesAndDeletesTheLearningBlocks) {
    TxToBothReceivePorts();
    const ScopedCommandFailure failure(core::CApplyToILCommand::CLASS_ID, "no IL");
    ExpectRunTimeError([&] { CreateOnRxSide(); }, "ApplyToIL Command error: \nno IL\n");
    ExpectNothingLeft();
}

TEST_F(RxSide, TheReceivePhaseStartsTheReceiveGeneratorsPutsTheirModesBackAndDeletesTheLearningBlocks) {
    TxToBothReceivePorts();
    std::vector<std::uint8_t> modesAtStart;
    // Declared after modesAtStart, so it is destroyed first and the hook is removed before the
    // vector it writes to is gone.
    CommandRuns runs;
    runs.onRun = [&](framework::CCommand& command) {
        // The hook fires before a command runs and each start overwrites the last reading, so what
        // is compared is what the second of the two starts would see.
        if (command.IsTypeOf(l2l3::CGeneratorStartCommand::CLASS_ID)) modesAtStart = RxDurationModes();
    };

    EXPECT_TRUE(StartOnRxSide());

    EXPECT_EQ(runs.Of(l2l3::CGeneratorStartCommand::CLASS_ID), 2u);
    EXPECT_EQ(modesAtStart, (std::vector<std::uint8_t>(2, CGeneratorConfig::DURATION_BURSTS)));
    EXPECT_TRUE(GeneratorOf(m_rxB).IsRunning());
    EXPECT_TRUE(GeneratorOf(m_rxC).IsRunning());
    EXPECT_FALSE(GeneratorOf(m_tx).IsRunning());
    EXPECT_EQ(RxDurationModes(), UserModes());
    EXPECT_EQ(LiveObjectsOf(CStreamBlock::CLASS_ID), 1u) << "the learning blocks are deleted";
    EXPECT_TRUE(m_created.empty()) << "no deleted block stays where a later run orders by it";
    EXPECT_TRUE(m_rxPortBlocks.empty());
    // On success the ports stay in the output while the blocks are taken out; after a failed
    // creation the ports are emptied too.
    EXPECT_EQ(m_rxPorts, (PortSet{&m_rxB, &m_rxC}));
    EXPECT_EQ(Lines(kDevLog, LOG_INFO).back(), "Setting the GeneratorConfig");
}

// Both modes must come back even though no generator was started. Unlike a failed apply, the
// command's own exception type reaches the caller.
TEST_F(RxSide, AFailedReceiveGeneratorStartPutsBackEveryModeAndDeletesTheLearningBlocks) {
    TxToBothReceivePorts();
    const ScopedCommandFailure failure(l2l3::CGeneratorStartCommand::CLASS_ID, "no generator");
    EXPECT_THROW(StartOnRxSide(), framework::CCommandErrorException);
    EXPECT_EQ(RxDurationModes(), UserModes());
    EXPECT_EQ(LiveObjectsOf(CStreamBlock::CLASS_ID), 1u);
    EXPECT_TRUE(m_created.empty());
    EXPECT_TRUE(m_rxPortBlocks.empty());
}

// With creation switched off, the caller's ports are started as given. The block in m_created was
// not made by this call, so the clean-up that follows a created run must leave it alone, and the
// modes are never switched to bursts.
TEST_F(RxSide, WithoutCreatingTheReceivePhaseStartsThePortsGivenAndLeavesTheirModes) {
    m_rxPorts = {&m_rxB};
    CStreamBlock& own = MakeBlock(m_rxB, "own");
    m_created = {&own};
    EXPECT_TRUE(StartOnRxSide(false));
    EXPECT_TRUE(GeneratorOf(m_rxB).IsRunning());
    EXPECT_EQ(RxDurationModes(), UserModes());
    EXPECT_FALSE(own.IsDeleted());
}

TEST_F(RxSide, MissingObjectsFailWithTheirTexts) {
    CStreamBlock& tx = RawTx("02:00:00:00:01:01");
    StreamBlockSet withNull{nullptr};
    const std::string prefix = "arp:Validate on CreateStreamBlockonRxSide: ";
    ExpectRunTimeError(
        [&] { L3Helper::CreateStreamBlockonRxSide(&m_tx, withNull, m_rxPorts, m_created, m_rxPortBlocks, 1, 1); },
        prefix + "streamBlock is NULL");
    // m_txBlocks is still empty at this point, so the port has to be checked even when there is no
    // block to handle.
    ExpectRunTimeError(
        [&] { L3Helper::CreateStreamBlockonRxSide(nullptr, m_txBlocks, m_rxPorts, m_created, m_rxPortBlocks, 1, 1); },
        prefix + "port is NULL");
    // The expected receiver is an interface below port B. The relation must lead to the port
    // itself; an object under it is not followed upwards.
    ExpectReceivedBy(tx, Ipv4Endpoint(m_rxB));
    m_txBlocks = {&tx};
    ExpectRunTimeError([&] { CreateOnRxSide(); }, prefix + "portDst is NULL");
    ExpectNothingLeft();
    ExpectRunTimeError([] { L3Helper::GetSourcePortWithTrafficPath({}); },
                       "arp:Validate on GetSourcePortWithTrafficPath: there is no traffic path\n");
    ExpectRunTimeError([] { L3Helper::GetDestinationPortWithTrafficPath({}); },
                       "arp:Validate on GetDestinationPortWithTrafficPath: there is no traffic path\n");
}

// Port B is a valid receiver of the same block, so whatever was made for it has to be removed when
// the port without a generator is met.
TEST_F(RxSide, AReceivePortWithoutGeneratorFailsAndLeavesNothingMade) {
    core::CPort& bare = MakePort("Bare");
    CStreamBlock& tx = RawTx("02:00:00:00:01:01");
    ExpectReceivedBy(tx, m_rxB);
    ExpectReceivedBy(tx, bare);
    m_txBlocks = {&tx};
    ExpectRunTimeError([&] { CreateOnRxSide(); },
                       "arp:Validate on CreateStreamBlockonRxSide: generator object is NULL");
    ExpectNothingLeft();
}

TEST_F(RxSide, OnOnePortAReuseFindsTheLearningBlockAndWithoutOneGivesNone) {
    CStreamBlock& tx = RawTx("02:00:00:00:01:01");
    // Shared by all calls of the lambda, since it is how a later call finds the block made for the
    // port. With reuseOnly and no entry the result is null and nothing is made; once there is an
    // entry, both settings return the same block.
    CLearningCommandHelper::RxStreamBlockByPort byPort;
    const auto onPortB = [&](bool reuseOnly) {
        return L3Helper::CreateStreamBlockOnRxPort(&m_rxB, &tx, m_txBlocks, m_rxPorts, m_created, m_rxPortBlocks,
                                                   byPort, reuseOnly);
    };
    EXPECT_EQ(onPortB(true), nullptr);
    EXPECT_TRUE(m_created.empty());
    CStreamBlock* made = onPortB(false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(onPortB(true), made);
    EXPECT_EQ(onPortB(false), made);
    EXPECT_EQ(m_created.size(), 1u);
    EXPECT_EQ(byPort.at(&m_rxB), made);
}

}  // namespace
}  // namespace zel::arp::test
