// The receive side's preparation: which learning stream blocks the user's stream blocks give on which
// receive ports, what they send to, how they and their ports' generators are set for learning, and the
// endpoint counters the transmission reads.
#include "arp/learning/l2rx/RxLearningFixture.h"

#include "model/CL2LearningConfig.h"

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <l2l3/CGenerator.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using l2l3::CStreamBlock;

// The using-declarations make these helper members reachable from the tests, which call them
// through the class name without an object. The two counters are static, so their values outlive a
// test and have to be reset before the next one.
struct RxSetup : CLearningCommandHelper {
    using CLearningCommandHelper::CreateStrmBlkForL2RxLearning;
    using CLearningCommandHelper::m_numStrBlkIgnoreL2RxLearning;
    using CLearningCommandHelper::m_totalNumStrBlkForL2RxLearning;
    using CLearningCommandHelper::PrepareConfigForL2RxLearning;
    using CLearningCommandHelper::ResetL2RxLearningSetup;
    using CLearningCommandHelper::SaveConfigGeneratorForL2RxLearning;
};

class RxSetupTest : public RxLearningFixture {
protected:
    // The base set-up has to come first because it creates the project that Config() searches. A
    // learning configuration is created only when the project has none, so there is no second one
    // for a lookup to pick. The reset clears counts left by an earlier test in the same process.
    void SetUp() override {
        RxLearningFixture::SetUp();
        if (!Config()) framework::CScriptableCreator::Create(CL2LearningConfig::CLASS_ID, &Builder().Project());
        RxSetup::ResetL2RxLearningSetup();
    }
    // Looks the configuration up on each call and gives null when the project has none, which
    // SetUp relies on. The tests dereference the result directly, so they depend on SetUp having
    // run.
    CL2LearningConfig* Config() {
        return dynamic_cast<CL2LearningConfig*>(Builder().Project().GetObject(CL2LearningConfig::CLASS_ID));
    }
    // The block has an Ethernet header and no traffic path, so its learning blocks are built from
    // its addresses. The destination is the same for each raw block, so the expected learning
    // blocks are told apart by port and by the user's source address.
    CStreamBlock& RawUserBlock(const std::string& srcMac) {
        CStreamBlock& block = AddUserBlock();
        AddEthernet(block, srcMac, "02:00:00:00:0f:01");
        return block;
    }
    // Makes a new device for each call and returns its IPv4 interface, the object a traffic path
    // takes as its endpoint. Each host has the same kind of stack, which is what lets two of them
    // share an encapsulation.
    framework::CScriptable& Ipv4Host(core::CPort& port, const std::string& address, const std::string& mac) {
        return Builder().AddIpv4Stack(Builder().AddDevice(port), common::CIpAddress(address),
                                      common::CIpAddress("10.0.0.1"), common::CMacAddress(mac));
    }
    // Prepares every user block of the transmit port, then makes the learning blocks.
    CLearningCommandHelper::StreamBlockSet Learn(const CLearningCommandHelper::StreamBlockSet& userBlocks) {
        // The preparation fills the four tables that the creation below reads, so the two calls
        // have to run in this order and on the same tables.
        RxSetup::PrepareConfigForL2RxLearning(&TxPort(), userBlocks, m_tables.rxPortMap, m_tables.encapStreamBlocks,
                                              m_tables.dstEncap, m_tables.srcEncap);
        CLearningCommandHelper::StreamBlockSet made;
        RxSetup::CreateStrmBlkForL2RxLearning(m_tables.rxPortMap, m_tables.encapStreamBlocks, made, m_tables.dstEncap,
                                              m_tables.srcEncap);
        return made;
    }
    // "port: source > destination" of each raw learning block, in handle order.
    static std::vector<std::string> Sends(const CLearningCommandHelper::StreamBlockSet& blocks) {
        // Fits raw learning blocks only: the Ethernet header is dereferenced without a check, and
        // a learning block made for a bound user block has none.
        std::vector<std::string> sends;
        for (const CStreamBlock* block : blocks) {
            const framework::CScriptable& ethernet = *block->GetObject(l2l3::PduScriptable::CLASS_ID);
            sends.push_back(block->GetParent()->GetName() + ": " + ethernet.Get("srcMac") + " > " +
                            ethernet.Get("dstMac"));
        }
        return sends;
    }
    // The objects are picked by relation, with 0 passed as the class id. Returning a set makes the
    // comparison independent of the order in which the bindings were added.
    static std::set<const framework::CScriptable*> Bound(const CStreamBlock& block, framework::RelationId relation) {
        framework::ScriptableVec objects;
        block.GetObjects(objects, 0, {0, relation});
        return {objects.begin(), objects.end()};
    }

    // Carries what the preparation found over to the creation. GoogleTest builds a new fixture
    // object for each test, so each one starts with empty tables.
    CLearningCommandHelper::RxLearningTables m_tables;
};

// Of the three ports, the first block names no expected receive port and so gives a learning block
// on the two ports other than its own. The second names the transmit port and gives one there
// alone. That makes 2 + 1 = 3 blocks, each with the user's addresses swapped.
TEST_F(RxSetupTest, ARawBlockGivesOneLearningBlockOnEachPortThatReceivesItSendingBack) {
    core::CPort& third = AddPort();
    CStreamBlock& toAll = RawUserBlock("02:00:00:00:01:01");
    CStreamBlock& toItsOwnPort = RawUserBlock("02:00:00:00:01:02");
    toItsOwnPort.AddObject(TxPort(), {0, CStreamBlock::RELATION_EXPECTED_RX_PORT});

    const CLearningCommandHelper::StreamBlockSet made = Learn({&toAll, &toItsOwnPort});

    // The order follows the learning blocks' handles, not the order of the user blocks: the
    // transmit port's entry comes first although its user block was added second.
    EXPECT_EQ(Sends(made), (std::vector<std::string>{
                               TxPort().GetName() + ": 02:00:00:00:0f:01 > 02:00:00:00:01:02",
                               RxPort().GetName() + ": 02:00:00:00:0f:01 > 02:00:00:00:01:01",
                               third.GetName() + ": 02:00:00:00:0f:01 > 02:00:00:00:01:01",
                           }));
    EXPECT_EQ(Log().Count(kDevLog, framework::LOG_DEBUG, "InsertPort"), 3u)
        << "each receive port's entry made through the port map's insert";
    // Raw blocks leave both counters alone. Three learning blocks were made here and the total is
    // still 0, while the two bound blocks of the next test bring it to 2.
    EXPECT_EQ(RxSetup::m_totalNumStrBlkForL2RxLearning, 0);
    EXPECT_EQ(RxSetup::m_numStrBlkIgnoreL2RxLearning, 0);
}

// Two user blocks send from different hosts on one port to different hosts on the other, over the
// same kind of stack. They are merged into one learning block on the receive port that sends the
// opposite way.
TEST_F(RxSetupTest, BoundBlocksSharingAnEncapsulationOnAPortGiveOneLearningBlockFromAllTheirDestinations) {
    framework::CScriptable& source1 = Ipv4Host(TxPort(), "10.0.0.2", "02:00:00:00:01:01");
    framework::CScriptable& source2 = Ipv4Host(TxPort(), "10.0.0.3", "02:00:00:00:01:02");
    framework::CScriptable& destination1 = Ipv4Host(RxPort(), "10.0.1.2", "02:00:00:00:02:01");
    framework::CScriptable& destination2 = Ipv4Host(RxPort(), "10.0.1.3", "02:00:00:00:02:02");
    CStreamBlock& first = AddUserBlock();
    first.AddTrafficPath(source1, destination1);
    CStreamBlock& second = AddUserBlock();
    second.AddTrafficPath(source2, destination2);

    const CLearningCommandHelper::StreamBlockSet made = Learn({&first, &second});

    // This has to be an assertion that ends the test, since the next line dereferences the first
    // element of the set.
    ASSERT_EQ(made.size(), 1u);
    const CStreamBlock& learning = **made.begin();
    EXPECT_EQ(learning.GetParent(), &RxPort());
    // The roles are reversed: the destinations of the user's traffic become the sources of the
    // learning traffic, because theirs are the addresses to be learned.
    EXPECT_EQ(Bound(learning, CStreamBlock::RELATION_SOURCE_BINDING),
              (std::set<const framework::CScriptable*>{&destination1, &destination2}));
    EXPECT_EQ(Bound(learning, CStreamBlock::RELATION_DESTINATION_BINDING),
              (std::set<const framework::CScriptable*>{&source1}))
        << "the first source met";
    // Two sources towards one destination make 2 x 1 = 2 traffic paths.
    EXPECT_EQ(learning.GetTrafficPaths().size(), 2u);
    // The total follows the bound user side, two blocks with one destination each, and not the
    // single learning block made from them.
    EXPECT_EQ(RxSetup::m_totalNumStrBlkForL2RxLearning, 2);
    EXPECT_EQ(RxSetup::m_numStrBlkIgnoreL2RxLearning, 0);
}

// The source is an IPv4 stack and the destination an IPv6 one, so the destination's encapsulation
// has no entry in the source table. The creation finds this out only after the raw block's
// learning block is finished.
TEST_F(RxSetupTest, ADestinationWithoutAMatchingSourceFailsAndLeavesTheBlocksMadeBeforeInTheSet) {
    CStreamBlock& raw = RawUserBlock("02:00:00:00:01:01");
    CStreamBlock& bound = AddUserBlock();
    bound.AddTrafficPath(Ipv4Host(TxPort(), "10.0.0.2", "02:00:00:00:01:03"),
                         Builder().AddIpv6Stack(Builder().AddDevice(RxPort()), common::CIpv6Address("2001:db8::2"),
                                                common::CIpv6Address("2001:db8::1"),
                                                common::CMacAddress("02:00:00:00:02:03")));
    // Learn() would not do here: its set is local and would be lost with the exception. The
    // preparation also stays outside the try block, since the mismatch is expected to surface in
    // the creation and not in this step.
    RxSetup::PrepareConfigForL2RxLearning(&TxPort(), {&raw, &bound}, m_tables.rxPortMap, m_tables.encapStreamBlocks,
                                          m_tables.dstEncap, m_tables.srcEncap);
    CLearningCommandHelper::StreamBlockSet made;

    try {
        RxSetup::CreateStrmBlkForL2RxLearning(m_tables.rxPortMap, m_tables.encapStreamBlocks, made, m_tables.dstEncap,
                                              m_tables.srcEncap);
        ADD_FAILURE() << "no error";
    } catch (const framework::CZelRunTimeError& error) {
        // Both sides are C strings, so their text has to be compared with EXPECT_STREQ; EXPECT_EQ
        // would compare the pointers.
        EXPECT_STREQ(error.what(), "Encap Name is not found in Src Encap Table\n");
    }

    ASSERT_EQ(made.size(), 1u) << "the raw block's learning block, for the clean-up to delete";
    EXPECT_EQ(StreamBlocksUnder(RxPort()), 1u) << "nothing half-built left behind";
}

// Two raw blocks on two receive ports give four learning blocks, so each port is met twice while
// its generator settings are to be saved once.
TEST_F(RxSetupTest, LearningSettingsGoOnTheLearningBlocksAndEachPortsGeneratorIsSavedOnce) {
    core::CPort& third = AddPort();
    const CLearningCommandHelper::StreamBlockSet made =
        Learn({&RawUserBlock("02:00:00:00:01:01"), &RawUserBlock("02:00:00:00:01:02")});
    Config()->SetL2FrameSize(CL2LearningConfig::FIXED);
    // 65536 + 128 = 65664 keeps only 128 when cut to 16 bits, which would pass for a valid frame
    // length. The value therefore tells limiting apart from truncation.
    Config()->SetL2FrameSizeFixed(65536 + 128);
    CLearningCommandHelper::StreamBlockSet created;
    CLearningCommandHelper::GeneratorConfigMap savedGenerators;

    // The first number is the repeat count, which ends up as the burst size, here limited from
    // 70000 to 65535. The second is the rate, which becomes the load in frames per second.
    RxSetup::SaveConfigGeneratorForL2RxLearning(70000, 250, made, created, savedGenerators);

    EXPECT_EQ(created, made);
    for (const CStreamBlock* block : made) {
        EXPECT_EQ(block->GetFrameLengthMode(), CStreamBlock::FRAME_LENGTH_FIXED);
        EXPECT_EQ(block->GetFixedFrameLength(), 65535) << "the longest length, as on the transmit side";
        EXPECT_EQ(block->GetLoadUnit(), CStreamBlock::LOAD_FRAMES_PER_SECOND);
        EXPECT_EQ(block->GetBurstSize(), 65535) << "the largest burst";
        EXPECT_EQ(block->GetLoad(), 250.0);
    }
    // The saved settings are keyed by port, so four learning blocks on two ports leave two
    // entries.
    std::vector<const core::CPort*> saved;
    for (const auto& [port, settings] : savedGenerators) saved.push_back(port);
    EXPECT_EQ(saved, (std::vector<const core::CPort*>{&RxPort(), &third}));
}

TEST_F(RxSetupTest, AFrameLengthOrRepeatCountA16BitSettingCannotHoldIsTheLargestItHolds) {
    struct Case {
        std::uint32_t configured;
        std::uint16_t set;
    };
    // The cases sit around the 16-bit limit: 65535 still fits and 65536 is the first that does
    // not. Plain truncation would turn 65536 into 0 and 70000 into 4464, so those two rows would
    // catch it, whereas 0xFFFFFFFF would give 65535 either way.
    const Case cases[] = {{128, 128}, {65535, 65535}, {65536, 65535}, {70000, 65535}, {0xFFFFFFFF, 65535}};
    const CLearningCommandHelper::StreamBlockSet made = Learn({&RawUserBlock("02:00:00:00:01:01")});
    ASSERT_EQ(made.size(), 1u);
    const CStreamBlock& learning = **made.begin();
    Config()->SetL2FrameSize(CL2LearningConfig::FIXED);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        Config()->SetL2FrameSizeFixed(c.configured);
        // The output sets are new for each case, but the learning block is the same one
        // throughout, so each call has to overwrite the values the previous case left.
        CLearningCommandHelper::StreamBlockSet created;
        CLearningCommandHelper::GeneratorConfigMap savedGenerators;

        // The same number is used as repeat count here and as configured frame length above, so
        // one expected value serves for both settings.
        RxSetup::SaveConfigGeneratorForL2RxLearning(c.configured, 250, made, created, savedGenerators);

        EXPECT_EQ(learning.GetFixedFrameLength(), c.set);
        EXPECT_EQ(learning.GetBurstSize(), c.set);
    }
}

}  // namespace
}  // namespace zel::arp::test
