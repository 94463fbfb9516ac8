#include "chassis/dut/CNodePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace zel::chassis {
namespace {

using PooledSet = std::set<std::uint64_t, std::less<>, CPooledAllocator<std::uint64_t>>;

// Elements live through the pool's chunks growing, each node apart from the others, and a node given
// back is the next one taken, by the same container or by another sharing its allocator.
TEST(NodePoolTest, KeepsElementsApartAndReusesNodesGivenBack) {
    CPooledAllocator<std::uint64_t> nodes;
    PooledSet first(nodes);
    PooledSet second(nodes);
    for (std::uint64_t i = 0; i < 10'000; ++i) first.insert(i * 7);
    std::set<const void*> addresses;
    std::uint64_t expected = 0;
    for (const std::uint64_t& value : first) {
        EXPECT_EQ(value, expected);
        expected += 7;
        addresses.insert(&value);
    }
    EXPECT_EQ(addresses.size(), first.size());

    const void* freed = &*first.find(700);
    first.erase(700);
    EXPECT_EQ(&*second.insert(1).first, freed);
    const void* freedAgain = &*second.begin();
    second.clear();
    EXPECT_EQ(&*first.insert(700).first, freedAgain);
}

// What is not one node of the pool's size comes from the heap: a hash table's buckets, and nodes of
// another container sharing the allocator; every container stays whole through its rehashes and copies.
TEST(NodePoolTest, ServesOtherSizesFromTheHeap) {
    using PooledMap = std::unordered_map<std::uint32_t, std::string, std::hash<std::uint32_t>,
                                         std::equal_to<std::uint32_t>,
                                         CPooledAllocator<std::pair<const std::uint32_t, std::string>>>;
    PooledMap map;
    std::map<std::uint32_t, std::uint8_t, std::less<>, CPooledAllocator<std::pair<const std::uint32_t, std::uint8_t>>>
        small(map.get_allocator());
    for (std::uint32_t i = 0; i < 5'000; ++i) {
        map.emplace(i, std::to_string(i));
        small.emplace(i, static_cast<std::uint8_t>(i));
    }
    const PooledMap copy = map;
    for (std::uint32_t i = 0; i < 5'000; i += 499) {
        EXPECT_EQ(copy.at(i), std::to_string(i));
        EXPECT_EQ(map.at(i), std::to_string(i));
        EXPECT_EQ(small.at(i), static_cast<std::uint8_t>(i));
    }
    std::erase_if(map, [](const auto& entry) { return entry.first % 2 == 0; });
    EXPECT_EQ(map.size(), 2'500u);
    EXPECT_EQ(copy.size(), 5'000u);
}

// A container moved from keeps an allocator that serves it, as the move leaves the pool shared.
TEST(NodePoolTest, ServesAContainerMovedFrom) {
    PooledSet from{1, 2, 3};
    const PooledSet to = std::move(from);
    from.clear();
    from.insert(4);
    EXPECT_EQ(from, PooledSet{4});
    EXPECT_EQ(to, (PooledSet{1, 2, 3}));
}

}  // namespace
}  // namespace zel::chassis
