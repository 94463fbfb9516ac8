/*
 * Checks the token bucket that paces packets, on a clock passed in as plain milliseconds, so
 * nothing waits. SendTimes acts as a sender that always has a packet ready: it asks for the next
 * token's time, jumps there and takes it. The second test calls the limiter directly to see what
 * an idle time leaves in the bucket.
 */
#include "chassis/il/CRateLimiter.h"

#include <gtest/gtest.h>

namespace zel::chassis {
namespace {

// The times at which count packets go out when each is sent as soon as a token is there.
std::vector<std::uint64_t> SendTimes(std::uint32_t ratePps, std::uint32_t maxBurst, std::size_t count) {
    CRateLimiter limiter;
    // The bucket starts full at time 0, so the first maxBurst packets share that time.
    limiter.Configure(ratePps, maxBurst, 0);
    std::vector<std::uint64_t> times;
    std::uint64_t now = 0;
    while (times.size() < count) {
        now = limiter.NextTokenMs(now);
        // The time the limiter promised must really have a token, or rounding has made it too
        // early.
        EXPECT_TRUE(limiter.TryTake(now));
        times.push_back(now);
    }
    return times;
}

TEST(RateLimiterTest, RateAndBurstSetTheSendTimes) {
    // Rate 0 means no limit, and burst 0 acts like 1. At 300 per second the tokens fall due at
    // 3.33, 6.67 and 10 ms and are rounded up to 4, 7 and 10; the fraction carries over, or the
    // times would drift to 4, 8 and 12.
    const struct {
        std::uint32_t rate, burst;
        std::vector<std::uint64_t> times;
    } cases[] = {
        {100, 1, {0, 10, 20, 30}},
        {100, 3, {0, 0, 0, 10, 20}},
        {0, 1, {0, 0, 0}},
        {300, 1, {0, 4, 7, 10}},
        {1000, 0, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SendTimes(c.rate, c.burst, c.times.size()), c.times) << c.rate << " pps burst " << c.burst;
    }
}

TEST(RateLimiterTest, AnIdleBucketRefillsOnlyUpToTheBurst) {
    CRateLimiter limiter;
    limiter.Configure(10, 2, 0);
    EXPECT_TRUE(limiter.TryTake(0));
    EXPECT_TRUE(limiter.TryTake(0));
    EXPECT_FALSE(limiter.TryTake(0));
    EXPECT_EQ(limiter.NextTokenMs(0), 100u);
    // At 10 per second the idle time would yield about 100 tokens, but the bucket holds 2, so the
    // third take fails.
    EXPECT_TRUE(limiter.TryTake(10000));
    EXPECT_TRUE(limiter.TryTake(10000));
    EXPECT_FALSE(limiter.TryTake(10000));
}

}  // namespace
}  // namespace zel::chassis
