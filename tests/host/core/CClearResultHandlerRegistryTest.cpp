/*
 * Tests a registry that passes a list of result handles to every registered clear handler.
 * Handlers arrive in sets of delegates, and the registry keeps its own set in which equal
 * delegates count once. Unregistering matches by delegate value too, so a newly built set is
 * enough to remove an earlier one, even in the middle of a clear. Clearer supplies member-function
 * delegates and records what reaches them.
 */
#include <core/CClearResultHandlerRegistry.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel::core {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using framework::StcHandle;
using Handles = std::vector<StcHandle>;
using Handler = CClearResultHandlerRegistry::Handler;
using Handlers = CClearResultHandlerRegistry::Handlers;

// Records each clear it receives; may unregister another clearer from the registry while being called.
struct Clearer {
    // One entry per call, even for an empty list, so a call without handles differs from no call
    // at all.
    std::vector<Handles> calls;
    CClearResultHandlerRegistry* registry = nullptr;
    // Null means only record. When this is set, registry must be set as well, because OnClear
    // calls through it.
    Clearer* unregisterOnCall = nullptr;

    void OnClear(const Handles& handles) {
        calls.push_back(handles);
        if (unregisterOnCall) registry->UnregisterClearResultHandler(unregisterOnCall->AsSet());
    }
    // Each call builds a new set whose delegate equals the earlier ones, being the same object and
    // method. The Clearer must not move while registered.
    Handlers AsSet() { return Handlers(fastdelegate::MakeDelegate(this, &Clearer::OnClear)); }
};

// A plain function has no object to record into, hence a global. It keeps only the last call, and
// the test empties it first.
Handles g_staticCalls;
void StaticClear(const Handles& handles) { g_staticCalls = handles; }

TEST(CClearResultHandlerRegistryTest, EveryRegisteredHandlerGetsTheHandles) {
    CClearResultHandlerRegistry registry;
    Clearer first, second;
    g_staticCalls.clear();
    registry.RegisterClearResultHandler(first.AsSet());
    registry.RegisterClearResultHandler(second.AsSet());
    registry.RegisterClearResultHandler(Handlers(fastdelegate::MakeDelegate(&StaticClear)));

    registry.ClearResults({3, 5});

    EXPECT_THAT(first.calls, ElementsAre(Handles{3, 5}));
    EXPECT_THAT(second.calls, ElementsAre(Handles{3, 5}));
    EXPECT_EQ(g_staticCalls, (Handles{3, 5}));
}

// The plug-in destroys its delegate set right after registering it.
TEST(CClearResultHandlerRegistryTest, KeepsItsOwnCopyOfTheGivenSet) {
    CClearResultHandlerRegistry registry;
    Clearer clearer;
    {
        Handlers local = clearer.AsSet();
        registry.RegisterClearResultHandler(local);
    }
    registry.ClearResults({9});
    EXPECT_THAT(clearer.calls, ElementsAre(Handles{9}));
}

TEST(CClearResultHandlerRegistryTest, EqualHandlerRegisteredTwiceIsCalledOnce) {
    CClearResultHandlerRegistry registry;
    Clearer clearer;
    registry.RegisterClearResultHandler(clearer.AsSet());
    registry.RegisterClearResultHandler(clearer.AsSet());
    registry.ClearResults({1});
    EXPECT_EQ(clearer.calls.size(), 1u);
    EXPECT_EQ(registry.GetHandlers().size(), 1u);
}

TEST(CClearResultHandlerRegistryTest, HandlerUnregisteredDuringAClearIsNotCalledAfterwards) {
    CClearResultHandlerRegistry registry;
    Clearer a, b;
    a.registry = b.registry = &registry;
    // Each removes the other, so the outcome is the same in either calling order. If a runs first,
    // a has 1 call and b has 0; the sum is 1 and one handler stays.
    a.unregisterOnCall = &b;
    b.unregisterOnCall = &a;
    registry.RegisterClearResultHandler(a.AsSet());
    registry.RegisterClearResultHandler(b.AsSet());

    registry.ClearResults({4});

    // whichever runs first removes the other before its turn
    EXPECT_EQ(a.calls.size() + b.calls.size(), 1u);
    EXPECT_EQ(registry.GetHandlers().size(), 1u);
}

TEST(CClearResultHandlerRegistryTest, UnregisteredHandlerIsNotCalled) {
    CClearResultHandlerRegistry registry;
    Clearer kept, removed;
    registry.RegisterClearResultHandler(kept.AsSet());
    registry.RegisterClearResultHandler(removed.AsSet());
    registry.UnregisterClearResultHandler(removed.AsSet());

    // An empty handle list is still delivered: kept records one call holding an empty list.
    registry.ClearResults({});

    EXPECT_THAT(kept.calls, ElementsAre(IsEmpty()));
    EXPECT_THAT(removed.calls, IsEmpty());
}

TEST(CClearResultHandlerRegistryTest, SetWithAnEmptyDelegateIsRefused) {
    CClearResultHandlerRegistry registry;
    Clearer clearer;
    Handlers withEmpty = clearer.AsSet();
    // The set now holds one usable and one empty delegate. It is refused as a whole, so the usable
    // one is not registered either.
    withEmpty += Handler();

    EXPECT_THROW(registry.RegisterClearResultHandler(withEmpty), framework::CZelRunTimeError);
    EXPECT_TRUE(registry.GetHandlers().empty());
}

TEST(CClearResultHandlerRegistryTest, InstanceIsOneObject) {
    EXPECT_EQ(&CClearResultHandlerRegistry::Instance(), &CClearResultHandlerRegistry::Instance());
}

}  // namespace
}  // namespace zel::core
