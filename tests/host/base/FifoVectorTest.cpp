// The host's vector queue: whatever the mix of values put in and taken out, and so wherever its room is
// used again, it holds what a deque would, in the same order and at the same places.
#include <framework/FifoVector.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <vector>

namespace zel::framework {
namespace {

struct Round {
    std::size_t put;
    std::size_t taken;
};

std::vector<unsigned> Of(const FifoVector<unsigned>& queue) { return {queue.begin(), queue.end()}; }

TEST(FifoVectorTest, HoldsWhatADequeHoldsThroughRoundsOfPuttingAndTaking) {
    // Drained to empty, taken down to one, filled past its room with most of it taken, and grown.
    const std::vector<Round> rounds = {{3, 3}, {5, 4}, {9, 8}, {1, 0}, {17, 2}, {4, 14}, {40, 39}, {2, 5}};
    FifoVector<unsigned> queue;
    std::deque<unsigned> expected;
    unsigned next = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (const Round& round : rounds) {
            for (std::size_t i = 0; i < round.put; ++i) {
                queue.push_back(next);
                expected.push_back(next++);
            }
            for (std::size_t i = 0; i < round.taken; ++i) {
                ASSERT_EQ(queue.front(), expected.front());
                queue.pop_front();
                expected.pop_front();
            }
            ASSERT_EQ(Of(queue), std::vector<unsigned>(expected.begin(), expected.end()));
            ASSERT_EQ(queue.size(), expected.size());
            ASSERT_EQ(queue.empty(), expected.empty());
            if (!expected.empty()) {
                queue[expected.size() - 1] += 1000;
                EXPECT_EQ(queue[expected.size() - 1], expected.back() + 1000);
                queue[expected.size() - 1] -= 1000;
            }
        }
    }
}

}  // namespace
}  // namespace zel::framework
