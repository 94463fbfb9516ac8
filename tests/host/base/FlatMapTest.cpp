// The host's flat map: entries stay sorted by key whatever order they come in, and one found, made or
// erased leaves the others as they were.
#include <framework/FlatMap.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zel::framework {
namespace {

using Entries = std::vector<std::pair<int, std::string>>;

Entries Of(const FlatMap<int, std::string>& map) { return {map.begin(), map.end()}; }

TEST(FlatMapTest, EntriesStaySortedAndKeepTheirValuesAsOthersComeAndGo) {
    FlatMap<int, std::string> map;
    EXPECT_TRUE(map.empty());
    for (const int key : {5, 1, 3, 9, 7}) map[key] = std::to_string(key * 10);
    map[3] += "!";
    EXPECT_EQ(Of(map), (Entries{{1, "10"}, {3, "30!"}, {5, "50"}, {7, "70"}, {9, "90"}}));
    EXPECT_EQ(map.find(4), map.end());
    map.erase(map.find(5));
    map.erase(map.find(1));
    const FlatMap<int, std::string>& seen = map;
    ASSERT_NE(seen.find(7), seen.end());
    EXPECT_EQ(seen.find(7)->second, "70");
    EXPECT_EQ(Of(map), (Entries{{3, "30!"}, {7, "70"}, {9, "90"}}));
    map.clear();
    EXPECT_TRUE(map.empty());
}

}  // namespace
}  // namespace zel::framework
