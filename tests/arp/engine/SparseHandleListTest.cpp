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

}  // namespace
}  // namespace zel::arp::test
