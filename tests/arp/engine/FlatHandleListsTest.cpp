#include "FlatHandleLists.h"

#include <gmock/gmock.h>

#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Pair;
using Handles = std::vector<std::uint32_t>;

std::vector<FlatHandleLists::Entry> EntriesOf(FlatHandleLists::Range range) { return {range.begin(), range.end()}; }

// Lists given in any key order are visited key after key, each in the order it was given.
TEST(FlatHandleLists, ListsAreVisitedByKeyEachInItsOwnOrder) {
    FlatHandleLists lists;
    lists.Assign(20, {7, 5});
    lists.Assign(10, {9, 3, 4});
    lists.Assign(30, {1});
    EXPECT_THAT(EntriesOf(lists.All()), ElementsAre(Pair(10u, 9u), Pair(10u, 3u), Pair(10u, 4u), Pair(20u, 7u), Pair(20u, 5u),
                                         Pair(30u, 1u)));
    EXPECT_EQ(lists.CopyOf(20), (Handles{7, 5}));
    EXPECT_THAT(EntriesOf(lists.ListOf(15)), IsEmpty());
    EXPECT_FALSE(lists.contains(15));
}

// Replacing the middle key's list, shorter, longer, as long, by itself or by its handles in another
// order, leaves its neighbours' lists as they were.
TEST(FlatHandleLists, ReplacingAListLeavesTheOthersIntact) {
    const struct {
        Handles replacement;
    } cases[] = {{{}}, {{8}}, {{8, 6}}, {{8, 6, 2, 11}}, {{200, 201}}, {{201, 200}}, {{200, 6}}};
    for (const auto& c : cases) {
        FlatHandleLists lists;
        lists.Assign(1, {100, 101});
        lists.Assign(2, {200, 201});
        lists.Assign(3, {300});
        lists.Assign(2, c.replacement);
        EXPECT_TRUE(lists.contains(2));
        EXPECT_EQ(lists.CopyOf(1), (Handles{100, 101}));
        EXPECT_EQ(lists.CopyOf(2), c.replacement);
        EXPECT_EQ(lists.CopyOf(3), (Handles{300}));
    }
}

// A key whose list was emptied stays known until it is erased; erasing forgets keys and lists in one pass.
TEST(FlatHandleLists, KeysStayKnownUntilErased) {
    FlatHandleLists lists;
    for (const std::uint32_t key : {1u, 2u, 3u, 4u}) lists.Assign(key, {key * 10, key * 10 + 1});
    lists.Assign(2, {});
    EXPECT_TRUE(lists.contains(2));
    // Unsorted, with a key that is not there and one given twice.
    lists.EraseAll({4, 9, 2, 4});
    EXPECT_FALSE(lists.contains(2));
    EXPECT_FALSE(lists.contains(4));
    EXPECT_THAT(EntriesOf(lists.All()), ElementsAreArray({Pair(1u, 10u), Pair(1u, 11u), Pair(3u, 30u), Pair(3u, 31u)}));
    lists.clear();
    EXPECT_FALSE(lists.contains(1));
    EXPECT_THAT(EntriesOf(lists.All()), IsEmpty());
}

}  // namespace
}  // namespace zel::arp::test
