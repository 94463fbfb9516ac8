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

}  // namespace
}  // namespace zel::arp::test
