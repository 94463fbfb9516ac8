/*
 * Checks how the learning command helper puts saved generator and frame settings back, and how it
 * rescales generators when a count changes. Tests build ports through the fixture, give them
 * starting values, hand the helper a map of saved values keyed by port or block, then read the
 * model objects back. The helper is expected to finish the whole map before it raises, so the
 * tests look at the healthy entries as well as at the error text and the log.
 */
#include "TrafficFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zel::arp::test {
namespace {

using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;

using GeneratorMap = CLearningCommandHelper::GeneratorConfigMap;
using FrameMap = CLearningCommandHelper::StreamBlockConfigMap;
using Settings = CLearningCommon::GeneratorConfigLearning_t;

// The largest finite double. Doubling it gives infinity, which makes it the input for the upper
// limit of a rescaled duration.
constexpr double kMostDuration = std::numeric_limits<double>::max();

// The settings learning writes: one burst of one frame per flow, rate-driven.
void WriteLearningSettings(CGeneratorConfig& config) {
    // All six values differ from those in kUserSettings, so a field that a restore skips shows up
    // as a mismatch.
    config.SetDurationMode(CGeneratorConfig::DURATION_BURSTS);
    config.SetDuration(40);
    config.SetSchedulingMode(CGeneratorConfig::SCHEDULING_PORT_BASED);
    config.SetLoadUnit(CGeneratorConfig::LOAD_FRAMES_PER_SECOND);
    config.SetFixedLoad(1000);
    config.SetBurstSize(1);
}

// The checks are non-fatal, so one wrong field does not hide the others. Doubles are compared for
// exact equality: a restore is meant to be a plain copy, and any rounding on the way counts as a
// failure.
void ExpectSettings(const CGeneratorConfig& config, const Settings& expected) {
    EXPECT_EQ(config.GetDurationMode(), expected.durationMode);
    EXPECT_EQ(config.GetDuration(), expected.duration);
    EXPECT_EQ(config.GetSchedulingMode(), expected.schedulingMode);
    EXPECT_EQ(config.GetLoadUnit(), expected.loadUnit);
    EXPECT_EQ(config.GetFixedLoad(), expected.fixedLoad);
    EXPECT_EQ(config.GetBurstSize(), expected.burstSize);
}

// 12.75 and 33.5 are exact in binary, so they can be compared with ==, and an integer step on the
// way would cut them to 12 and 33. The burst size 100000 does not fit in 16 bits.
const Settings kUserSettings{CGeneratorConfig::DURATION_SECONDS, 12.75, CGeneratorConfig::SCHEDULING_RATE_BASED,
                             CGeneratorConfig::LOAD_PERCENT_LINE_RATE, 33.5, 100000};

class GeneratorRestore : public TrafficFixture {};

TEST_F(GeneratorRestore, SavedSettingsComeBackExactlyFieldByField) {
    // The later rows probe widths and modes: the largest 32-bit burst size, a duration of 1e12
    // that no 32-bit integer holds, and modes 7 and 9 given as plain numbers, which must come back
    // as the same numbers.
    const Settings cases[] = {
        kUserSettings,
        {CGeneratorConfig::DURATION_CONTINUOUS, 0, CGeneratorConfig::SCHEDULING_PORT_BASED,
         CGeneratorConfig::LOAD_FRAMES_PER_SECOND, 0.125, std::numeric_limits<std::uint32_t>::max()},
        {CGeneratorConfig::DURATION_BURSTS, 1e12, 7, 9, 148809.5, 65536},
    };
    for (const Settings& saved : cases) {
        SCOPED_TRACE(saved.burstSize);
        core::CPort& port = MakeTrafficPort("Port A", "//1/1/1");
        WriteLearningSettings(ConfigOf(port));

        // The entry with a null port has to be passed over without an error; nothing here catches
        // an exception, so one would fail the test.
        Helper::SetGeneratorConfigToSavedConfig(GeneratorMap{{nullptr, {}}, {&port, saved}});

        ExpectSettings(ConfigOf(port), saved);
    }
}

// Port A fails on a single field, the bare port has no generator, and Port C is in order. Port A's
// message is the one raised, while the bare port's problem appears as a warning in the log.
TEST_F(GeneratorRestore, EveryPortThatCanBeRestoredIsAndTheFirstFailureIsRaisedOnce) {
    core::CPort& badDuration = MakeTrafficPort("Port A", "//1/1/1");
    core::CPort& bare = MakePort("Bare");
    core::CPort& good = MakeTrafficPort("Port C", "//1/1/3");
    for (core::CPort* port : {&badDuration, &good}) WriteLearningSettings(ConfigOf(*port));
    Settings negative = kUserSettings;
    negative.duration = -1;
    const std::string text =
        "L2 learning: could not set Duration of Port A (//1/1/1): Duration -1.000000 is not an amount\n";

    ExpectRunTimeError(
        [&] {
            Helper::SetGeneratorConfigToSavedConfig(
                GeneratorMap{{&badDuration, negative}, {&bare, kUserSettings}, {&good, kUserSettings}});
        },
        text);

    // Only the refused field keeps its earlier value, the 40 from WriteLearningSettings. The other
    // five fields of the same port are restored despite the failure.
    Settings restoredButDuration = kUserSettings;
    restoredButDuration.duration = 40;
    ExpectSettings(ConfigOf(badDuration), restoredButDuration);
    ExpectSettings(ConfigOf(good), kUserSettings);
    EXPECT_TRUE(Logged(kDevLog, LOG_ERROR, "Error: " + text));
    EXPECT_TRUE(Logged(kDevLog, LOG_WARN, "L2 learning: generator object is NULL\n"));
}

TEST_F(GeneratorRestore, AMissingGeneratorOrConfigurationIsWarnedAndRaisedWithItsText) {
    struct Case {
        const char* text;
        void (*strip)(core::CPort&);
    };
    const Case cases[] = {
        {"L2 learning: generator object is NULL\n",
         [](core::CPort& port) { GeneratorOf(port).MarkDelete(true, true); }},
        {"L2 learning: generator configuration object is NULL\n",
         [](core::CPort& port) { ConfigOf(port).MarkDelete(true, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        core::CPort& stripped = MakeTrafficPort("Port A", "//1/1/1");
        core::CPort& good = MakeTrafficPort("Port B", "//1/1/2");
        c.strip(stripped);
        const GeneratorMap saved{{&stripped, kUserSettings}, {&good, kUserSettings}};
        Logged().Clear();

        ExpectRunTimeError([&] { Helper::SetGeneratorConfigToSavedConfig(saved); }, c.text);
        ExpectSettings(ConfigOf(good), kUserSettings);
        // Moves the load away from the restored 33.5, so that the 500 read below comes from the
        // update alone.
        ConfigOf(good).SetFixedLoad(1);

        ExpectRunTimeError([&] { Helper::UpdateGeneratorConfig(saved, 1, 0, 2, 500); }, c.text);
        EXPECT_EQ(ConfigOf(good).GetFixedLoad(), 500);

        // One warning from the restore and one from the update. The log was cleared in this round,
        // so lines of the previous case are not counted.
        EXPECT_EQ(Logged().Count(kDevLog, LOG_WARN, c.text), 2u);
    }
}

TEST_F(GeneratorRestore, FrameSettingsComeBackExactlyAndARefusedOneStopsNoOther) {
    core::CPort& port = MakeTrafficPort("Port A", "//1/1/1");
    CStreamBlock& refusing = MakeBlock(port, "Refusing");
    CStreamBlock& first = MakeBlock(port, "First");
    CStreamBlock& second = MakeBlock(port, "Second");
    for (CStreamBlock* block : {&refusing, &first, &second}) {
        block->SetFrameLengthMode(CStreamBlock::FRAME_LENGTH_FIXED);
        block->SetFixedFrameLength(128);
    }
    // Installed after the starting values are set, since it would refuse the FRAME_LENGTH_FIXED
    // written above as well.
    const Refuser refuser(refusing, CStreamBlock::PROP_FRAME_LENGTH_MODE);
    const FrameMap saved{{nullptr, {}},
                         {&refusing, {CStreamBlock::FRAME_LENGTH_INCR, 1518}},
                         {&first, {CStreamBlock::FRAME_LENGTH_INCR, 65535}},
                         {&second, {0, 64}}};
    const std::string text = "L2 learning: could not set FrameLengthMode of Refusing: change refused\n";

    ExpectRunTimeError([&] { Helper::SetStreamBlockConfigToSavedConfig(saved); }, text);

    // The refused mode does not hold back the length of the same block, which goes from 128 to
    // 1518.
    EXPECT_EQ(refusing.GetFixedFrameLength(), 1518);
    EXPECT_EQ(first.GetFrameLengthMode(), CStreamBlock::FRAME_LENGTH_INCR);
    EXPECT_EQ(first.GetFixedFrameLength(), 65535);
    EXPECT_EQ(second.GetFrameLengthMode(), 0);
    EXPECT_EQ(second.GetFixedFrameLength(), 64);
}

TEST_F(GeneratorRestore, UpdateRescalesTheDurationByTheCountsAndTakesTheNewRateAsLoad) {
    struct Case {
        double duration;
        std::uint32_t currentCount;
        std::uint32_t newCount;
        double rescaled;
    };
    // The expected value is duration * newCount / currentCount: 60 * 8 / 4 = 120 and 60 * 2 / 8 =
    // 15. The third row must keep its fraction. In the fourth the equal counts cancel, though 100
    // times the count is far past 32 bits. In the last, doubling would give infinity, so the
    // duration stays at the largest double.
    const Case cases[] = {
        {60, 4, 8, 120},
        {60, 8, 2, 15},
        {10, 3, 1, 10.0 / 3},
        {100, std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(), 100},
        {kMostDuration, 1, 2, kMostDuration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        core::CPort& port = MakeTrafficPort("Port A", "//1/1/1");
        ConfigOf(port).SetDuration(c.duration);

        // The 999 between the two counts plays no part in the expected results. 4000000000 is
        // above the signed 32-bit maximum of 2147483647, so a signed step on the way would change
        // the load.
        Helper::UpdateGeneratorConfig(GeneratorMap{{nullptr, {}}, {&port, {}}}, c.currentCount, 999, c.newCount,
                                      4000000000u);

        EXPECT_DOUBLE_EQ(ConfigOf(port).GetDuration(), c.rescaled);
        EXPECT_EQ(ConfigOf(port).GetFixedLoad(), 4000000000.0);
    }
}

// Zero cannot serve as the divisor, so the durations stay at 60 and 30. Both loads still become
// 250, which shows that the error is raised after the two ports are written and not at the first
// one.
TEST_F(GeneratorRestore, UpdateFromACountOfZeroWritesTheLoadsLeavesTheDurationsAndFails) {
    core::CPort& a = MakeTrafficPort("Port A", "//1/1/1");
    core::CPort& b = MakeTrafficPort("Port B", "//1/1/2");
    ConfigOf(a).SetDuration(60);
    ConfigOf(b).SetDuration(30);
    const std::string text =
        "L2 learning: UpdateGeneratorConfig: the current count is 0, the durations are left as they were\n";

    ExpectRunTimeError([&] { Helper::UpdateGeneratorConfig(GeneratorMap{{&a, {}}, {&b, {}}}, 0, 10, 5, 250); },
                       text);

    EXPECT_EQ(ConfigOf(a).GetDuration(), 60);
    EXPECT_EQ(ConfigOf(b).GetDuration(), 30);
    EXPECT_EQ(ConfigOf(a).GetFixedLoad(), 250);
    EXPECT_EQ(ConfigOf(b).GetFixedLoad(), 250);
    EXPECT_TRUE(Logged(kDevLog, LOG_ERROR, "Error: " + text));
}

}  // namespace
}  // namespace zel::arp::test
