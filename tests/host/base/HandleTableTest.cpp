// The handle registry's table, its dense run and its hash of the rest: whatever the handles and the order
// they come and go in, every handle in it is found with its entry, none removed is, a handle held is not
// added twice, and the slots shrink as it empties.
#include <framework/HandleTable.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zel::framework {
namespace {

CScriptable* FakeObject(StcHandle handle) { return reinterpret_cast<CScriptable*>(std::uintptr_t{handle} * 16); }

void ExpectSameAs(const HandleTable& table, const std::map<StcHandle, ClassPlace>& expected) {
    ASSERT_EQ(table.Size(), expected.size());
    std::map<StcHandle, ClassPlace> held;
    table.ForEach([&](const HandleTable::Entry& entry) {
        EXPECT_EQ(entry.object, FakeObject(entry.handle));
        EXPECT_TRUE(held.emplace(entry.handle, entry.classPlace).second) << "visited twice: " << entry.handle;
    });
    EXPECT_EQ(held, expected);
    for (const auto& [handle, classPlace] : expected) {
        EXPECT_EQ(table.Find(handle), FakeObject(handle)) << handle;
        EXPECT_EQ(table.Find(handle, classPlace), FakeObject(handle)) << handle;
        const auto otherPlace = static_cast<ClassPlace>(classPlace + 1);
        EXPECT_EQ(table.Find(handle, otherPlace), nullptr) << "of another class: " << handle;
    }
}

// Takes handle out of both, checking the entry the table gives back.
void ExpectErased(HandleTable& table, std::map<StcHandle, ClassPlace>& expected, StcHandle handle) {
    const auto held = expected.find(handle);
    const auto erased = table.Erase(handle);
    ASSERT_TRUE(erased.has_value()) << handle;
    EXPECT_EQ(erased->handle, handle);
    EXPECT_EQ(erased->classPlace, held->second);
    EXPECT_EQ(erased->object, FakeObject(handle));
    expected.erase(held);
    EXPECT_EQ(table.Find(handle), nullptr);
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
        std::map<StcHandle, ClassPlace> expected;
        for (int step = 0; step < 40000; ++step) {
            const StcHandle handle = shape.handle(pick(random));
            if (const auto held = expected.find(handle); held != expected.end()) {
                // A handle held already is refused, and its entry stays as it was.
                const auto otherPlace = static_cast<ClassPlace>(held->second + 1);
                EXPECT_FALSE(table.Insert(HandleTable::Entry{handle, otherPlace, FakeObject(handle + 1)}));
                ExpectErased(table, expected, handle);
            } else {
                const auto classPlace = static_cast<ClassPlace>(handle % 5 + 1);
                EXPECT_TRUE(table.Insert(HandleTable::Entry{handle, classPlace, FakeObject(handle)}));
                expected[handle] = classPlace;
            }
            if (step % 4000 == 0) ExpectSameAs(table, expected);
        }
        ExpectSameAs(table, expected);
    }
}

// Handles handed out rising as the registry does, freed at random behind and some made again, through
// phases that grow the table, empty most of it and grow it again: the dense run starts, grows over
// handles held apart, is dissolved and starts anew higher up.
TEST(HandleTableTest, AgreesWithAnOrderedMapWhileHandlesRiseAndAreFreedBehind) {
    struct Phase {
        int steps;
        // Out of 100 steps, how many add the next handle and how many make a freed one again; the rest free one.
        int rising;
        int again;
    };
    const std::pair<std::string, std::vector<Phase>> cases[] = {
        {"growing, then emptied", {{6000, 90, 0}, {8000, 10, 0}, {6000, 90, 0}}},
        {"freed handles made again", {{6000, 70, 20}, {8000, 10, 30}, {6000, 70, 20}}},
        {"held at a steady size", {{3000, 100, 0}, {20000, 50, 0}}},
    };
    for (const auto& [name, phases] : cases) {
        SCOPED_TRACE(name);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> percent(0, 99);
        HandleTable table;
        std::map<StcHandle, ClassPlace> expected;
        StcHandle next = 1;
        for (const Phase& phase : phases) {
            for (int step = 0; step < phase.steps; ++step) {
                const int roll = percent(random);
                StcHandle handle = NULL_STCHANDLE;
                if (roll < phase.rising) {
                    handle = next++;
                } else if (roll < phase.rising + phase.again) {
                    // Only handles handed out already, as a requested one would be.
                    handle = std::uniform_int_distribution<StcHandle>(1, next)(random);
                    if (handle == next || expected.count(handle)) continue;
                } else if (!expected.empty()) {
                    auto held = expected.lower_bound(std::uniform_int_distribution<StcHandle>(1, next)(random));
                    ExpectErased(table, expected, held == expected.end() ? expected.begin()->first : held->first);
                    continue;
                } else {
                    continue;
                }
                const auto classPlace = static_cast<ClassPlace>(handle % 7);
                EXPECT_TRUE(table.Insert(HandleTable::Entry{handle, classPlace, FakeObject(handle)}));
                expected[handle] = classPlace;
            }
            ExpectSameAs(table, expected);
            // The run a quarter held at least, the hash a sixty-fourth.
            EXPECT_LE(table.Capacity(), 32 + 64 * table.Size());
        }
    }
}

TEST(HandleTableTest, EmptiedTableGivesItsSlotsBackAndFillsAgain) {
    HandleTable table;
    EXPECT_EQ(table.Find(1), nullptr);
    for (StcHandle handle = 1; handle <= 10000; ++handle) table.Insert(HandleTable::Entry{handle, 1, FakeObject(handle)});
    EXPECT_GE(table.Capacity(), 10000u);
    // The oldest nine in ten freed: what is left no longer keeps room for them all.
    for (StcHandle handle = 1; handle <= 9000; ++handle) table.Erase(handle);
    EXPECT_LE(table.Capacity(), 8192u);
    std::map<StcHandle, ClassPlace> left;
    for (StcHandle handle = 9001; handle <= 10000; ++handle) left[handle] = 1;
    ExpectSameAs(table, left);
    for (StcHandle handle = 9001; handle <= 10000; ++handle) table.Erase(handle);
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_LE(table.Capacity(), 16u);
    EXPECT_EQ(table.Find(5000), nullptr);
    EXPECT_FALSE(table.Erase(5000).has_value());
    EXPECT_FALSE(table.Erase(NULL_STCHANDLE).has_value());
    EXPECT_EQ(table.Find(NULL_STCHANDLE), nullptr);
    table.Insert(HandleTable::Entry{5000, 2, FakeObject(5000)});
    ExpectSameAs(table, {{5000, 2}});
}

}  // namespace
}  // namespace zel::framework
