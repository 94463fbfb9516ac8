/*
 * Exercises CounterChecks::GetResults against counters the test has written itself. A test makes
 * one sending port and its receivers, puts a measured value into their analyzer results with
 * Measure, and calls Check, which hands over the expected value as a rate or as a count depending
 * on the duration mode. It then compares the boolean verdict, and the developer log's lines, with
 * what that case calls for. The log is shared by the rounds of a loop, so the looping tests clear
 * it after the setup and before the call.
 */
#include "VerifyFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using l2l3::CGeneratorConfig;
using PortSet = HandleOrderedSet<core::CPort>;

// The mode decides which quantity is compared: the continuous mode uses frame rates, while bursts
// and seconds both use frame counts.
constexpr std::uint8_t kContinuous = CGeneratorConfig::DURATION_CONTINUOUS;
constexpr std::uint8_t kBursts = CGeneratorConfig::DURATION_BURSTS;
constexpr std::uint8_t kSeconds = CGeneratorConfig::DURATION_SECONDS;

// The texts are compared whole, so the trailing newline and the double space after GetResults: in
// this first one are part of the expectation.
const std::string kRxRateBeyond = "Error: arp:GetResults:  drLostPercent is greater 0.5 on CONTINUOUS mode\n";
const std::string kRxRateZero = "Error: arp:GetResults: frameRate/rxFrameRate is zero on CONTINUOUS mode\n";
const std::string kTxRateBeyond = "Error: arp:GetResults: txFrameRate deviates 0.5 or more on CONTINUOUS mode\n";
const std::string kRxCountBeyond =
    "Error: arp:GetResults: rxFrameCount deviates more than 0.5 on FRAMES/SECONDS mode\n";
const std::string kRxCountZero = "Error: arp:GetResults: frameCount/rxFrameCount is zero on FRAMES/SECONDS mode\n";
const std::string kTxCountBeyond =
    "Error: arp:GetResults: txFrameCount deviates 0.5 or more on FRAMES/SECONDS mode\n";

// Keeps both sides of a comparison in the same quantity: Measure and Check branch on the same
// mode, so a test passes one mode and plain numbers.
class ResultCheck : public VerifyFixture {
protected:
    // The transmit port, its generator in the duration mode.
    static core::CPort& MakeSender(std::uint8_t durationMode) {
        core::CPort& port = MakeTrafficPort("Port A", "//1/1/1");
        ConfigOf(port).SetDurationMode(durationMode);
        return port;
    }
    // Receivers share one location and differ by name, so a test can make several of them.
    static core::CPort& MakeReceiver(const std::string& name) { return MakeTrafficPort(name, "//1/1/9"); }
    // Writes the quantity that the mode compares; the other one stays zero, so reading it fails the check.
    static void Measure(const core::CPort& port, std::uint8_t durationMode, std::uint64_t value) {
        l2l3::CAnalyzerPortResults& results = AnalyzerResultsOf(port);
        // Whatever is not continuous goes to the frame count, which covers both bursts and
        // seconds.
        if (durationMode == kContinuous)
            results.SetTotalFrameRate(value);
        else
            results.SetTotalFrameCount(value);
    }
    // Only the expected value of the mode is given; the other is zero, which would fail the check.
    static bool Check(core::CPort* sender, PortSet rxPorts, bool checkRx, bool checkTx, std::uint8_t durationMode,
                      unsigned int expected) {
        // Exactly one of the last two arguments carries the expected value: 600 in the bursts mode
        // is passed as a rate of 0 and a count of 600.
        const bool continuous = durationMode == kContinuous;
        return CounterChecks::GetResults(sender, rxPorts, checkRx, checkTx, continuous ? expected : 0,
                                         continuous ? 0 : expected);
    }
};

// The limits fit a difference divided by the mean of both values. For 600 expected and 360
// measured that is 240 / 480 = 0.5, and for 1000 measured it is 400 / 800 = 0.5. The receive side
// still passes at exactly 0.5, the transmit side already fails there.
TEST_F(ResultCheck, EachSideIsJudgedByTheRelativeDifferenceOfItsModesQuantity) {
    enum Side { Rx, Tx };
    struct Case {
        std::uint8_t mode;
        Side side;
        unsigned int expected;
        std::uint64_t measured;
        bool verdict;
        std::string warning;  // none when empty
    };
    // The rows sit on both edges of the limit. Dividing by the mean makes it lopsided around 600:
    // 360 to 1000 pass on the receive side, 361 to 999 on the transmit side. With 1000 expected,
    // 500 gives 500 / 750, about 0.67, and fails, while 1500 gives 500 / 1250 = 0.4 and passes. A
    // zero on either side of the comparison has a warning of its own.
    const Case cases[] = {
        {kContinuous, Rx, 600, 359, false, kRxRateBeyond},
        {kContinuous, Rx, 600, 360, true, ""},
        {kContinuous, Rx, 600, 600, true, ""},
        {kContinuous, Rx, 600, 1000, true, ""},
        {kContinuous, Rx, 600, 1001, false, kRxRateBeyond},
        {kContinuous, Rx, 1000, 500, false, kRxRateBeyond},
        {kContinuous, Rx, 1000, 1500, true, ""},
        {kContinuous, Tx, 600, 360, false, kTxRateBeyond},
        {kContinuous, Tx, 600, 361, true, ""},
        {kContinuous, Tx, 600, 999, true, ""},
        {kContinuous, Tx, 600, 1000, false, kTxRateBeyond},
        {kBursts, Rx, 600, 359, false, kRxCountBeyond},
        {kBursts, Rx, 600, 360, true, ""},
        {kSeconds, Rx, 600, 1000, true, ""},
        {kSeconds, Rx, 600, 1001, false, kRxCountBeyond},
        {kBursts, Tx, 600, 999, true, ""},
        {kBursts, Tx, 600, 1000, false, kTxCountBeyond},
        {kSeconds, Tx, 600, 360, false, kTxCountBeyond},
        {kContinuous, Rx, 600, 0, false, kRxRateZero},
        {kContinuous, Rx, 0, 600, false, kRxRateZero},
        {kContinuous, Tx, 0, 600, false, "Error: arp:GetResults: frameRate/txFrameRate is zero on CONTINUOUS mode\n"},
        {kBursts, Rx, 0, 600, false, kRxCountZero},
        {kSeconds, Tx, 600, 0, false,
         "Error: arp:GetResults: frameCount/txFrameCount is zero on FRAMES/SECONDS mode\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << (c.side == Rx ? " rx " : " tx ") << c.expected
                                        << " expected, " << c.measured << " measured");
        core::CPort& sender = MakeSender(c.mode);
        core::CPort& receiver = MakeReceiver("Port B");
        // The side not under test keeps its zero, so a check that ran although its switch is off
        // would add a warning and fail the row.
        Measure(c.side == Rx ? receiver : sender, c.mode, c.measured);
        Logged().Clear();

        EXPECT_EQ(Check(&sender, {&receiver}, c.side == Rx, c.side == Tx, c.mode, c.expected), c.verdict);

        // The whole list is compared, so a passing row also proves that no warning was written.
        EXPECT_EQ(DevLines(LOG_WARN), c.warning.empty() ? std::vector<std::string>{} : std::vector{c.warning});
    }
}

// In the continuous mode a zero does not stop the loop over the receivers, nor the transmit check
// after it. The sender is tried with the exact rate of 600 and with 2000, where 1400 / 1300 is far
// above 0.5.
TEST_F(ResultCheck, ARateOfZeroFailsTheVerdictButEveryOtherPortIsStillJudged) {
    for (const std::uint64_t sent : {600u, 2000u}) {
        SCOPED_TRACE(sent);
        core::CPort& sender = MakeSender(kContinuous);
        core::CPort& silent = MakeReceiver("Port B");
        core::CPort& flooded = MakeReceiver("Port C");
        Measure(flooded, kContinuous, 2000);
        Measure(sender, kContinuous, sent);
        Logged().Clear();

        EXPECT_FALSE(Check(&sender, {&silent, &flooded}, true, true, kContinuous, 600));

        // The order matters: the silent receiver comes before the flooded one, and the receivers
        // before the sender.
        std::vector<std::string> warnings{kRxRateZero, kRxRateBeyond};
        if (sent != 600) warnings.push_back(kTxRateBeyond);
        EXPECT_EQ(DevLines(LOG_WARN), warnings);
    }
}

// Counts behave differently from rates: the flooded receiver and the sender are both far off at
// 2000, yet the silent receiver's zero is the one warning, so nothing after it was judged.
TEST_F(ResultCheck, ACountOfZeroEndsTheCheckAtOnce) {
    core::CPort& sender = MakeSender(kBursts);
    core::CPort& silent = MakeReceiver("Port B");
    core::CPort& flooded = MakeReceiver("Port C");
    Measure(flooded, kBursts, 2000);
    Measure(sender, kBursts, 2000);

    EXPECT_FALSE(Check(&sender, {&silent, &flooded}, true, true, kBursts, 600));

    EXPECT_EQ(DevLines(LOG_WARN), std::vector<std::string>{kRxCountZero});
}

// Both ports keep zero counters, so either check would have failed had it run.
TEST_F(ResultCheck, WithNoCheckAskedTheVerdictPassesOnceTheGeneratorIsFound) {
    core::CPort& sender = MakeSender(kBursts);
    core::CPort& silent = MakeReceiver("Port B");

    EXPECT_TRUE(Check(&sender, {&silent}, false, false, kBursts, 600));

    // The log is not cleared after the setup here, so making the ports must not write a debug line
    // either.
    EXPECT_EQ(DevLines(LOG_DEBUG), std::vector<std::string>{"GetResults from txPort and rxPort"});
    EXPECT_TRUE(DevLines(LOG_WARN).empty());
}

// Takes away one object per row and expects its text both in the raised error and as the single
// error line in the log. The generator and its configuration are required even with both checks
// off; analyzer results are required on the side being checked.
TEST_F(ResultCheck, AMissingObjectRaisesItsText) {
    struct Case {
        const char* name;
        // The ports are built inside the call, so they exist just for their own row and after the
        // log has been cleared.
        std::function<void()> call;
        std::string text;
    };
    const std::string generator = "arp:Validate on GetResults: generator object is NULL";
    const std::string rxResults = "arp:Validate on GetResults: rxAnalyzerPortResults object is NULL";
    const Case cases[] = {
        {"no transmit port", [] { Check(nullptr, {}, true, true, kBursts, 600); }, generator},
        {"a transmit port without a generator",
         [] { Check(&MakePort("Bare"), {}, false, false, kBursts, 600); }, generator},
        {"a generator without its configuration",
         [] {
             core::CPort& sender = MakeSender(kBursts);
             // Deleting the configuration leaves the generator in place, which separates this row
             // from the port that has no generator at all.
             ConfigOf(sender).MarkDelete(true, false);
             Check(&sender, {}, false, false, kBursts, 600);
         },
         "arp:Validate on GetResults: generator config object is NULL"},
        {"a receive port without analyzer results",
         [] { Check(&MakeSender(kBursts), {&MakePort("Bare")}, true, false, kBursts, 600); },
         rxResults},
        {"a null receive port", [] { Check(&MakeSender(kBursts), {nullptr}, true, false, kBursts, 600); },
         rxResults},
        {"a transmit port without analyzer results",
         [] {
             core::CPort& sender = MakeSender(kBursts);
             // The sender is complete except for its analyzer results, so the lookup gets past the
             // generator and fails at the transmit check.
             AnalyzerResultsOf(sender).MarkDelete(true, false);
             Check(&sender, {}, false, true, kBursts, 600);
         },
         "arp:Validate on GetResults: txAnalyzerPortResults object is NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logged().Clear();

        ExpectRunTimeError([&] { c.call(); }, c.text);

        EXPECT_EQ(DevLines(LOG_ERROR), std::vector<std::string>{c.text});
    }
}

}  // namespace
}  // namespace zel::arp::test
