// The transmit-side set-up of a port for L2 learning: the user's generator and frame-length settings
// saved once, the learning ones written, and the stream blocks put in the transmit set.
#include "L2SelectFixture.h"

#include "learning/CLearningCommon.h"
#include "model/CL2LearningConfig.h"

#include <framework/CZelRunTimeError.h>
#include <framework/ScriptableCast.h>

#include <limits>

namespace zel::arp::test {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_WARN;
using Settings = CLearningCommon::GeneratorConfigLearning_t;

// The set-up leaves each block's own frame length alone under this choice and saves nothing for
// it.
constexpr std::uint8_t kSameAsStream = 0;
// Under this choice the configuration's fixed size is written to each block handed in, after its
// own length settings are saved.
constexpr std::uint8_t kFixed = 1;

// The user's generator settings before learning: none of them a learning value.
const Settings kUserSettings{2, 12.5, 1, 0, 42.0, 70000};

// Doubles are compared exactly. That works because the loads and durations used here are whole
// numbers or halves, which a double holds without rounding.
void ExpectSettings(const Settings& actual, const Settings& expected) {
    EXPECT_EQ(actual.durationMode, expected.durationMode);
    EXPECT_EQ(actual.duration, expected.duration);
    EXPECT_EQ(actual.schedulingMode, expected.schedulingMode);
    EXPECT_EQ(actual.loadUnit, expected.loadUnit);
    EXPECT_EQ(actual.fixedLoad, expected.fixedLoad);
    EXPECT_EQ(actual.burstSize, expected.burstSize);
}

// The maps and sets the set-up fills are members, so a second Prepare in one test meets what the
// first one saved. The tests on saving once depend on that; a fresh map for each call would hide
// an overwrite.
class TransmitSetupTest : public L2SelectFixture {
public:
    // The result is dereferenced unchecked, so the project must still hold its configuration: call
    // this before a test marks the object deleted, not after.
    static CL2LearningConfig& Config() {
        return *framework::ScriptableCast<CL2LearningConfig>(Project().GetObject(CL2LearningConfig::CLASS_ID));
    }
    static l2l3::CGeneratorConfig& GeneratorConfigOf(const core::CPort& port) {
        return *l2l3::CGenerator::OfPort(port)->GetGeneratorConfig();
    }
    static void WriteSettings(l2l3::CGeneratorConfig& config, const Settings& settings) {
        config.SetDurationMode(settings.durationMode);
        config.SetDuration(settings.duration);
        config.SetSchedulingMode(settings.schedulingMode);
        config.SetLoadUnit(settings.loadUnit);
        config.SetFixedLoad(settings.fixedLoad);
        config.SetBurstSize(settings.burstSize);
    }
    static Settings ReadSettings(const l2l3::CGeneratorConfig& config) {
        // The values must follow the member order of the settings struct: duration mode, duration,
        // scheduling mode, load unit, fixed load, burst size. The braced literals in the tests
        // rely on the same order.
        return {config.GetDurationMode(), config.GetDuration(),  config.GetSchedulingMode(),
                config.GetLoadUnit(),     config.GetFixedLoad(), config.GetBurstSize()};
    }
    // The incrementing mode and the length of 256 differ from what a fixed learning size writes,
    // so a test can tell a block that was changed from one left alone.
    static l2l3::CStreamBlock& MakeBlockWithFlows(core::CPort& port, const std::string& name, std::uint32_t flows,
                                                  bool active = true) {
        l2l3::CStreamBlock& block = MakeBlock(port, name, active);
        block.SetStreamCount(flows);
        block.SetFrameLengthMode(l2l3::CStreamBlock::FRAME_LENGTH_INCR);
        block.SetFixedFrameLength(256);
        return block;
    }

    // A port with active stream blocks of 10 and 5 flows, an inactive one of 7, and the user's settings.
    core::CPort& MakeUserPort(const std::string& name) {
        // The active blocks add up to 10 + 5 = 15 flows, the factor behind the durations expected
        // below. Counting the inactive block as well would give 22 and show up at once.
        core::CPort& port = MakePort(name);
        first = &MakeBlockWithFlows(port, name + " first", 10);
        second = &MakeBlockWithFlows(port, name + " second", 5);
        MakeBlockWithFlows(port, name + " inactive", 7, false);
        WriteSettings(GeneratorConfigOf(port), kUserSettings);
        return port;
    }

    // With the defaults a user port gets a duration of 4 × 15 = 60 and a fixed load of 1000.
    void Prepare(core::CPort& port, const CLearningCommon::StreamBlockSet& blocks, std::uint32_t repeatCount = 4,
                 std::uint32_t rate = 1000) {
        CLearningCommon::Instance().TransmitSetupForL2TxLearning(&port, blocks, repeatCount, rate, savedGenerators,
                                                                 savedFrames, transmitSet, created);
    }

    // Null until MakeUserPort runs; a second call points both at the newer port's blocks.
    l2l3::CStreamBlock* first = nullptr;
    l2l3::CStreamBlock* second = nullptr;
    // Keyed by port, with the user's settings as they were before the first change.
    CLearningCommon::GeneratorConfigMap savedGenerators;
    // Keyed by stream block; a block gets an entry only when its frame length is about to be
    // changed.
    CLearningCommon::StreamBlockConfigMap savedFrames;
    CLearningCommon::StreamBlockSet transmitSet;
    CLearningCommon::StreamBlockSet created;
};

TEST_F(TransmitSetupTest, ThePortsGeneratorSendsRepeatCountBurstsPerFlowOfItsActiveStreamBlocksAtTheRate) {
    core::CPort& port = MakeUserPort("port");
    Config().SetL2FrameSize(kSameAsStream);
    // Only the block of 10 flows is handed in, yet the duration below is 60 and not 40: it is
    // counted over the port's active blocks, not over this set.
    Prepare(port, {first});

    // Duration 4 × 15 = 60 and load 1000 come from the call; the other four values are the same
    // for each learning set-up in these tests.
    ExpectSettings(ReadSettings(GeneratorConfigOf(port)), {1, 60.0, 0, 1, 1000.0, 1});
    ASSERT_EQ(savedGenerators.size(), 1u);
    EXPECT_EQ(savedGenerators.begin()->first, &port);
    ExpectSettings(savedGenerators.begin()->second, kUserSettings);
    // The second block is active on the port and counts towards the duration, but only what was
    // handed in joins the transmit set.
    EXPECT_EQ(transmitSet, (CLearningCommon::StreamBlockSet{first}));
    EXPECT_TRUE(savedFrames.empty());
    // Mode and length are still the user's, which is why no saved entry is needed.
    EXPECT_EQ(first->GetFrameLengthMode(), l2l3::CStreamBlock::FRAME_LENGTH_INCR);
    EXPECT_EQ(first->GetFixedFrameLength(), 256);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(Lines(kHelperLog, LOG_DEBUG), std::vector<std::string>{"InsertPortGeneratorConfigMap"});
}

TEST_F(TransmitSetupTest, AFixedFrameSizeGoesToEveryStreamBlockWithTheUsersLengthsSavedOnce) {
    core::CPort& port = MakeUserPort("port");
    Config().SetL2FrameSize(kFixed);
    Config().SetL2FrameSizeFixed(128);
    Prepare(port, {first, second});
    // By now the blocks are fixed at 128 and the generator holds learning values. Saving again
    // would replace the user's 256 and the user's generator settings with those, and restoring
    // them later would bring back the wrong state.
    Prepare(port, {first, second}, 9, 50);

    for (l2l3::CStreamBlock* block : {first, second}) {
        EXPECT_EQ(block->GetFrameLengthMode(), l2l3::CStreamBlock::FRAME_LENGTH_FIXED);
        EXPECT_EQ(block->GetFixedFrameLength(), 128);
        ASSERT_EQ(savedFrames.count(block), 1u);
        // The saved values are from before the first call, though the block itself already reads
        // fixed and 128.
        EXPECT_EQ(savedFrames.at(block).frameLengthMode, l2l3::CStreamBlock::FRAME_LENGTH_INCR);
        EXPECT_EQ(savedFrames.at(block).fixedFrameLength, 256);
    }
    EXPECT_EQ(transmitSet, (CLearningCommon::StreamBlockSet{first, second}));
    ExpectSettings(savedGenerators.at(&port), kUserSettings);
    // The saved settings stay, but the written ones follow the latest call: 9 × 15 = 135 at a load
    // of 50.
    ExpectSettings(ReadSettings(GeneratorConfigOf(port)), {1, 135.0, 0, 1, 50.0, 1});
}

TEST_F(TransmitSetupTest, AFixedFrameSizeLongerThanAFrameLengthHoldsIsTheLongestLength) {
    core::CPort& port = MakeUserPort("port");
    Config().SetL2FrameSize(kFixed);
    // This is 65664. Cut to 16 bits it would become 128, a believable length, so the test tells a
    // limit at 65535 from a silent wrap.
    Config().SetL2FrameSizeFixed(65536 + 128);
    Prepare(port, {first});
    EXPECT_EQ(first->GetFixedFrameLength(), 65535);
}

TEST_F(TransmitSetupTest, ABurstSizeOver16BitsIsSavedWhole) {
    core::CPort& port = MakeUserPort("port");
    // No block is handed in, and the port's generator settings are saved all the same.
    Prepare(port, {});
    // Held in 16 bits, 70000 would come back as 70000 - 65536 = 4464.
    EXPECT_EQ(savedGenerators.at(&port).burstSize, 70000u);
}

TEST_F(TransmitSetupTest, WithoutAnL2LearningConfigurationNothingChanges) {
    core::CPort& port = MakeUserPort("port");
    // Takes the configuration away after the port is complete, so its absence is the only thing
    // wrong.
    Config().MarkDelete(true, true);
    try {
        Prepare(port, {first});
        // FAIL leaves the test at once, so the checks below run only after the expected error.
        FAIL() << "no error raised";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_STREQ(error.what(), "L2 learning:Validate: l2LearningConfig object is NULL\n");
    }
    // The logged line carries an "Error: " prefix that the raised text does not have.
    EXPECT_EQ(Lines(kHelperLog, LOG_ERROR),
              std::vector<std::string>{"Error: L2 learning:Validate: l2LearningConfig object is NULL\n"});
    // The configuration is looked up before anything is saved or written, so the port and the
    // result containers are as they were.
    ExpectSettings(ReadSettings(GeneratorConfigOf(port)), kUserSettings);
    EXPECT_TRUE(savedGenerators.empty());
    EXPECT_TRUE(transmitSet.empty());
}

TEST_F(TransmitSetupTest, ARunningGeneratorFailsAfterTheFrameLengthsAreSetAndLeavesItsSettings) {
    core::CPort& port = MakeUserPort("port");
    // Renamed after set-up so that the error text is seen to use the port's present name.
    port.SetName("busy");
    Config().SetL2FrameSize(kFixed);
    // The state is written directly as a property; no traffic has to run for the check to see it.
    l2l3::CGenerator::OfPort(port)->Set(l2l3::CGenerator::PROP_STATE, l2l3::CGenerator::STATE_RUNNING);
    const std::string text =
        "L2 learning: Generator is running on busy - it should be stopped before start L2 learning\n";
    try {
        Prepare(port, {first});
        FAIL() << "no error raised";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_EQ(error.what(), text);
    }
    EXPECT_EQ(Lines(kHelperLog, LOG_ERROR), std::vector<std::string>{text});
    EXPECT_EQ(Lines(kCommandLog, LOG_ERROR), std::vector<std::string>{text});
    ExpectSettings(ReadSettings(GeneratorConfigOf(port)), kUserSettings);
    EXPECT_TRUE(savedGenerators.empty());
    // Frame lengths are handled before the generator is checked, so the failure leaves this block
    // already changed. Its saved entry below holds what is needed to put it back.
    EXPECT_EQ(first->GetFrameLengthMode(), l2l3::CStreamBlock::FRAME_LENGTH_FIXED);
    EXPECT_EQ(savedFrames.count(first), 1u);
    EXPECT_EQ(transmitSet, (CLearningCommon::StreamBlockSet{first}));
}

TEST_F(TransmitSetupTest, OnlyTheRunningStateCountsAsRunning) {
    core::CPort& port = MakeUserPort("port");
    // Any state other than running must let the set-up go on; this one stands for those.
    l2l3::CGenerator::OfPort(port)->Set(l2l3::CGenerator::PROP_STATE, std::uint8_t{2});
    Settings saved;
    // Called directly, the helper takes its counts from the arguments and not from the port: 3 × 2
    // = 6, not a multiple of the port's 15 flows.
    TxHelper::SaveChangeGeneratorConfigForL2Learning(&port, saved, 3, 2, 10);
    ExpectSettings(saved, kUserSettings);
    ExpectSettings(ReadSettings(GeneratorConfigOf(port)), {1, 6.0, 0, 1, 10.0, 1});
}

TEST_F(TransmitSetupTest, ADurationTooLongToCountIsTheLongest) {
    core::CPort& port = MakeUserPort("port");
    Settings saved;
    // 2^63 × 4 is 2^65, which wraps to 0 in 64 bits. The product has to stop at the largest count
    // instead, or the generator would get a duration of nothing.
    TxHelper::SaveChangeGeneratorConfigForL2Learning(&port, saved, std::uint64_t{1} << 63, 4, 1000);
    // The largest 64-bit count has no exact double and rounds to 2^64; casting the expected value
    // the same way keeps the comparison exact.
    EXPECT_EQ(GeneratorConfigOf(port).GetDuration(), static_cast<double>(std::numeric_limits<std::uint64_t>::max()));
}

TEST_F(TransmitSetupTest, AMissingPortGeneratorOrConfigurationFailsWithItsText) {
    core::CPort& noConfig = MakePort("no config");
    // Only the configuration goes; the generator stays, so this port gets past the generator check
    // and fails at the next one.
    l2l3::CGenerator::OfPort(noConfig)->GetGeneratorConfig()->MarkDelete(true, true);
    // Created directly instead of through MakePort, this port has no generator, as its case below
    // expects.
    auto* noGenerator = dynamic_cast<core::CPort*>(
        framework::CScriptableCreator::Create(core::CPort::CLASS_ID, &Project(), false, true, 0));
    ASSERT_NE(noGenerator, nullptr);
    const struct {
        const char* name;
        core::CPort* port;
        std::string error;
    } cases[] = {
        {"no port", nullptr, "L2 learning: port object is NULL\n"},
        {"no generator", noGenerator, "L2 learning: generator object is NULL\n"},
        {"no configuration", &noConfig, "L2 learning: generator configuration object is NULL\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one warning, so the lines of the case before must go.
        ClearLog();
        Settings saved;
        try {
            TxHelper::SaveChangeGeneratorConfigForL2Learning(c.port, saved, 1, 1, 1);
            // Unlike FAIL this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error raised";
        } catch (const framework::CZelRunTimeError& error) {
            EXPECT_EQ(error.what(), c.error);
        }
        // These failures are logged as warnings, whereas a running generator is logged as an
        // error.
        EXPECT_EQ(Lines(kHelperLog, LOG_WARN), std::vector<std::string>{c.error});
    }
}

TEST_F(TransmitSetupTest, ThePortsFlowsAreThoseOfItsActiveStreamBlocksCountedWithoutWrapping) {
    core::CPort& port = MakeUserPort("port");
    // 10 + 5, without the 7 flows of the inactive block.
    EXPECT_EQ(TxHelper::GetTotalNumberOfFlowsOnPort(&port), 15u);
    core::CPort& large = MakePort("large");
    MakeBlockWithFlows(large, "a", std::numeric_limits<std::uint32_t>::max());
    MakeBlockWithFlows(large, "b", std::numeric_limits<std::uint32_t>::max());
    // Twice 4294967295 is 8589934590, or 0x1FFFFFFFE. A 32-bit sum would drop the top bit and give
    // 0xFFFFFFFE.
    EXPECT_EQ(TxHelper::GetTotalNumberOfFlowsOnPort(&large), 0x1FFFFFFFEu);
    // A null port counts as no flows and raises nothing, unlike the settings helper above.
    EXPECT_EQ(TxHelper::GetTotalNumberOfFlowsOnPort(nullptr), 0u);
}

TEST_F(TransmitSetupTest, TheFirstSettingsSavedForAPortStay) {
    core::CPort& port = MakePort("port");
    const auto entry = TxHelper::InsertPortGeneratorConfigMap(savedGenerators, &port, kUserSettings);
    // The second insert offers learning values and gets the existing entry back unchanged, which
    // is what protects the user's settings when learning is set up twice.
    EXPECT_EQ(TxHelper::InsertPortGeneratorConfigMap(savedGenerators, &port, {1, 6.0, 0, 1, 10.0, 1}), entry);
    ExpectSettings(entry->second, kUserSettings);
}

}  // namespace
}  // namespace zel::arp::test
