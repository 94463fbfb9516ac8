/*
 * Checks how the builder fills a port's entry from parallel lists, where one index across the
 * lists describes one item. The tests feed calls into a fresh map and read the result back, with a
 * recorder as the predicate where its answers or its number of calls matter. What a later call
 * takes depends on what earlier calls left in the entry.
 */
#include "PredicateRecorder.h"

#include "LearningHandleMapBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t kPort = 7;

TEST(LearningHandleMapBuilder, NewEntryTakesEveryItemOfItsCallDuplicatesIncluded) {
    PortLearningHandleMap out;
    CLearningHandleMapBuilder builder(out);
    // The second 11 stays because the port had no entry when this call began. With a null
    // predicate the second list holds the handles themselves, not 101 and 102.
    builder.AddInterfaces(kPort, {11, 11, 12}, {101, 101, 102}, {0, 0, 0}, {0, 0, 0}, nullptr);
    EXPECT_THAT(out[kPort].interfaceHandles, ElementsAre(11, 11, 12));
    EXPECT_THAT(out[kPort].ilInterfaceHandles, ElementsAre(11, 11, 12)) << "without a predicate the handle is kept";
}

TEST(LearningHandleMapBuilder, LaterCallsSkipItemsAlreadyInTheEntryWithoutAskingThePredicate) {
    PredicateRecorder predicate(&PredicateRecorder::KeepIlValue);
    PortLearningHandleMap out;
    CLearningHandleMapBuilder builder(out);
    builder.AddInterfaces(kPort, {11, 12}, {101, 102}, {5, 5}, {11, 52}, predicate.Get());
    // 12 is already in the entry and the second 13 finds the first one there, so only one new
    // question is asked: two from the first call plus one makes three.
    builder.AddInterfaces(kPort, {12, 13, 13}, {102, 103, 103}, {5, 6, 6}, {52, 53, 53}, predicate.Get());
    EXPECT_THAT(out[kPort].interfaceHandles, ElementsAre(11, 12, 13));
    EXPECT_THAT(out[kPort].ilInterfaceHandles, ElementsAre(101, 102, 103));
    EXPECT_EQ(predicate.Calls().size(), 3u);
    EXPECT_EQ(predicate.Calls().back(), (PredicateRecorder::Call{kPort, 13, 103, 6, 53}));
}

TEST(LearningHandleMapBuilder, AnItemThePredicateDroppedIsAskedAgainLater) {
    bool take = false;
    // A predicate result of 0 means drop. The lambda holds take by reference, so setting it later
    // changes the answer for the same item.
    PredicateRecorder predicate([&](const PredicateRecorder::Call& call) { return take ? call[2] : 0u; });
    PortLearningHandleMap out;
    CLearningHandleMapBuilder builder(out);
    builder.AddInterfaces(kPort, {11}, {101}, {0}, {0}, nullptr);
    builder.AddInterfaces(kPort, {12}, {102}, {0}, {0}, predicate.Get());
    take = true;
    builder.AddInterfaces(kPort, {12}, {102}, {0}, {0}, predicate.Get());
    EXPECT_THAT(out[kPort].interfaceHandles, ElementsAre(11, 12));
    EXPECT_EQ(predicate.Calls().size(), 2u);
}

TEST(LearningHandleMapBuilder, EntryIsMadeOnlyWhenSomethingIsTaken) {
    PredicateRecorder dropAll([](const PredicateRecorder::Call&) { return 0u; });
    PortLearningHandleMap out;
    CLearningHandleMapBuilder builder(out);
    builder.AddInterfaces(kPort, {11, 12}, {101, 102}, {0, 0}, {0, 0}, dropAll.Get());
    EXPECT_THAT(out, IsEmpty());
}

TEST(LearningHandleMapBuilder, StreamBlocksSkipOnlyAllOnesAndShareTheEntryOfInterfaces) {
    PredicateRecorder predicate(&PredicateRecorder::KeepIlValue);
    PortLearningHandleMap out;
    CLearningHandleMapBuilder builder(out);
    builder.AddInterfaces(kPort, {11}, {101}, {0}, {0}, nullptr);
    // 22 is skipped for its all-ones index and the last 21 as a duplicate, while index 0 is an
    // ordinary value and is kept.
    builder.AddStreamBlocks(kPort, {21, 22, 23, 21}, {0, 0xFFFFFFFF, 3, 0}, {0, 0, 0, 0}, predicate.Get());
    EXPECT_THAT(out[kPort].interfaceHandles, ElementsAre(11));
    EXPECT_THAT(out[kPort].streamBlockHandles, ElementsAre(21, 23));
    EXPECT_THAT(out[kPort].ilStreamIndexes, ElementsAre(0, 3));
}

TEST(LearningHandleMapBuilder, UnequalListsAreReadOnlyAsFarAsAllReach) {
    struct Case {
        std::vector<std::uint32_t> handles, values, notifiers, ipLayers;
    };
    // A different list is short in each row, and the shortest has two items, so the third is never
    // used.
    const Case cases[] = {
        {{11, 12, 13}, {101, 102}, {0, 0, 0}, {0, 0, 0}},
        {{11, 12}, {101, 102, 103}, {0, 0, 0}, {0, 0, 0}},
        {{11, 12, 13}, {101, 102, 103}, {0, 0}, {0, 0, 0}},
        {{11, 12, 13}, {101, 102, 103}, {0, 0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        PredicateRecorder predicate(&PredicateRecorder::KeepIlValue);
        PortLearningHandleMap out;
        CLearningHandleMapBuilder builder(out);
        builder.AddInterfaces(kPort, c.handles, c.values, c.notifiers, c.ipLayers, predicate.Get());
        EXPECT_THAT(out[kPort].ilInterfaceHandles, ElementsAre(101, 102));
    }
}

}  // namespace
}  // namespace zel::arp::test
