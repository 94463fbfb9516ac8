#include "chassis/il/CInterfaceTable.h"

#include <gtest/gtest.h>

#include <utility>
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
    EXPECT_FALSE(table.Find(4));
    EXPECT_THROW(table.Get(1), CIlRequestError);
    EXPECT_THROW(table.Remove({2, 4}), CIlRequestError);
    EXPECT_THROW(table.Update({2}, {StackWithCount(7), StackWithCount(8)}), CIlRequestError);
    EXPECT_EQ(Left(table), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 2}, {3, 30}, {5, 50}, {6, 6}}));
}

InterfaceStack StackBehind(std::vector<CVlanTag> vlans) {
    InterfaceStack stack;
    stack.vlans = std::move(vlans);
    return stack;
}

// Interfaces behind one VLAN stack share its number; tags that differ only in TPID or priority are
// another stack; each interface gives back its own tags, before and after an update moves it.
TEST(InterfaceTableTest, EachInterfaceKeepsItsOwnVlanTagsWhateverStackItShares) {
    const CVlanTag outer{CVlanTag::TPID_8021AD, 0, false, 10};
    const CVlanTag inner{CVlanTag::TPID_8021Q, 0, false, 20};
    const CVlanTag innerPriority{CVlanTag::TPID_8021Q, 5, false, 20};
    CInterfaceTable table;
    table.Add({StackBehind({outer, inner}), StackBehind({}), StackBehind({outer, inner}), StackBehind({outer, innerPriority})});
    EXPECT_EQ(table.At(1).vlanStack, table.At(3).vlanStack);
    EXPECT_NE(table.At(1).vlanStack, table.At(4).vlanStack);
    table.Update({3}, {StackBehind({inner})});
    const std::vector<std::vector<CVlanTag>> expected{{outer, inner}, {}, {inner}, {outer, innerPriority}};
    for (std::uint32_t handle = 1; handle <= 4; ++handle) {
        EXPECT_EQ(table.Get(handle).vlans, expected[handle - 1]) << handle;
        EXPECT_EQ(table.Vlans(table.At(handle)), expected[handle - 1]) << handle;
    }
}

InterfaceStack BlockStepping(const char* mac, AnyIpAddress address, AnyIpAddress gateway) {
    InterfaceStack stack;
    stack.count = 4;
    stack.macStep = common::CMacAddress(mac);
    stack.addressStep = address;
    stack.gatewayStep = gateway;
    return stack;
}

// Blocks that step alike share their steps' number; steps that differ in any one of the three, or
// only in the address family of a zero step, are others; each block gives back its own steps, before
// and after an update.
TEST(InterfaceTableTest, EachBlockKeepsItsOwnStepsWhateverStepsItShares) {
    const common::CIpAddress one("0.0.0.1");
    const common::CIpAddress zero;
    const common::CIpv6Address zero6;
    const std::vector<InterfaceStack> blocks{
        BlockStepping("00:00:00:00:00:01", one, one),  BlockStepping("00:00:00:00:00:01", one, one),
        BlockStepping("00:00:00:00:00:02", one, one),  BlockStepping("00:00:00:00:00:01", zero, one),
        BlockStepping("00:00:00:00:00:01", one, zero), BlockStepping("00:00:00:00:00:01", one, zero6),
    };
    CInterfaceTable table;
    table.Add(blocks);
    EXPECT_EQ(table.At(1).steps, table.At(2).steps);
    for (std::uint32_t handle = 3; handle <= 6; ++handle)
        EXPECT_NE(table.At(handle).steps, table.At(1).steps) << handle;
    EXPECT_NE(table.At(5).steps, table.At(6).steps);
    table.Update({2}, {blocks[3]});
    const std::vector<std::size_t> expected{0, 3, 2, 3, 4, 5};
    for (std::uint32_t handle = 1; handle <= 6; ++handle) {
        const InterfaceStack stack = table.Get(handle);
        const InterfaceStack& block = blocks[expected[handle - 1]];
        EXPECT_EQ(stack.macStep, block.macStep) << handle;
        EXPECT_EQ(stack.addressStep, block.addressStep) << handle;
        EXPECT_EQ(stack.gatewayStep, block.gatewayStep) << handle;
    }
}

}  // namespace
}  // namespace zel::chassis
