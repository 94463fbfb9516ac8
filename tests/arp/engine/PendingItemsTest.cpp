#include "PendingItems.h"

#include <gmock/gmock.h>

#include <utility>
#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::pair<std::uint32_t, std::uint32_t>> Pending(const PendingItems& items) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pending;
    items.ForEach([&](std::uint32_t key, std::uint32_t handle) { pending.emplace_back(key, handle); });
    return pending;
}

// Keys come in any order and are kept sorted; of a key given twice the first stays, and the lists are
// read only as far as both reach.
TEST(PendingItems, AssignSortsByKeyAndKeepsTheFirstOfAKey) {
    PendingItems items;
    items.Assign({30, 10, 20, 10, 40}, {3, 1, 2, 9});
    EXPECT_THAT(Pending(items), ElementsAre(std::pair{10u, 1u}, std::pair{20u, 2u}, std::pair{30u, 3u}));
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(items.find(40), items.end());
    ASSERT_NE(items.find(20), items.end());
    EXPECT_EQ(items.find(20)->handle, 2u);
}

// An item that left is found no more; one found before another left is still the same item; when the
// last leaves, the items are empty and a new Assign starts afresh.
TEST(PendingItems, ItemsLeaveOneByOne) {
    PendingItems items;
    items.Assign({5, 6, 7}, {50, 60, 70});
    const auto seven = items.find(7);
    items.erase(items.find(6));
    EXPECT_EQ(items.find(6), items.end());
    EXPECT_EQ(seven->handle, 70u);
    EXPECT_THAT(items.Keys(), ElementsAre(5u, 7u));
    items.erase(seven);
    items.erase(items.find(5));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(items.find(5), items.end());
    EXPECT_THAT(items.Keys(), ElementsAre());
    items.Assign({6}, {61});
    EXPECT_THAT(Pending(items), ElementsAre(std::pair{6u, 61u}));
}

// Look-ups in key order, out of it, of a key between two and of one that left find their own item or
// none, whatever was found before; a new Assign is looked up afresh.
TEST(PendingItems, LookUpsFindTheirOwnItemWhateverCameBefore) {
    PendingItems items;
    items.Assign({10, 20, 30}, {1, 2, 3});
    for (const std::uint32_t key : {10u, 20u, 30u, 20u, 10u, 30u}) {
        ASSERT_NE(items.find(key), items.end()) << key;
        EXPECT_EQ(items.find(key)->handle, key / 10) << key;
    }
    EXPECT_EQ(items.find(15), items.end());
    items.erase(items.find(10));
    EXPECT_EQ(items.find(10), items.end());
    EXPECT_EQ(items.find(20)->handle, 2u);
    EXPECT_EQ(items.find(35), items.end());
    items.Assign({30, 40}, {7, 8});
    EXPECT_EQ(items.find(40)->handle, 8u);
    EXPECT_EQ(items.find(20), items.end());
}

}  // namespace
}  // namespace zel::arp::test
