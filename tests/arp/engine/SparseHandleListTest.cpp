#include "SparseHandleList.h"

#include <gmock/gmock.h>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;

// A handle is held once; removing takes one out, and a handle not held leaves the list as it is.
TEST(SparseHandleList, HoldsEachHandleOnceAndEmptiesAgain) {
    SparseHandleList list;
    EXPECT_THAT(list, ElementsAre());
    list.RemoveFirst(5);
    for (const std::uint32_t handle : {5u, 3u, 5u, 8u}) list.AddOnce(handle);
    EXPECT_THAT(list, ElementsAre(5u, 3u, 8u));
    list.RemoveFirst(3);
    list.RemoveFirst(9);
    EXPECT_THAT(list, ElementsAre(5u, 8u));
    list.RemoveFirst(5);
    list.RemoveFirst(8);
    EXPECT_THAT(list, ElementsAre());
    list.AddOnce(4);
    EXPECT_THAT(list, ElementsAre(4u));
}

// One handle alone, and the list going back to one after holding two, keep the same rules.
TEST(SparseHandleList, OneHandleAloneAndAfterTwo) {
    SparseHandleList list;
    list.AddOnce(7);
    list.AddOnce(7);
    list.RemoveFirst(2);
    EXPECT_THAT(list, ElementsAre(7u));
    list.RemoveFirst(7);
    list.RemoveFirst(7);
    EXPECT_THAT(list, ElementsAre());
    list.AddOnce(1);
    list.AddOnce(6);
    list.RemoveFirst(1);
    list.AddOnce(6);
    EXPECT_THAT(list, ElementsAre(6u));
    list.AddOnce(1);
    EXPECT_THAT(list, ElementsAre(6u, 1u));
}

}  // namespace
}  // namespace zel::arp::test
