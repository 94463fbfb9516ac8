#include "FlatHandleMap.h"

#include <gmock/gmock.h>

#include <string>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using Map = FlatHandleMap<std::string>;

// Entries made in any order are found and visited by handle; one made again keeps the first value.
TEST(FlatHandleMap, EntriesAreKeptByHandleWhateverTheOrderTheyCameIn) {
    Map map;
    for (const std::uint32_t handle : {30u, 10u, 20u, 40u}) EXPECT_TRUE(map.emplace(handle, std::to_string(handle)).second);
    const auto again = map.emplace(20, "again");
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, "20");
    EXPECT_THAT(map, ElementsAre(Pair(10u, "10"), Pair(20u, "20"), Pair(30u, "30"), Pair(40u, "40")));
    EXPECT_EQ(map.find(25), map.end());
    EXPECT_EQ(map.count(5), 0u);
    EXPECT_EQ(map.count(40), 1u);
}

TEST(FlatHandleMap, ErasingOneOrManyLeavesTheRestInOrder) {
    Map map;
    for (const std::uint32_t handle : {1u, 2u, 3u, 4u, 5u, 6u}) map.emplace(handle, std::to_string(handle));
    map.erase(map.find(2));
    // Unsorted, with a handle that is not there and one given twice.
    map.EraseAll({6, 9, 3, 6});
    EXPECT_THAT(map, ElementsAre(Pair(1u, "1"), Pair(4u, "4"), Pair(5u, "5")));
    map.EraseAll({});
    EXPECT_EQ(map.size(), 3u);
}

// Look-ups in order, repeated, backwards and after the entries moved under the last one found: each
// finds its own entry or none, never a neighbour's.
TEST(FlatHandleMap, LookUpsFindTheirOwnEntryWhateverCameBefore) {
    Map map;
    for (const std::uint32_t handle : {10u, 20u, 30u, 40u}) map.emplace(handle, std::to_string(handle));
    for (const std::uint32_t handle : {10u, 20u, 20u, 30u, 40u, 10u, 40u, 30u})
        EXPECT_EQ(map.find(handle)->second, std::to_string(handle)) << handle;
    EXPECT_EQ(map.find(30)->second, "30");
    map.erase(map.find(20));
    EXPECT_EQ(map.find(30)->second, "30");
    EXPECT_EQ(map.find(20), map.end());
    EXPECT_EQ(map.find(40)->second, "40");
    map.emplace(5, "5");
    EXPECT_EQ(map.find(40)->second, "40");
    EXPECT_EQ(map.find(10)->second, "10");
    map.EraseAll({30, 40});
    EXPECT_EQ(map.find(40), map.end());
    EXPECT_EQ(map.find(50), map.end());
    map.clear();
    EXPECT_EQ(map.find(10), map.end());
    const Map& constMap = map;
    EXPECT_EQ(constMap.find(10), constMap.end());
}

}  // namespace
}  // namespace zel::arp::test
