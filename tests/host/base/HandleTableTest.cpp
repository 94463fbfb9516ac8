// The handle registry's open-addressing table: whatever the handles and the order they come and go in,
// every handle in it is found with its entry, none removed is, a handle held is not added twice, and the
// slots shrink as it empties.
#include <framework/HandleTable.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace zel::framework {
namespace {

CScriptable* FakeObject(StcHandle handle) { return reinterpret_cast<CScriptable*>(std::uintptr_t{handle} * 16); }

void ExpectSameAs(const HandleTable& table, const std::map<StcHandle, ClassId>& expected) {
    ASSERT_EQ(table.Size(), expected.size());
    std::map<StcHandle, ClassId> held;
    for (const HandleTable::Entry& entry : table.Slots())
        if (entry.handle != NULL_STCHANDLE) held[entry.handle] = entry.classId;
    EXPECT_EQ(held, expected);
    for (const auto& [handle, classId] : expected) {
        const HandleTable::Entry* entry = table.Find(handle);
        ASSERT_NE(entry, nullptr) << handle;
        EXPECT_EQ(entry->classId, classId);
        EXPECT_EQ(entry->object, FakeObject(handle));
    }
}

struct HandleShape {
    std::string name;
    // The i-th handle a run may use; a run picks among the first few thousand.
    std::function<StcHandle(std::uint32_t)> handle;
};

// Removals in the middle of runs of probed entries, across the end of the slots and through resizes.
TEST(HandleTableTest, AgreesWithAnOrderedMapThroughMixedInsertionsAndRemovals) {
    const HandleShape shapes[] = {
        {"dense", [](std::uint32_t i) { return StcHandle{i + 1}; }},
        {"strided", [](std::uint32_t i) { return StcHandle{(i + 1) * 64}; }},
        {"near the top", [](std::uint32_t i) { return StcHandle{0xFFFFFFFFu - i}; }},
        {"scattered", [](std::uint32_t i) { return StcHandle{(i + 1) * 2654435761u}; }},
    };
    for (const HandleShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::mt19937 random(7);
        std::uniform_int_distribution<std::uint32_t> pick(0, 3000);
        HandleTable table;
        std::map<StcHandle, ClassId> expected;
        for (int step = 0; step < 40000; ++step) {
            const StcHandle handle = shape.handle(pick(random));
            if (const auto held = expected.find(handle); held != expected.end()) {
                // A handle held already is refused, and its entry stays as it was.
                EXPECT_FALSE(table.Insert(HandleTable::Entry{handle, held->second + 1, FakeObject(handle + 1)}));
                const auto erased = table.Erase(handle);
                ASSERT_TRUE(erased.has_value());
                EXPECT_EQ(erased->handle, handle);
                EXPECT_EQ(erased->classId, held->second);
                EXPECT_EQ(erased->object, FakeObject(handle));
                expected.erase(held);
                EXPECT_EQ(table.Find(handle), nullptr);
            } else {
                const ClassId classId = handle % 5 + 1;
                EXPECT_TRUE(table.Insert(HandleTable::Entry{handle, classId, FakeObject(handle)}));
                expected[handle] = classId;
            }
            if (step % 4000 == 0) ExpectSameAs(table, expected);
        }
        ExpectSameAs(table, expected);
    }
}

TEST(HandleTableTest, EmptiedTableGivesItsSlotsBackAndFillsAgain) {
    HandleTable table;
    EXPECT_EQ(table.Find(1), nullptr);
    for (StcHandle handle = 1; handle <= 10000; ++handle) table.Insert(HandleTable::Entry{handle, 1, FakeObject(handle)});
    EXPECT_GE(table.Slots().size(), 10000u * 8 / 7);
    for (StcHandle handle = 1; handle <= 10000; ++handle) table.Erase(handle);
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_LE(table.Slots().size(), 16u);
    EXPECT_EQ(table.Find(5000), nullptr);
    EXPECT_FALSE(table.Erase(5000).has_value());
    EXPECT_FALSE(table.Erase(NULL_STCHANDLE).has_value());
    EXPECT_EQ(table.Find(NULL_STCHANDLE), nullptr);
    table.Insert(HandleTable::Entry{5000, 2, FakeObject(5000)});
    ExpectSameAs(table, {{5000, 2}});
}

}  // namespace
}  // namespace zel::framework
