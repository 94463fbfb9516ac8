/*
 * Checks from a table that the counter issues the next free id after a given last one and goes on
 * from 0xFFFFFFFF to 1.
 */
#include "IdCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace zel::arp::test {
namespace {

TEST(IdCounter, WrapsSkipsZeroAndIdsInUse) {
    struct Case {
        std::uint32_t last;
        std::set<std::uint32_t> inUse;
        std::vector<std::uint32_t> expected;
    };
    // After 0xFFFFFFFD the ids 0xFFFFFFFF, 1 and 2 are taken, so 0xFFFFFFFE comes first and 3
    // second.
    const Case cases[] = {
        {0, {}, {1, 2, 3}},
        {1, {}, {2, 3}},
        {0xFFFFFFFE, {}, {0xFFFFFFFF, 1, 2}},
        {0xFFFFFFFF, {}, {1}},
        {0xFFFFFFFD, {0xFFFFFFFF, 1, 2}, {0xFFFFFFFE, 3}},
        {4, {5, 7}, {6, 8}},
    };
    for (const Case& c : cases) {
        CIdCounter counter(c.last);
        std::vector<std::uint32_t> issued;
        for (std::size_t i = 0; i < c.expected.size(); ++i) issued.push_back(counter.Next(c.inUse));
        EXPECT_EQ(issued, c.expected) << "after " << c.last;
    }
}

}  // namespace
}  // namespace zel::arp::test
