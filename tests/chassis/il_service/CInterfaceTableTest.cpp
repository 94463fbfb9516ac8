#include "chassis/il/CInterfaceTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "chassis/il/CIlRequestError.h"

namespace zel::chassis {
namespace {

InterfaceStack StackWithCount(std::uint32_t count) {
    InterfaceStack stack;
    stack.count = count;
    return stack;
}

// The handles left, in the table's order, and each one's stack count.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Left(const CInterfaceTable& table) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> left;
    for (const auto& [handle, stack] : table.All()) left.emplace_back(handle, stack.count);
    return left;
}

// Batches of every size, removals anywhere: the others keep their handles and stacks, and handles are
// never given again.
TEST(InterfaceTableTest, RemovalsAndUpdatesLeaveTheOtherInterfacesAsTheyWere) {
    CInterfaceTable table;
    EXPECT_EQ(table.Add({StackWithCount(1)}), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(table.Add({StackWithCount(2), StackWithCount(3), StackWithCount(4)}),
              (std::vector<std::uint32_t>{2, 3, 4}));
    EXPECT_EQ(table.Add({StackWithCount(5)}), (std::vector<std::uint32_t>{5}));
    table.Remove({4, 1});
    table.Update({3, 5}, {StackWithCount(30), StackWithCount(50)});
    EXPECT_EQ(Left(table), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 2}, {3, 30}, {5, 50}}));
    EXPECT_EQ(table.Add({StackWithCount(6)}), (std::vector<std::uint32_t>{6}));
    EXPECT_EQ(table.Get(6).count, 6u);
    EXPECT_EQ(table.Find(4), nullptr);
    EXPECT_THROW(table.Get(1), CIlRequestError);
    EXPECT_THROW(table.Remove({2, 4}), CIlRequestError);
    EXPECT_THROW(table.Update({2}, {StackWithCount(7), StackWithCount(8)}), CIlRequestError);
    EXPECT_EQ(Left(table), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 2}, {3, 30}, {5, 50}, {6, 6}}));
}

}  // namespace
}  // namespace zel::chassis
