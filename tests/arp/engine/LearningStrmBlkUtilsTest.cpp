/*
 * Checks the stream block helpers of ARP/ND learning: whether a block still needs resolving, how a
 * result changes its state, and how its ARP cache line is written. The fixture supplies ports and
 * stream blocks, which the helpers take by handle or by pointer.
 */
#include "EngineFixture.h"

#include "LearningNiUtils.h"
#include "LearningStrmBlkUtils.h"

#include <gtest/gtest.h>

namespace zel::arp::test {
namespace {

using StrmBlkUtils = EngineFixture;

TEST_F(StrmBlkUtils, ArpNdIsRequiredUntilTheBlockIsResolved) {
    core::CPort& port = MakePort("P1");
    auto& streamBlock = MakeStreamBlock(port, "S1");
    std::ostringstream reasons;
    EXPECT_TRUE(CLearningStrmBlkUtils::IsArpNdRequired(streamBlock.GetObjectHandle(), reasons));
    streamBlock.SetIsArpResolved(true);
    EXPECT_FALSE(CLearningStrmBlkUtils::IsArpNdRequired(&streamBlock, reasons));
    // A port's handle names an object that is no stream block; like null, it needs no ARP/ND and
    // adds no reason.
    EXPECT_FALSE(CLearningStrmBlkUtils::IsArpNdRequired(port.GetObjectHandle(), reasons));
    EXPECT_FALSE(CLearningStrmBlkUtils::IsArpNdRequired(nullptr, reasons));
    EXPECT_EQ(reasons.str(), "");
}

TEST_F(StrmBlkUtils, AResultSetsTheFlagAndTheAlarmTogether) {
    core::CPort& port = MakePort("P1");
    auto& streamBlock = MakeStreamBlock(port, "S1");
    struct Case {
        bool resolved;
        bool alarm;
    };
    // The flag and the alarm are always opposites here. Going false, true, false covers both
    // changes, so an alarm that was raised but not lowered would show.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, true}}) {
        CLearningStrmBlkUtils::UpdateSBState(streamBlock.GetObjectHandle(), c.resolved);
        EXPECT_EQ(streamBlock.GetIsArpResolved(), c.resolved);
        EXPECT_EQ(streamBlock.GetArpAlarm(), c.alarm);
    }
    // No block of this test is meant by this handle; the call just has to return.
    CLearningStrmBlkUtils::UpdateSBState(0xDEAD0u, true);
}

TEST_F(StrmBlkUtils, ArpCacheLinesOfAStreamBlock) {
    core::CPort& port = MakePort("P1");
    auto& streamBlock = MakeStreamBlock(port, "Video");
    streamBlock.SetStreamBlockIndex(12);
    // Old text in the line shows that the result replaces it instead of being appended, and that a
    // failure clears it.
    std::string line = "stale";
    // This overload labels the line with the block's index, 12; the one taking a fourth text uses
    // its name, Video.
    EXPECT_TRUE(CLearningNiUtils::GenerateArpCacheString(&streamBlock, 3, "a", "b", "c", line));
    EXPECT_EQ(line, "Stream Block12:3\ta\tb\tc");
    EXPECT_TRUE(CLearningNiUtils::GenerateArpCacheString(&streamBlock, 4, "a", "b", "c", "d", line));
    EXPECT_EQ(line, "Video :4\ta\tb\tc");
    EXPECT_FALSE(CLearningNiUtils::GenerateArpCacheString(nullptr, 4, "a", "b", "c", line));
    EXPECT_EQ(line, "");
    line = "stale";
    EXPECT_FALSE(CLearningNiUtils::GenerateArpCacheString(nullptr, 4, "a", "b", "c", "d", line));
    EXPECT_EQ(line, "");
}

}  // namespace
}  // namespace zel::arp::test
