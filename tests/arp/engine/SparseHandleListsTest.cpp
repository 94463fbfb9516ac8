#include "SparseHandleLists.h"

#include <gmock/gmock.h>

#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using Handles = std::vector<std::uint32_t>;

// One item's slot beside the lists it shares with the others of its kind.
struct Item {
    SparseHandleLists& lists;
    std::uint32_t key;
    std::uint32_t slot = 0;

    void Add(std::uint32_t handle) { lists.AddOnce(key, slot, handle); }
    void Remove(std::uint32_t handle) { lists.RemoveFirst(key, slot, handle); }
    void Forget() { lists.Forget(key, slot); }
    Handles Held() const {
        Handles held;
        lists.ForEach(key, slot, [&](std::uint32_t handle) { held.push_back(handle); });
        return held;
    }
};

// A handle is held once; removing takes one out, and a handle not held leaves the list as it is.
TEST(SparseHandleLists, HoldsEachHandleOnceAndEmptiesAgain) {
    SparseHandleLists lists;
    Item item{lists, 40};
    EXPECT_THAT(item.Held(), ElementsAre());
    item.Remove(5);
    for (const std::uint32_t handle : {5u, 3u, 5u, 8u}) item.Add(handle);
    EXPECT_THAT(item.Held(), ElementsAre(5u, 3u, 8u));
    item.Remove(3);
    item.Remove(9);
    EXPECT_THAT(item.Held(), ElementsAre(5u, 8u));
    item.Remove(5);
    item.Remove(8);
    EXPECT_THAT(item.Held(), ElementsAre());
    EXPECT_EQ(item.slot, 0u);
    item.Add(4);
    item.Add(0);
    EXPECT_THAT(item.Held(), ElementsAre(4u));
}

// One handle alone, and the list going back to one after holding two, keep the same rules; the next
// handle moves into the slot when the first leaves.
TEST(SparseHandleLists, OneHandleAloneAndAfterTwo) {
    SparseHandleLists lists;
    Item item{lists, 40};
    item.Add(7);
    item.Add(7);
    item.Remove(2);
    EXPECT_THAT(item.Held(), ElementsAre(7u));
    item.Remove(7);
    item.Remove(7);
    EXPECT_THAT(item.Held(), ElementsAre());
    item.Add(1);
    item.Add(6);
    item.Remove(1);
    EXPECT_EQ(item.slot, 6u);
    item.Add(6);
    EXPECT_THAT(item.Held(), ElementsAre(6u));
    item.Add(1);
    EXPECT_THAT(item.Held(), ElementsAre(6u, 1u));
}

// Items of one kind keep their own lists in the shared ones.
TEST(SparseHandleLists, ItemsKeepTheirOwnHandles) {
    SparseHandleLists lists;
    Item first{lists, 10};
    Item second{lists, 20};
    for (const std::uint32_t handle : {1u, 2u, 3u}) first.Add(handle);
    for (const std::uint32_t handle : {3u, 2u}) second.Add(handle);
    first.Remove(2);
    EXPECT_THAT(first.Held(), ElementsAre(1u, 3u));
    EXPECT_THAT(second.Held(), ElementsAre(3u, 2u));
}

// An item forgotten while it held several leaves nothing to an item made again under its key, and
// takes nothing from the others.
TEST(SparseHandleLists, AForgottenItemLeavesNothingToItsSuccessor) {
    SparseHandleLists lists;
    Item neighbour{lists, 31};
    for (const std::uint32_t handle : {2u, 4u}) neighbour.Add(handle);
    {
        Item forgotten{lists, 30};
        for (const std::uint32_t handle : {1u, 2u, 3u}) forgotten.Add(handle);
        forgotten.Forget();
    }
    EXPECT_THAT(neighbour.Held(), ElementsAre(2u, 4u));
    Item again{lists, 30};
    EXPECT_THAT(again.Held(), ElementsAre());
    again.Add(9);
    EXPECT_THAT(again.Held(), ElementsAre(9u));
    again.Add(2);
    EXPECT_THAT(again.Held(), ElementsAre(9u, 2u));
}

}  // namespace
}  // namespace zel::arp::test
