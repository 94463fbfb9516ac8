/*
 * Exercises the transmit phase of L3 learning, which borrows the user's own stream blocks: it
 * switches the generator to bursts, gives the blocks learning's burst size and load, applies,
 * starts the generator and then puts the user's values back. The fixture gives the port and blocks
 * settings that learning does not use, so a missed restore shows. Because the values are back on
 * return, the tests read them from a hook that fires before a command runs. The failure tests then
 * break one step at a time and check that the user's settings survive.
 */
#include "L3LearningFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;

struct FrameSettings {
    std::uint16_t burstSize;
    double load;
    std::uint8_t loadUnit;
    friend bool operator==(const FrameSettings&, const FrameSettings&) = default;
};

FrameSettings SettingsOf(const CStreamBlock& block) {
    return {block.GetBurstSize(), block.GetLoad(), block.GetLoadUnit()};
}

// A transmit port with two user blocks whose settings are none of learning's.
class TxPhase : public L3LearningFixture {
protected:
    // The values differ from those learning sets, which are bursts, a load in frames per second
    // and a burst size made from the count. The duration of 7 is there to show that only the mode
    // is touched.
    void SetUp() override {
        L3LearningFixture::SetUp();
        m_port = &MakeTrafficPort("Port A", "//1/1/1");
        ConfigOf(*m_port).SetDurationMode(CGeneratorConfig::DURATION_SECONDS);
        ConfigOf(*m_port).SetDuration(7);
        for (const char* mac : {"02:00:00:00:01:01", "02:00:00:00:01:02"}) {
            CStreamBlock& block = TxBlock(*m_port, mac, "02:00:00:00:0f:01", "10.0.0.2", "10.0.1.2", "10.0.0.1");
            block.SetBurstSize(9);
            block.SetLoad(42.5);
            block.SetLoadUnit(CStreamBlock::LOAD_PERCENT_LINE_RATE);
            m_blocks.insert(&block);
        }
    }

public:
    std::vector<FrameSettings> Settings() const {
        std::vector<FrameSettings> settings;
        for (const CStreamBlock* block : m_blocks) settings.push_back(SettingsOf(*block));
        return settings;
    }
    void ExpectUserSettings() const {
        EXPECT_EQ(ConfigOf(*m_port).GetDurationMode(), CGeneratorConfig::DURATION_SECONDS);
        EXPECT_EQ(ConfigOf(*m_port).GetDuration(), 7);
        // The 0 is LOAD_PERCENT_LINE_RATE, the unit given in SetUp.
        EXPECT_EQ(Settings(), std::vector<FrameSettings>(2, FrameSettings{9, 42.5, 0}));
    }

    core::CPort* m_port = nullptr;
    StreamBlockSet m_blocks;
};

TEST_F(TxPhase, ApplyAndGeneratorStartSeeLearningSettingsAndTheUsersAreBackOnReturn) {
    struct Case {
        unsigned int count;
        std::uint16_t burstSize;
    };
    // The burst size is the count plus one, held at the 16-bit maximum: 0 gives 1, 4 gives 5 and
    // 65534 gives 65535. 65535 would give 65536, which does not fit, so it stays at 65535. Adding
    // one to 4294967295 in 32 bits would wrap to 0, so the limit must not rely on the sum.
    for (const Case& c : {Case{0, 1}, Case{4, 5}, Case{65534, 65535}, Case{65535, 65535}, Case{4294967295u, 65535}}) {
        SCOPED_TRACE(c.count);
        CommandRuns runs;
        std::vector<std::uint8_t> modesSeen;
        std::vector<std::vector<FrameSettings>> settingsSeen;
        runs.onRun = [&](framework::CCommand& command) {
            // Other commands are left out, so the two readings expected below are one for the
            // apply and one for the generator start.
            if (!command.IsTypeOf(core::CApplyToILCommand::CLASS_ID) &&
                !command.IsTypeOf(l2l3::CGeneratorStartCommand::CLASS_ID))
                return;
            modesSeen.push_back(ConfigOf(*m_port).GetDurationMode());
            settingsSeen.push_back(Settings());
        };

        EXPECT_TRUE(L3Helper::StartL3StreamBlockLearningOnTxSide(m_port, m_blocks, 250, c.count));

        EXPECT_EQ(runs.Of(core::CApplyToILCommand::CLASS_ID), 1u);
        EXPECT_EQ(runs.Of(l2l3::CGeneratorStartCommand::CLASS_ID), 1u);
        EXPECT_EQ(modesSeen, (std::vector<std::uint8_t>(2, CGeneratorConfig::DURATION_BURSTS)));
        // The learning values have to be in place for both commands; restoring between the apply
        // and the start would make the second reading differ.
        const std::vector<FrameSettings> learning(2, FrameSettings{c.burstSize, 250, 1});
        EXPECT_EQ(settingsSeen, (std::vector<std::vector<FrameSettings>>(2, learning)));
        EXPECT_TRUE(GeneratorOf(*m_port).IsRunning());
        ExpectUserSettings();
        // Stopped for the next count, so that finding the generator running again proves a new
        // start.
        GeneratorOf(*m_port).Set(l2l3::CGenerator::PROP_STATE, l2l3::CGenerator::STATE_STOPPED);
    }
}

TEST_F(TxPhase, ItsLinesSayWhatItDoesInOrder) {
    L3Helper::StartL3StreamBlockLearningOnTxSide(m_port, m_blocks, 10, 1);

    std::vector<std::string> info = Lines(kDevLog, LOG_INFO);
    // Lines that mention the apply command itself are dropped, which leaves the routine's own
    // steps to compare.
    std::erase_if(info, [](const std::string& line) { return line.find("ApplyToIL Command") != std::string::npos; });
    EXPECT_EQ(info, (std::vector<std::string>{"Getting the GeneratorConfig from Generator",
                                              "Getting the GeneratorConfig", "Setting the GeneratorConfig",
                                              "Start l3 learning: Apply stream block to IL on Port A (//1/1/1)",
                                              "Start l3 learning: Start generator on Port A (//1/1/1)",
                                              "Setting the GeneratorConfig back to the user's orginal duration mode"}));
    EXPECT_TRUE(Logged(kDevLog, LOG_DEBUG, "StartL3StreamBlockLearningOnTxSide"));
}

// The two commands fail at different depths: by the time the start fails the apply has gone
// through, yet the same settings must come back. Only the apply's text is wrapped; the start's
// arrives as it was given.
TEST_F(TxPhase, AFailedApplyOrGeneratorStartPutsTheUsersSettingsBackAndRaises) {
    struct Case {
        framework::ClassId failing;
        const char* raised;
    };
    const Case cases[] = {
        {core::CApplyToILCommand::CLASS_ID, "ApplyToIL Command error: \nno IL\n"},
        {l2l3::CGeneratorStartCommand::CLASS_ID, "no IL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raised);
        const ScopedCommandFailure failure(c.failing, "no IL");
        try {
            L3Helper::StartL3StreamBlockLearningOnTxSide(m_port, m_blocks, 250, 3);
            ADD_FAILURE() << "nothing raised";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.raised);
        }
        ExpectUserSettings();
        EXPECT_FALSE(GeneratorOf(*m_port).IsRunning());
    }
}

TEST_F(TxPhase, ARefusedLearningSettingPutsBackWhatWasChanged) {
    // The refusal sits on the last block of the set, so the first has already been given
    // learning's values and has to be restored.
    const Refuser refuser(**m_blocks.rbegin(), CStreamBlock::PROP_LOAD_UNIT);
    EXPECT_THROW(L3Helper::StartL3StreamBlockLearningOnTxSide(m_port, m_blocks, 250, 3), std::runtime_error);
    EXPECT_EQ(ConfigOf(*m_port).GetDurationMode(), CGeneratorConfig::DURATION_SECONDS);
    EXPECT_EQ(SettingsOf(**m_blocks.begin()), (FrameSettings{9, 42.5, 0}));
}

// The checks come before the first change: no command has run and both blocks keep their values,
// even when the set holds two good blocks beside the null one.
TEST_F(TxPhase, AMissingPortGeneratorOrStreamBlockFailsClearlyAndChangesNothing) {
    core::CPort& bare = MakePort("Bare");
    StreamBlockSet withNull = m_blocks;
    withNull.insert(nullptr);
    struct Case {
        core::CPort* port;
        StreamBlockSet* blocks;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, &m_blocks, "arp:Validate on StartL3StreamBlockLearningOnTxSide: port object is NULL"},
        {&bare, &m_blocks, "arp:Validate on StartL3StreamBlockLearningOnTxSide: generator object is NULL"},
        {m_port, &withNull, "arp:Validate on StartL3StreamBlockLearningOnTxSide: streamBlock object is NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CommandRuns runs;
        ExpectRunTimeError([&] { L3Helper::StartL3StreamBlockLearningOnTxSide(c.port, *c.blocks, 250, 3); }, c.text);
        EXPECT_TRUE(runs.classes.empty());
        ExpectUserSettings();
    }
}

TEST_F(TxPhase, AGeneratorWithoutConfigurationFailsClearly) {
    GeneratorOf(*m_port).GetGeneratorConfig()->MarkDelete(true, true);
    ExpectRunTimeError([&] { L3Helper::StartL3StreamBlockLearningOnTxSide(m_port, m_blocks, 250, 3); },
                       "arp:Validate on StartL3StreamBlockLearningOnTxSide: generator config object is NULL");
    // Only the block settings are compared, because the configuration that ExpectUserSettings
    // reads has just been deleted.
    EXPECT_EQ(Settings(), std::vector<FrameSettings>(2, FrameSettings{9, 42.5, 0}));
}

TEST_F(TxPhase, AnEmptySetOnlySwitchesTheDurationModeAroundTheStart) {
    StreamBlockSet none;
    std::vector<std::uint8_t> modesSeen;
    CommandRuns runs;
    // This hook does not filter, so exactly two commands may run. Even without blocks the apply is
    // still made before the start, and both see burst mode.
    runs.onRun = [&](framework::CCommand&) { modesSeen.push_back(ConfigOf(*m_port).GetDurationMode()); };
    EXPECT_TRUE(L3Helper::StartL3StreamBlockLearningOnTxSide(m_port, none, 250, 3));
    EXPECT_EQ(modesSeen, (std::vector<std::uint8_t>(2, CGeneratorConfig::DURATION_BURSTS)));
    ExpectUserSettings();
}

}  // namespace
}  // namespace zel::arp::test
