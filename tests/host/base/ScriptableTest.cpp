/*
 * Checks the framework's object model through small sample classes: change delegates, object
 * states, relations, default children, creation, handles, deletion and owning holders. Objects
 * come from Make or CScriptableCreator; MarkDelete hides them at once, CSafePoint::Collect frees
 * them, and MarkAllApplied ends an apply, so that later changes count towards the next one. The
 * handle registry, the pending deletions and the changes awaiting an apply are shared by all
 * objects, so tests that compare exact counts or class lists need to start without leftovers.
 */
#include "ObjectModelFixture.h"

#include <framework/CMetaClass.h>
#include <framework/CMetaClassManager.h>
#include <framework/CScriptableHolder.h>
#include <framework/CZelRunTimeError.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace zel::test {
namespace {

using namespace zel::framework;

// The first member is the direction: 0 is the link as its source sees it, and {1, same id} is that
// link as its destination sees it.
constexpr RelationType kAnyRelation{0, 0x7F0000AA};

// Asks by handle because a pointer may already dangle. An object marked deleted still counts as
// live here until it is freed.
bool IsLive(StcHandle handle) { return CHandleRegistry::Instance().Find(handle) != nullptr; }

// A registered class without a factory, as an abstract host class would be.
ClassId AbstractClassId() {
    // The lambda runs once however many tests ask, so the id is registered once. The inner
    // metaclass is static because the registration and the returned reference outlive the lambda.
    static const CMetaClass& abstract = [] () -> const CMetaClass& {
        MetaClassInfo info;
        info.id = 0x7F004000;
        info.name = "SampleAbstract";
        static CMetaClass metaClass(info, &CScriptable::GetMetaClassStatic(), nullptr, nullptr);
        CMetaClassManager::Instance().Register(metaClass);
        return metaClass;
    }();
    return abstract.GetClassId();
}

// ---- change notification

TEST_F(ObjectModelTest, EqualDelegatesAreRegisteredOnce) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    ChangeListener first;
    ChangeListener second;
    config.RegisterPropertyChangeDelegate(CSampleConfig::PROP_RETRY_COUNT, first.Delegate());
    // Repeats the registration above with a separately built but equal delegate; the change to 4
    // must still reach the listener once.
    config.RegisterPropertyChangeDelegate(CSampleConfig::PROP_RETRY_COUNT, first.Delegate());
    config.RegisterPropertyChangeDelegate(CSampleConfig::PROP_RETRY_COUNT, second.Delegate());
    // This property is not changed below, so a call arriving through it would show up as an extra
    // entry for the second listener.
    config.RegisterPropertyChangeDelegate(CSampleConfig::PROP_ENABLED, second.Delegate());

    config.SetRetryCount(4);
    // Setting the value already held is no change and must notify nobody.
    config.SetRetryCount(4);
    const std::vector<ChangeListener::Call> once{{&config, CSampleConfig::PROP_RETRY_COUNT}};
    EXPECT_EQ(first.Calls(), once);
    EXPECT_EQ(second.Calls(), once);

    config.UnregisterPropertyChangeDelegate(CSampleConfig::PROP_RETRY_COUNT, first.Delegate());
    // The listener was not registered for this property; removing it anyway must do nothing.
    config.UnregisterPropertyChangeDelegate(CSampleConfig::PROP_MODE, first.Delegate());
    config.SetRetryCount(5);
    // The first listener stays at its one call for 4, while the second has heard of both 4 and 5.
    EXPECT_EQ(first.Calls().size(), 1u);
    EXPECT_EQ(second.Calls().size(), 2u);
}

// What an object kept beside it goes with it: an object made later in the same block starts with none of
// its delegates.
TEST_F(ObjectModelTest, AnObjectMadeAfterAFreedOneHasNoneOfItsDelegates) {
    ChangeListener freedOnes;
    ChangeListener newOnes;
    CSampleConfig& freed = Make<CSampleConfig>(nullptr);
    // Kept as a plain address, because the object itself must not be touched after the collection.
    const void* const freedBlock = &freed;
    freed.RegisterPropertyChangeDelegate(CSampleConfig::PROP_RETRY_COUNT, freedOnes.Delegate());
    freed.MarkDelete();
    // MarkDelete alone leaves the block occupied; it can be handed out again after this.
    CSafePoint::Collect();

    CSampleConfig& made = Make<CSampleConfig>(nullptr);
    // On a different block the test would prove nothing, so it is skipped instead of passing.
    if (static_cast<const void*>(&made) != freedBlock) GTEST_SKIP() << "the pool handed out another block";
    // Changed before the new listener registers: a delegate still tied to the block would be
    // called here and show up in freedOnes.
    made.SetRetryCount(4);
    made.RegisterPropertyChangeDelegate(CSampleConfig::PROP_RETRY_COUNT, newOnes.Delegate());
    EXPECT_EQ(made.CountPropertyChangeDelegates(CSampleConfig::PROP_RETRY_COUNT), 1u);
    made.SetRetryCount(5);
    EXPECT_TRUE(freedOnes.Calls().empty());
    EXPECT_EQ(newOnes.Calls(), (std::vector<ChangeListener::Call>{{&made, CSampleConfig::PROP_RETRY_COUNT}}));
}

TEST_F(ObjectModelTest, NotificationComesRightAfterTheChange) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    std::vector<std::uint32_t> seen;
    // Reads the property back inside the callback. Were the notification sent before the value is
    // stored, the list would hold the previous values, 3 and 8, instead of 8 and 9.
    struct Reader {
        std::vector<std::uint32_t>* seen;
        void OnChange(CScriptable* object, PropId id) { seen->push_back(object->GetU32(id)); }
    } reader{&seen};
    config.RegisterPropertyChangeDelegate(CSampleConfig::PROP_RETRY_COUNT,
                                          CScriptable::PropertyChangeDelegate(fastdelegate::MakeDelegate(&reader, &Reader::OnChange)));
    config.SetRetryCount(8);
    // Setting by name and text must convert the value and notify just as the typed setter does.
    config.Set("RetryCount", "9");
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{8, 9}));
}

// A listener that, when first called, changes the registrations of the property it listens to.
class RewiringListener {
public:
    explicit RewiringListener(std::function<void()> rewire) : m_rewire(std::move(rewire)) {}
    void OnChange(CScriptable*, PropId) {
        ++m_calls;
        // The action is moved out before it runs, so it runs once, and a nested call of OnChange
        // would find it already gone. Later calls are still counted.
        if (m_rewire) std::exchange(m_rewire, nullptr)();
    }
    // Builds a new delegate each time, equal to the earlier ones because object and method are the
    // same; that is why it also serves to unregister. The listener has to stay at its address
    // while registered.
    CScriptable::PropertyChangeDelegate Delegate() {
        return CScriptable::PropertyChangeDelegate(fastdelegate::MakeDelegate(this, &RewiringListener::OnChange));
    }
    int Calls() const { return m_calls; }

private:
    std::function<void()> m_rewire;
    int m_calls = 0;
};

TEST_F(ObjectModelTest, DelegateRemovedDuringNotificationIsNotCalled) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    constexpr PropId id = CSampleConfig::PROP_RETRY_COUNT;
    // Each listener needs the other's delegate, but the second does not exist when the first is
    // built. The lambdas therefore capture these pointers by reference, and both are filled in
    // before a change can call them.
    RewiringListener* a = nullptr;
    RewiringListener* b = nullptr;
    RewiringListener first([&] { config.UnregisterPropertyChangeDelegate(id, b->Delegate()); });
    RewiringListener second([&] { config.UnregisterPropertyChangeDelegate(id, a->Delegate()); });
    a = &first;
    b = &second;
    config.RegisterPropertyChangeDelegate(id, first.Delegate());
    config.RegisterPropertyChangeDelegate(id, second.Delegate());
    config.SetRetryCount(6);
    // Whichever is called first removes the other.
    EXPECT_EQ(first.Calls() + second.Calls(), 1);
}

TEST_F(ObjectModelTest, DelegateAddedDuringNotificationWaitsForTheNextChange) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    constexpr PropId id = CSampleConfig::PROP_RETRY_COUNT;
    ChangeListener late;
    // Registers the late listener while the delegates of this same property are being called.
    RewiringListener adder([&] { config.RegisterPropertyChangeDelegate(id, late.Delegate()); });
    config.RegisterPropertyChangeDelegate(id, adder.Delegate());
    config.SetRetryCount(6);
    EXPECT_TRUE(late.Calls().empty());
    config.SetRetryCount(7);
    // The late listener misses the change to 6 and hears of 7. The adder hears of both, but its
    // action is spent after the first.
    EXPECT_EQ(late.Calls().size(), 1u);
    EXPECT_EQ(adder.Calls(), 2);
}

// ---- object states

TEST_F(ObjectModelTest, ObjectStatesFollowChangesAndApplies) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_NEW);
    // A new object stays new when it changes, because no apply has committed it yet.
    config.SetRetryCount(5);
    EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_NEW);

    CScriptable::MarkAllApplied();
    EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_CLEAN);
    // The value is already 5, so there is no change and the object stays clean.
    config.SetRetryCount(5);
    EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_CLEAN);
    // Growing a collection must mark the object that owns it, although no property setter is
    // called.
    config.GetLines().Add("changed");
    EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_MODIFIED);
    // A setter that keeps the object unchanged for the IL restores the state.
    config.SetObjectState(3);
    EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_CLEAN);
    config.SetRetryCount(6);
    EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_MODIFIED);

    // States outside the accepted ones throw. The unary plus makes the message print a number; a
    // uint8_t would be printed as a character.
    for (std::uint8_t refused : {2, 4, 255}) EXPECT_THROW(config.SetObjectState(refused), CZelRunTimeError) << +refused;
    config.MarkDelete();
    EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_DELETED);
    // Deletion is final: setting another state is ignored without an exception.
    config.SetObjectState(CScriptable::STATE_CLEAN);
    EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_DELETED);
}

// Every way an object changes, each on an object an apply has seen: the next apply commits it.
TEST_F(ObjectModelTest, AnApplyCommitsEveryKindOfChangeAndTheNextFindsNothingLeft) {
    struct Case {
        const char* name;
        std::function<void(CSampleConfig&)> change;
    };
    // The last case ends in the clean state before the apply runs, so the apply meets an object
    // that changed but no longer says so.
    const Case cases[] = {
        {"property set", [](CSampleConfig& config) { config.SetRetryCount(config.GetRetryCount() + 1); }},
        {"collection grown", [](CSampleConfig& config) { config.GetLines().Add("more"); }},
        {"state set to modified", [](CSampleConfig& config) { config.SetObjectState(CScriptable::STATE_MODIFIED); }},
        {"state set to new", [](CSampleConfig& config) { config.SetObjectState(CScriptable::STATE_NEW); }},
        {"changed, then set back to unchanged", [](CSampleConfig& config) {
             config.SetRetryCount(config.GetRetryCount() + 1);
             config.SetObjectState(CScriptable::STATE_CLEAN);
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        CSampleConfig& config = Make<CSampleConfig>(nullptr);
        // Takes the object out of the new state first. Otherwise the apply below would commit it
        // for being new, whatever the change did.
        CScriptable::MarkAllApplied();
        one.change(config);
        CScriptable::MarkAllApplied();
        EXPECT_EQ(config.GetObjectState(), CScriptable::STATE_CLEAN);
        config.MarkDelete();
        // An object an apply has seen is kept after its deletion until the next apply, so this
        // clears it away before the next case.
        CScriptable::MarkAllApplied();
    }
}

TEST_F(ObjectModelTest, AnObjectSetBackToUnchangedStillHasItsRemovedLinksCleared) {
    CSampleConfig& parent = Make<CSampleConfig>(nullptr);
    // Make gave the config its default leaves; this takes one of them.
    CScriptable& leaf = *parent.GetObject(CSampleLeaf::CLASS_ID);
    CScriptable::MarkAllApplied();
    // From here each end remembers the other as removed, until an apply clears it.
    parent.RemoveObject(leaf);
    // As a setter that keeps the object unchanged for the IL does.
    parent.SetObjectState(CScriptable::STATE_CLEAN);
    // The parent is clean again, so an apply that chose objects by their state alone would pass it
    // over and leave the removed link listed.
    CScriptable::MarkAllApplied();
    ScriptableVec removed;
    // Class id 0 asks for objects of whatever class.
    parent.GetRemovedObjects(removed, 0);
    EXPECT_TRUE(removed.empty());
    leaf.GetRemovedObjects(removed, 0);
    EXPECT_TRUE(removed.empty());
}

TEST_F(ObjectModelTest, NewObjectsFreedBeforeAnyApplyLeaveNothingForIt) {
    for (int i = 0; i < 3; ++i) {
        Make<CSampleConfig>(nullptr).MarkDelete();
        // Frees the object while it is still new. If the list for the next apply kept its address,
        // MarkAllApplied below would run into freed memory.
        CSafePoint::Collect();
    }
    CSampleConfig& survivor = Make<CSampleConfig>(nullptr);
    CScriptable::MarkAllApplied();
    EXPECT_EQ(survivor.GetObjectState(), CScriptable::STATE_CLEAN);
}

TEST_F(ObjectModelTest, ModifiedObjectsAreTheNewAndChangedOnes) {
    // A plain CScriptable gets no default leaves, since that minimum belongs to CSampleConfig; the
    // leaves below it are those made here.
    CScriptable& parent = Make<CScriptable>(nullptr);
    CSampleLeaf& unchanged = Make<CSampleLeaf>(&parent);
    CSampleLeaf& changed = Make<CSampleLeaf>(&parent);
    CScriptable::MarkAllApplied();
    changed.SetActive(false);
    CSampleLeaf& added = Make<CSampleLeaf>(&parent);
    ScriptableVec modified;
    parent.GetModifiedObjects(modified, CSampleLeaf::CLASS_ID);
    // Results come in the order of the links, so the changed leaf precedes the one added later.
    EXPECT_EQ(modified, (ScriptableVec{&changed, &added}));
    EXPECT_EQ(unchanged.GetObjectState(), CScriptable::STATE_CLEAN);
}

// What an apply has to commit, as the apply handlers read it: the live objects new, changed or
// relinked since the last apply, of the class asked for; none that was set back or deleted.
TEST_F(ObjectModelTest, ChangedSinceApplyListsTheLiveObjectsAnApplyHasToCommit) {
    CScriptable& parent = Make<CScriptable>(nullptr);
    CSampleLeaf& unchanged = Make<CSampleLeaf>(&parent);
    CSampleLeaf& changed = Make<CSampleLeaf>(&parent);
    CSampleLeaf& setBack = Make<CSampleLeaf>(&parent);
    CSampleLeaf& deleted = Make<CSampleLeaf>(&parent);
    CSampleLeaf& moved = Make<CSampleLeaf>(&parent);
    CScriptable& other = Make<CScriptable>(nullptr);
    CScriptable::MarkAllApplied();
    ScriptableVec listed;
    CScriptable::GetChangedSinceApply(listed, 0);
    // Right after an apply nothing is left to commit, not even the objects it has just seen for
    // the first time.
    EXPECT_TRUE(listed.empty());

    changed.SetActive(false);
    setBack.SetActive(false);
    // Setting the state back takes the object off what the next apply has to commit.
    setBack.SetObjectState(CScriptable::STATE_CLEAN);
    deleted.SetActive(false);
    // It was changed first, so this shows that the deletion outweighs the change.
    deleted.MarkDelete();
    // No property of the leaf changes here; the new parent alone has to get it listed.
    other.AddObject(moved);
    CSampleLeaf& added = Make<CSampleLeaf>(&parent);
    // The class filter leaves out both parents, whose links have changed as well.
    CScriptable::GetChangedSinceApply(listed, CSampleLeaf::CLASS_ID);
    // The test does not depend on the order of the list, so both sides are sorted by address
    // before they are compared.
    std::sort(listed.begin(), listed.end());
    ScriptableVec expected{&changed, &moved, &added};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(unchanged.GetObjectState(), CScriptable::STATE_CLEAN);

    CScriptable::MarkAllApplied();
    listed.clear();
    CScriptable::GetChangedSinceApply(listed, 0);
    EXPECT_TRUE(listed.empty());
}

// A new object freed before any apply leaves the list at once, the objects listed after it still there.
TEST_F(ObjectModelTest, AnObjectFreedBeforeTheApplyLeavesTheChangedOnes) {
    CScriptable& parent = Make<CScriptable>(nullptr);
    CScriptable::MarkAllApplied();
    std::vector<CSampleLeaf*> made;
    for (int i = 0; i < 4; ++i) made.push_back(&Make<CSampleLeaf>(&parent));
    made[1]->MarkDelete();
    // Collecting after each deletion makes the two objects leave one at a time, so the second
    // removal works on a list the first has already altered.
    CSafePoint::Collect();
    made[0]->MarkDelete();
    CSafePoint::Collect();

    ScriptableVec listed;
    CScriptable::GetChangedSinceApply(listed, CSampleLeaf::CLASS_ID);
    std::sort(listed.begin(), listed.end());
    ScriptableVec expected{made[2], made[3]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // The last object made must still be reached after two earlier ones have left the list.
    CScriptable::MarkAllApplied();
    EXPECT_EQ(made[3]->GetObjectState(), CScriptable::STATE_CLEAN);
}

// ---- relations

TEST_F(ObjectModelTest, RelationsAreSeenFromBothEnds) {
    CSampleLeaf& source = Make<CSampleLeaf>(nullptr);
    CSampleLeaf& destination = Make<CSampleLeaf>(nullptr);
    source.AddObject(destination, kAnyRelation);
    // Adding a link that exists already must not double it; the single result below shows this.
    source.AddObject(destination, kAnyRelation);

    ScriptableVec objects;
    source.GetObjects(objects, CSampleLeaf::CLASS_ID, kAnyRelation);
    EXPECT_EQ(objects, ScriptableVec{&destination});
    objects.clear();
    // The same link is read from its other end with direction 1, and class id 0 accepts an object
    // of whatever class.
    destination.GetObjects(objects, 0, {1, kAnyRelation.id});
    EXPECT_EQ(objects, ScriptableVec{&source});
    EXPECT_TRUE(destination.ContainsObject(source, {1, kAnyRelation.id}));
    // Direction 0 asked of the destination would be a link leading from it to the source, and no
    // such link was made.
    EXPECT_FALSE(destination.ContainsObject(source, kAnyRelation));
    // Without a relation given, GetObject looks among the children, so a link of another kind is
    // not found.
    EXPECT_EQ(source.GetObject(CSampleLeaf::CLASS_ID), nullptr);

    // Removing the link at one end removes it at both, so the second attempt finds nothing and
    // returns false.
    EXPECT_TRUE(destination.RemoveObject(source, {1, kAnyRelation.id}));
    EXPECT_FALSE(source.RemoveObject(destination, kAnyRelation));
    EXPECT_FALSE(source.ContainsObject(destination, kAnyRelation));
}

// Kinds made in falling id order each go before those the hub has: the lists already there move, and
// every link must still be found and removed from either end.
TEST_F(ObjectModelTest, LinksOfManyKindsStayInOrderWhileKindsComeAndGo) {
    CSampleLeaf& hub = Make<CSampleLeaf>(nullptr);
    std::vector<CSampleLeaf*> others;
    for (int i = 0; i < 4; ++i) others.push_back(&Make<CSampleLeaf>(nullptr));
    // Each new kind has a lower id than those the hub already holds. Four others under three kinds
    // make twelve links.
    const RelationType kinds[] = {{0, 0x7F0000AD}, {0, 0x7F0000AC}, {0, 0x7F0000AB}};
    for (CSampleLeaf* other : others)
        for (const RelationType& kind : kinds) hub.AddObject(*other, kind);
    const auto linked = [&hub](RelationType kind) {
        ScriptableVec objects;
        hub.GetObjects(objects, 0, kind);
        return objects;
    };
    const ScriptableVec all{others[0], others[1], others[2], others[3]};

    // Empties the middle kind from the far ends, one link at a time; its neighbours on both sides
    // must keep all four links.
    for (CSampleLeaf* other : others) EXPECT_TRUE(other->RemoveObject(hub, {1, kinds[1].id}));
    EXPECT_TRUE(linked(kinds[1]).empty());
    EXPECT_EQ(linked(kinds[0]), all);
    // Takes one link from the far end and one from the hub, each under a different kind, so each
    // list loses a different member.
    EXPECT_TRUE(others[2]->RemoveObject(hub, {1, kinds[2].id}));
    EXPECT_TRUE(hub.RemoveObject(*others[0], kinds[0]));
    EXPECT_EQ(linked(kinds[2]), (ScriptableVec{others[0], others[1], others[3]}));
    EXPECT_EQ(linked(kinds[0]), (ScriptableVec{others[1], others[2], others[3]}));
    // Brings back the kind emptied above, which belongs between the two that remain.
    hub.AddObject(*others[0], kinds[1]);
    EXPECT_EQ(linked(kinds[1]), ScriptableVec{others[0]});
    EXPECT_TRUE(others[3]->ContainsObject(hub, {1, kinds[2].id}));
    // The far ends must agree with the hub: the third object gave up this kind, while the fourth
    // still has it.
    EXPECT_FALSE(others[2]->ContainsObject(hub, {1, kinds[2].id}));
}

TEST_F(ObjectModelTest, BothEndsHearOfRelationChanges) {
    CSampleLeaf& source = Make<CSampleLeaf>(nullptr);
    CSampleLeaf& destination = Make<CSampleLeaf>(nullptr);
    source.AddObject(destination, kAnyRelation);
    source.RemoveObject(destination, kAnyRelation);
    // Expects two records, the addition and then the removal. A failed ASSERT leaves just this
    // lambda, but that is enough to keep the loop from reading past a short list.
    const auto expect = [](const CSampleLeaf& leaf, std::uint32_t direction, CScriptable* other) {
        ASSERT_EQ(leaf.GetRelationChanges().size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& change = leaf.GetRelationChanges()[i];
            EXPECT_EQ(change.type, (RelationType{direction, kAnyRelation.id}));
            EXPECT_EQ(change.other, other);
            EXPECT_EQ(change.added, i == 0);
        }
    };
    // Each end is told its own view of the same link: direction 0 at the source, 1 at the
    // destination.
    expect(source, 0, &destination);
    expect(destination, 1, &source);
}

TEST_F(ObjectModelTest, ChildrenKeepTheirOrderAndOneParent) {
    // The false leaves out the default children, so the lists hold just the leaves made below.
    CSampleConfig& first = Make<CSampleConfig>(nullptr, false);
    CSampleDerived& second = Make<CSampleDerived>(nullptr, false);
    CSampleLeaf& a = Make<CSampleLeaf>(&first);
    CSampleLeaf& b = Make<CSampleLeaf>(&first);
    CSampleLeaf& c = Make<CSampleLeaf>(&first);
    EXPECT_EQ(Children(first, CSampleLeaf::CLASS_ID), (ScriptableVec{&a, &b, &c}));
    EXPECT_EQ(b.GetParent(), &first);

    // Adding the leaf under a second parent moves it: it leaves the first one's list without a
    // separate RemoveObject.
    second.AddObject(b);
    EXPECT_EQ(b.GetParent(), &second);
    EXPECT_EQ(Children(first, CSampleLeaf::CLASS_ID), (ScriptableVec{&a, &c}));
    EXPECT_EQ(Children(second, 0), ScriptableVec{&b});
    // By name, the first child of the class is returned. An unknown class name throws, whereas a
    // known class without children gives null.
    EXPECT_EQ(first.GetObject("SampleLeaf"), &a);
    EXPECT_THROW(first.GetObject("NoSuchClass"), CZelRunTimeError);
}

// Removals from either end, in orders that leave holes at the front, the back and between, and that
// compact the parent's list on the way; a few children are held in the parent's cells of kinds, between
// its links of other kinds, and close up as one leaves. Every child left is still found from both ends
// and in order, and the parent's other links stay.
TEST_F(ObjectModelTest, ManyChildrenStayLinkedAndInOrderWhateverOrderOthersLeaveIn) {
    for (const int children : {2, 4, 6, 40}) {
        // Each function turns step i into the index of the child to remove and must give every
        // index once. With 6 children, odd then even gives 1, 3, 5, 0, 2, 4, and from the middle
        // gives 2, 3, 1, 4, 0, 5. The counts must be even: with 5, the middle order would give 2 -
        // 1 - 2 = -1 at step 4.
        const std::pair<std::string, std::function<int(int)>> orders[] = {
            {"front first", [](int i) { return i; }},
            {"back first", [&](int i) { return children - 1 - i; }},
            {"odd ones, then even ones",
             [&](int i) { return i < children / 2 ? 2 * i + 1 : 2 * (i - children / 2); }},
            {"from the middle outwards",
             [&](int i) { return i % 2 ? children / 2 + i / 2 : children / 2 - 1 - i / 2; }},
        };
        for (const auto& [name, removedAt] : orders) {
            SCOPED_TRACE(name + ", " + std::to_string(children) + " children");
            CSampleConfig& grandparent = Make<CSampleConfig>(nullptr, false);
            CSampleConfig& parent = Make<CSampleConfig>(&grandparent, false);
            CSampleLeaf& related = Make<CSampleLeaf>(nullptr);
            // Together with the link to the grandparent this gives the parent links of two other
            // kinds, which are checked once all the removals are done.
            parent.AddObject(related, kAnyRelation);
            ScriptableVec left;
            for (int i = 0; i < children; ++i) left.push_back(&Make<CSampleLeaf>(&parent));
            // The indexes refer to this unchanging copy, since positions in the other list shift
            // as children leave.
            const ScriptableVec made = left;
            for (int i = 0; i < children; ++i) {
                CScriptable& child = *made[removedAt(i)];
                // Alternates the end that removes the link: odd steps ask the child, even steps
                // the parent.
                if (i % 2)
                    EXPECT_TRUE(child.RemoveObject(parent, {1, PARENT_CHILD}));
                else
                    EXPECT_TRUE(parent.RemoveObject(child));
                std::erase(left, &child);
                // Checked after every step, so a failure names the removal that broke the order.
                ASSERT_EQ(Children(parent, 0), left) << "after the removal of child " << removedAt(i);
                for (CScriptable* stays : left) ASSERT_EQ(stays->GetParent(), &parent);
                EXPECT_FALSE(parent.ContainsObject(child));
                // One child joins midway and must come last. With 2 children this happens at step
                // 1, when the list has just become empty.
                if (i == children / 2) {
                    CSampleLeaf& late = Make<CSampleLeaf>(&parent);
                    left.push_back(&late);
                    EXPECT_EQ(Children(parent, 0), left);
                }
            }
            EXPECT_EQ(parent.GetParent(), &grandparent);
            EXPECT_TRUE(related.ContainsObject(parent, {1, kAnyRelation.id}));
            // Takes the parent and the late child along, so that they do not pile up from one
            // order to the next.
            grandparent.MarkDelete();
            related.MarkDelete();
        }
    }
}

// With few objects of the class elsewhere the parent's children outnumber the class, and its index is
// read; with many, the children are walked. Either way they come as the walk gives them: in the order
// they were linked whatever their handles, subclasses with them, deleted ones left out.
TEST_F(ObjectModelTest, ChildrenOfAClassAreTheWalksWhicheverWayTheyAreFound) {
    // The parent ends up with 24 live children. Objects of the config class, subclasses included,
    // number 6 in the first round and 46 in the second, so the class is smaller than the list of
    // children once and larger once.
    for (const int elsewhere : {0, 40}) {
        SCOPED_TRACE(elsewhere);
        CSampleConfig& other = Make<CSampleConfig>(nullptr, false);
        for (int i = 0; i < elsewhere; ++i) Make<CSampleConfig>(&other, false);
        // Exists to obtain a handle lower than those of all objects made after it; once it is
        // freed, the handle can be given out again.
        CSampleConfig& placeholder = Make<CSampleConfig>(nullptr, false);
        const StcHandle earlyHandle = placeholder.GetObjectHandle();
        placeholder.MarkDelete();
        CSafePoint::Collect();
        CSampleConfig& parent = Make<CSampleConfig>(nullptr, false);
        CSampleConfig& first = Make<CSampleConfig>(&parent, false);
        for (int i = 0; i < 20; ++i) Make<CSampleLeaf>(&parent);
        CSampleDerived& derived = Make<CSampleDerived>(&parent, false);
        CSampleConfig& moved = Make<CSampleConfig>(&parent, false);
        CSampleConfig& gone = Make<CSampleConfig>(&parent, false);
        // Linked after its siblings but under the lowest handle, so a result sorted by handle
        // would wrongly put it first.
        CScriptable* early = CScriptableCreator::Create(CSampleConfig::CLASS_ID, &parent, false, true, earlyHandle);
        // Leaving and coming back puts this child at the end of the parent's list, behind the one
        // made after it.
        other.AddObject(moved);
        parent.AddObject(moved);
        gone.MarkDelete();

        ASSERT_EQ(Children(parent, CSampleConfig::CLASS_ID), (ScriptableVec{&first, &derived, early, &moved}));
        for (const ClassId classId :
             {CSampleConfig::CLASS_ID, CSampleDerived::CLASS_ID, CSampleLeaf::CLASS_ID, ClassId{0}}) {
            // Both lists start with an unrelated object, which shows that the calls append and
            // leave earlier entries alone.
            ScriptableVec found{&other};
            parent.GetChildrenOfClass(found, classId);
            ScriptableVec walked{&other};
            parent.GetObjects(walked, classId);
            EXPECT_EQ(found, walked) << "class " << classId;
        }
        ScriptableVec none;
        // This config has no children although the class has many objects, so a lookup through the
        // class must still check the parent.
        first.GetChildrenOfClass(none, CSampleConfig::CLASS_ID);
        EXPECT_TRUE(none.empty());
        // Clears the round away, because leftovers would change the size of the class in the next
        // one.
        parent.MarkDelete();
        other.MarkDelete();
        CSafePoint::Collect();
    }
}

TEST_F(ObjectModelTest, ImpossibleRelationsAreRefused) {
    CSampleConfig& parent = Make<CSampleConfig>(nullptr);
    CScriptable& child = *parent.GetObject(CSampleLeaf::CLASS_ID);
    CSampleLeaf& deleted = Make<CSampleLeaf>(nullptr);
    deleted.MarkDelete();
    // Seen from the parent, {1, PARENT_CHILD} makes the child the parent, so the third and fourth
    // cases ask for the same cycle from opposite ends. Directions other than 0 and 1 are refused
    // for removals too.
    const struct {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        {"to itself", [&] { parent.AddObject(parent); }},
        {"direction 2", [&] { parent.AddObject(child, {2, PARENT_CHILD}); }},
        {"parent below its child", [&] { child.AddObject(parent); }},
        {"parent below its child, seen from the parent", [&] { parent.AddObject(child, {1, PARENT_CHILD}); }},
        {"to a deleted object", [&] { parent.AddObject(deleted, kAnyRelation); }},
        {"removal in direction 5", [&] { parent.RemoveObject(child, {5, PARENT_CHILD}); }},
    };
    for (const auto& c : cases) EXPECT_THROW(c.action(), CZelRunTimeError) << c.what;
    // A refused call must leave the tree as it was: the child keeps its parent and the top object
    // gains none.
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetParent(), nullptr);
}

// ---- creation and default children

TEST_F(ObjectModelTest, DefaultChildrenComeFromRelationsWithAMinimum) {
    CProject& project = Project();
    const ScriptableVec configs = Children(project, CSampleConfig::CLASS_ID);
    ASSERT_EQ(configs.size(), 1u);
    // The search by class accepts subclasses as well, so the exact class is checked separately.
    EXPECT_EQ(configs.front()->GetClassId(), CSampleConfig::CLASS_ID);
    // Default children get default children of their own: the project has one config, and that
    // config has its two leaves.
    EXPECT_EQ(Children(*configs.front(), CSampleLeaf::CLASS_ID).size(), 2u);

    // The relation's source is an ancestor of the derived class.
    CSampleDerived& derived = Make<CSampleDerived>(&project);
    EXPECT_EQ(Children(derived, CSampleLeaf::CLASS_ID).size(), 2u);
    // Asking for the base class finds the derived object too, while asking for the derived class
    // leaves the plain config out.
    EXPECT_EQ(Children(project, CSampleConfig::CLASS_ID), (ScriptableVec{configs.front(), &derived}));
    EXPECT_EQ(Children(project, CSampleDerived::CLASS_ID), ScriptableVec{&derived});

    CSampleConfig& bare = Make<CSampleConfig>(&project, false);
    EXPECT_TRUE(Children(bare, 0).empty());
}

TEST_F(ObjectModelTest, CreationFailuresAreClearAndLeaveNothingBehind) {
    CSampleLeaf& taken = Make<CSampleLeaf>(nullptr);
    CSampleLeaf& deletedParent = Make<CSampleLeaf>(nullptr);
    deletedParent.MarkDelete();
    // Still includes the deleted parent, which stays registered until it is collected.
    const std::size_t before = CHandleRegistry::Instance().Count();
    const struct {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        {"unknown class id", [] { CScriptableCreator::Create(0x7F0FF000); }},
        {"unknown class name", [] { CScriptableCreator::Create(std::string("NoSuchClass")); }},
        {"class without factory", [] { CScriptableCreator::Create(AbstractClassId()); }},
        {"handle taken", [&] { CScriptableCreator::Create(CSampleConfig::CLASS_ID, nullptr, true, true, taken.GetObjectHandle()); }},
        {"deleted parent", [&] { CScriptableCreator::Create(CSampleLeaf::CLASS_ID, &deletedParent); }},
        {"initialised twice", [&] { taken.InitScriptable(0, false, nullptr, false); }},
    };
    // Each call must fail with the framework's own exception; a null result would fail the test.
    for (const auto& c : cases) EXPECT_THROW(c.action(), CZelRunTimeError) << c.what;
    CSafePoint::Collect();
    // The deleted parent accounts for the one object fewer. A half-made object left by a failed
    // creation would raise the count or, below, stay pending.
    EXPECT_EQ(CHandleRegistry::Instance().Count(), before - 1);
    EXPECT_EQ(CSafePoint::GetPendingCount(), 0u);
}

TEST_F(ObjectModelTest, ClassesAreCreatedByNameAndUnderAChosenHandle) {
    CScriptable* byName = CScriptableCreator::Create(std::string("SampleLeaf"));
    EXPECT_EQ(byName->GetClassId(), CSampleLeaf::CLASS_ID);
    // The chosen handle must be free, since a taken one is refused with an exception.
    CScriptable* chosen = CScriptableCreator::Create(CSampleLeaf::CLASS_ID, nullptr, false, false, 500000);
    EXPECT_EQ(chosen->GetObjectHandle(), 500000u);
    EXPECT_EQ(CHandleRegistry::Instance().Find(500000), chosen);
}

// ---- handles

TEST_F(ObjectModelTest, HandlesRiseAndUnknownOnesFindNothing) {
    const StcHandle first = Make<CSampleLeaf>(nullptr).GetObjectHandle();
    CSampleLeaf& second = Make<CSampleLeaf>(nullptr);
    // Handles start at 1, which leaves 0 free to mean no object.
    EXPECT_GE(first, 1u);
    EXPECT_GT(second.GetObjectHandle(), first);
    EXPECT_EQ(CHandleRegistry::Instance().Find(second.GetObjectHandle()), &second);
    // Tries zero, a value beyond the handles given out and the largest one; each must give null,
    // not read outside the registry.
    for (StcHandle unknown : {StcHandle{0}, second.GetObjectHandle() + 1000, StcHandle{0xFFFFFFFF}})
        EXPECT_EQ(CHandleRegistry::Instance().Find(unknown), nullptr) << unknown;
}

// ---- deletion

TEST_F(ObjectModelTest, ObjectsOfAClassAndItsSubclassesAreFoundInHandleOrder) {
    CSampleConfig& placeholder = Make<CSampleConfig>(nullptr, false);
    const StcHandle earlyHandle = placeholder.GetObjectHandle();
    placeholder.MarkDelete();
    CSafePoint::Collect();
    CSampleDerived& derived = Make<CSampleDerived>(nullptr, false);
    CSampleConfig& config = Make<CSampleConfig>(nullptr, false);
    // Made last under a handle below the others.
    auto& early = *dynamic_cast<CSampleConfig*>(
        CScriptableCreator::Create(CSampleConfig::CLASS_ID, nullptr, false, true, earlyHandle));
    CSampleLeaf& leaf = Make<CSampleLeaf>(nullptr);
    CSampleConfig& freed = Make<CSampleConfig>(nullptr, false);
    freed.MarkDelete();
    CSafePoint::Collect();

    // The object made last carries the lowest handle, so the order expected below differs from the
    // order of creation. The freed config must be missing.
    const CHandleRegistry& registry = CHandleRegistry::Instance();
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleConfig::CLASS_ID), (ScriptableVec{&early, &derived, &config}));
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleDerived::CLASS_ID), ScriptableVec{&derived});
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleLeaf::CLASS_ID), ScriptableVec{&leaf});
    // CScriptable is the root class, so its list has to cover everything registered.
    EXPECT_EQ(registry.GetObjectsOfClass(CScriptable::CLASS_ID).size(), registry.Count());
    EXPECT_TRUE(registry.GetObjectsOfClass(AbstractClassId()).empty());
    // The count must agree with the list for a class with subclasses, one without, the root and a
    // class that has no objects.
    for (const ClassId classId :
         {CSampleConfig::CLASS_ID, CSampleDerived::CLASS_ID, CScriptable::CLASS_ID, AbstractClassId()})
        EXPECT_EQ(registry.CountOfClass(classId), registry.GetObjectsOfClass(classId).size()) << "class " << classId;
}

TEST_F(ObjectModelTest, ObjectsOfAClassStayInHandleOrderThroughFreesAndReusedHandles) {
    ScriptableVec leaves;
    for (int i = 0; i < 8; ++i) leaves.push_back(&Make<CSampleLeaf>(nullptr));
    const StcHandle reusedHandle = leaves[3]->GetObjectHandle();
    // Frees the picked leaves together and empties their slots, as those pointers dangle after the
    // collection.
    const auto freeLeaves = [&](std::initializer_list<int> picked) {
        for (const int i : picked) leaves[i]->MarkDelete();
        CSafePoint::Collect();
        for (const int i : picked) leaves[i] = nullptr;
    };
    // Gives the expected result: the filled slots in turn. This is handle order, because the
    // leaves were made under rising handles and a reused handle goes back into its old slot.
    const auto live = [&] {
        ScriptableVec kept;
        std::copy_if(leaves.begin(), leaves.end(), std::back_inserter(kept), [](CScriptable* leaf) { return leaf; });
        return kept;
    };
    const CHandleRegistry& registry = CHandleRegistry::Instance();

    freeLeaves({1, 3, 5});
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleLeaf::CLASS_ID), live());
    EXPECT_EQ(registry.CountOfClass(CSampleLeaf::CLASS_ID), live().size());
    // Leaves 0, 2, 4, 6 and 7 remain, and the new object must appear between 2 and 4, not at the
    // end.
    leaves[3] = CScriptableCreator::Create(CSampleLeaf::CLASS_ID, nullptr, false, true, reusedHandle);
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleLeaf::CLASS_ID), live()) << "a freed handle made again";
    // Leaves just 3 and 7, the first of them the object under the reused handle.
    freeLeaves({0, 2, 4, 6});
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleLeaf::CLASS_ID), live()) << "most of the class freed";
    EXPECT_EQ(registry.CountOfClass(CSampleLeaf::CLASS_ID), live().size());
    EXPECT_EQ(registry.Find(reusedHandle), leaves[3]);
    freeLeaves({3, 7});
    EXPECT_TRUE(registry.GetObjectsOfClass(CSampleLeaf::CLASS_ID).empty());
    // A class that has lost all its objects must be able to fill again.
    CSampleLeaf& after = Make<CSampleLeaf>(nullptr);
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleLeaf::CLASS_ID), ScriptableVec{&after});

    // A handle made again between two of the class's members, before the first one still there.
    CSampleConfig& between = Make<CSampleConfig>(nullptr, false);
    CSampleLeaf& second = Make<CSampleLeaf>(nullptr);
    CSampleLeaf& third = Make<CSampleLeaf>(nullptr);
    CSampleLeaf& fourth = Make<CSampleLeaf>(nullptr);
    const StcHandle betweenHandle = between.GetObjectHandle();
    between.MarkDelete();
    after.MarkDelete();
    second.MarkDelete();
    // The first two leaves go as well, so the class now begins with the third, and the freed
    // handle lies below it.
    CSafePoint::Collect();
    CScriptable* again = CScriptableCreator::Create(CSampleLeaf::CLASS_ID, nullptr, false, true, betweenHandle);
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleLeaf::CLASS_ID), (ScriptableVec{again, &third, &fourth}));

    // A member's handle made again for another class is that class's alone, until made a member again.
    const StcHandle thirdHandle = third.GetObjectHandle();
    third.MarkDelete();
    CSafePoint::Collect();
    // The leaf class must drop this handle for good; finding it live again is not enough, as the
    // object behind it is now a config.
    CScriptable* other = CScriptableCreator::Create(CSampleConfig::CLASS_ID, nullptr, false, true, thirdHandle);
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleLeaf::CLASS_ID), (ScriptableVec{again, &fourth}));
    EXPECT_EQ(registry.CountOfClass(CSampleLeaf::CLASS_ID), 2u);
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleConfig::CLASS_ID), ScriptableVec{other});
    other->MarkDelete();
    CSafePoint::Collect();
    CScriptable* back = CScriptableCreator::Create(CSampleLeaf::CLASS_ID, nullptr, false, true, thirdHandle);
    // Back among the leaves, the handle takes its old place between the other two and must be
    // listed once.
    EXPECT_EQ(registry.GetObjectsOfClass(CSampleLeaf::CLASS_ID), (ScriptableVec{again, back, &fourth}));
    EXPECT_EQ(registry.CountOfClass(CSampleLeaf::CLASS_ID), 3u);
    EXPECT_TRUE(registry.GetObjectsOfClass(CSampleConfig::CLASS_ID).empty());
}

TEST_F(ObjectModelTest, MarkDeleteHidesAtOnceAndFreesAtTheSafePoint) {
    CProject& project = Project();
    CSampleConfig& config = ProjectConfig();
    const StcHandle handle = config.GetObjectHandle();
    ScriptableVec leaves = Children(config, CSampleLeaf::CLASS_ID);
    ASSERT_EQ(leaves.size(), 2u);

    // The config disappears from its project at once, and its leaves are marked with it.
    config.MarkDelete(true, true);
    EXPECT_TRUE(config.IsDeleted());
    EXPECT_EQ(project.GetObject(CSampleConfig::CLASS_ID), nullptr);
    EXPECT_TRUE(Children(project, 0).empty());
    // The link is cut at both ends without waiting for the collection.
    EXPECT_EQ(config.GetParent(), nullptr);
    for (CScriptable* leaf : leaves) EXPECT_TRUE(leaf->IsDeleted());
    // Still readable: the pointer stays valid until the safe point.
    EXPECT_EQ(CHandleRegistry::Instance().Find(handle), &config);
    EXPECT_EQ(config.GetRetryCount(), 3u);
    // The config and its two leaves are waiting to be freed.
    EXPECT_EQ(CSafePoint::GetPendingCount(), 3u);

    CSafePoint::Collect();
    // Asks by handle, since the config reference must not be used after the collection.
    EXPECT_FALSE(IsLive(handle));
    EXPECT_EQ(CSafePoint::GetPendingCount(), 0u);
}

TEST_F(ObjectModelTest, OnlyTheOutermostScopeFrees) {
    CSampleLeaf& leaf = Make<CSampleLeaf>(nullptr);
    const StcHandle handle = leaf.GetObjectHandle();
    {
        const CSafePoint command;
        leaf.MarkDelete();
        {
            // Nested in the outer scope; its end must not free the leaf.
            const CSafePoint pumpStep;
            EXPECT_TRUE(CSafePoint::IsInsideScope());
        }
        // An explicit collection is held back too while a scope is open, so the leaf can still be
        // read below.
        CSafePoint::Collect();
        EXPECT_TRUE(IsLive(handle));
        EXPECT_TRUE(leaf.GetActive());
    }
    // Nothing was called after the block: the end of the outer scope did the freeing.
    EXPECT_FALSE(IsLive(handle));
    EXPECT_FALSE(CSafePoint::IsInsideScope());
}

TEST_F(ObjectModelTest, DeletingWithoutChildrenLeavesThemParentless) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    // Taken before the deletion, because the config has no children to ask for afterwards.
    const ScriptableVec leaves = Children(config, 0);
    config.MarkDelete(false, false);
    for (CScriptable* leaf : leaves) {
        EXPECT_FALSE(leaf->IsDeleted());
        EXPECT_EQ(leaf->GetParent(), nullptr);
    }
}

TEST_F(ObjectModelTest, AppliedObjectsStayListedAsRemovedUntilTheNextApply) {
    CProject& project = Project();
    CSampleConfig& applied = ProjectConfig();
    // Makes the first config one that an apply has seen; the one made next has not been seen by
    // any.
    CScriptable::MarkAllApplied();
    CSampleConfig& fresh = Make<CSampleConfig>(&project);
    const StcHandle appliedHandle = applied.GetObjectHandle();
    const StcHandle freshHandle = fresh.GetObjectHandle();

    applied.MarkDelete();
    fresh.MarkDelete();
    // Frees the new config but has to keep the applied one, which the project still lists as
    // removed.
    CSafePoint::Collect();
    ScriptableVec removed;
    project.GetRemovedObjects(removed, CSampleConfig::CLASS_ID);
    EXPECT_EQ(removed, ScriptableVec{&applied});
    EXPECT_TRUE(IsLive(appliedHandle));
    EXPECT_FALSE(IsLive(freshHandle));

    // Clears the list of removed objects and frees what it kept alive, with no further call to
    // Collect.
    CScriptable::MarkAllApplied();
    removed.clear();
    project.GetRemovedObjects(removed, 0);
    EXPECT_TRUE(removed.empty());
    EXPECT_FALSE(IsLive(appliedHandle));
}

TEST_F(ObjectModelTest, ALinkRestoredBeforeTheApplyIsNotRemoved) {
    CSampleConfig& parent = Make<CSampleConfig>(nullptr);
    CScriptable& leaf = *parent.GetObject(CSampleLeaf::CLASS_ID);
    CScriptable::MarkAllApplied();
    parent.RemoveObject(leaf);
    ScriptableVec removed;
    parent.GetRemovedObjects(removed, CSampleLeaf::CLASS_ID);
    EXPECT_EQ(removed, ScriptableVec{&leaf});
    // The link is back before an apply saw it missing, so there is no removal left to report.
    parent.AddObject(leaf);
    removed.clear();
    parent.GetRemovedObjects(removed, CSampleLeaf::CLASS_ID);
    EXPECT_TRUE(removed.empty());
}

// Links of several kinds leave in turn: each kind lists its own leavers, in the order they left, and a
// link made again under one kind is no longer listed there but still is under the other.
TEST_F(ObjectModelTest, RemovedObjectsAreListedUnderTheRelationTheyLeft) {
    CSampleLeaf& hub = Make<CSampleLeaf>(nullptr);
    std::vector<CSampleLeaf*> others;
    for (int i = 0; i < 3; ++i) others.push_back(&Make<CSampleLeaf>(nullptr));
    const RelationType first{0, 0x7F0000AE};
    const RelationType second{0, 0x7F0000AF};
    for (CSampleLeaf* other : others) {
        hub.AddObject(*other, first);
        hub.AddObject(*other, second);
    }
    CScriptable::MarkAllApplied();
    // Reads what has left the hub under one kind since the last apply.
    const auto removed = [&hub](RelationType kind) {
        ScriptableVec objects;
        hub.GetRemovedObjects(objects, 0, kind);
        return objects;
    };

    hub.RemoveObject(*others[2], first);
    hub.RemoveObject(*others[0], second);
    hub.RemoveObject(*others[0], first);
    // Removed from the far end, yet the hub must list it just as if it had removed the link
    // itself.
    others[1]->RemoveObject(hub, {1, second.id});
    EXPECT_EQ(removed(first), (ScriptableVec{others[2], others[0]}));
    EXPECT_EQ(removed(second), (ScriptableVec{others[0], others[1]}));
    ScriptableVec seenByOther;
    // The other end keeps its own record and names the hub, under direction 1.
    others[0]->GetRemovedObjects(seenByOther, 0, {1, first.id});
    EXPECT_EQ(seenByOther, ScriptableVec{&hub});

    // Restores one link of an object that left under both kinds; just the second kind's record
    // goes.
    hub.AddObject(*others[0], second);
    EXPECT_EQ(removed(first), (ScriptableVec{others[2], others[0]}));
    EXPECT_EQ(removed(second), ScriptableVec{others[1]});
    // The hub had no link of this kind, so nothing may turn up under it.
    EXPECT_TRUE(removed(kAnyRelation).empty());
}

TEST_F(ObjectModelTest, DeletingAParentWithManyChildrenDeletesThemAll) {
    CScriptable& parent = Make<CScriptable>(nullptr);
    for (int i = 0; i < 20000; ++i) Make<CSampleLeaf>(&parent);
    parent.MarkDelete();
    // The parent and its 20000 children all wait to be freed.
    EXPECT_EQ(CSafePoint::GetPendingCount(), 20001u);
    CSafePoint::Collect();
    // Holds only if the registry was empty when the test began.
    EXPECT_EQ(CHandleRegistry::Instance().Count(), 0u);
}

// ---- holder and creator

TEST_F(ObjectModelTest, HolderMarksAStillHeldObjectDeleted) {
    CScriptable* held = nullptr;
    {
        auto holder = CScriptableCreator::CreateOwned(CSampleLeaf::CLASS_ID);
        held = holder.Get();
        ASSERT_NE(held, nullptr);
        EXPECT_FALSE(held->IsDeleted());
    }
    // The end of the scope marks the object but does not free it, so it can still be read here.
    EXPECT_TRUE(held->IsDeleted());

    CScriptable* released = nullptr;
    {
        auto holder = CScriptableCreator::CreateOwned(CSampleLeaf::CLASS_ID);
        // Release hands the object over, and the holder then has nothing to delete at its end.
        released = holder.Release();
        EXPECT_EQ(holder.Get(), nullptr);
    }
    EXPECT_FALSE(released->IsDeleted());

    // The object dropped above may still be pending, so the number is compared with itself, not
    // with zero.
    const std::size_t pending = CSafePoint::GetPendingCount();
    { CScriptableHolder<> empty; }
    EXPECT_EQ(CSafePoint::GetPendingCount(), pending);
}

TEST_F(ObjectModelTest, HoldersMoveAndKeepTheirType) {
    CScriptableHolder<CSampleDerived> typed = CScriptableCreator::CreateOwned<CSampleDerived>(&Project());
    ASSERT_TRUE(typed);
    typed->SetExtra(9);
    // Being owned by a holder does not keep an object from having a parent.
    EXPECT_EQ(typed->GetParent(), &Project());
    CSampleDerived* object = typed.Get();

    // Moves into a holder of the base type. The source must be left empty, or both holders would
    // delete the object.
    CScriptableHolder<> general(std::move(typed));
    EXPECT_FALSE(typed);
    EXPECT_EQ(general.Get(), object);
    CScriptableHolder<> other;
    other = std::move(general);
    EXPECT_EQ(other.Get(), object);
    // Two moves have emptied two holders, and neither may have marked the object on the way.
    EXPECT_FALSE(object->IsDeleted());
    other.Reset();
    EXPECT_TRUE(object->IsDeleted());
}

TEST_F(ObjectModelTest, ThereIsOneActiveProjectMadeOnDemand) {
    CProject& project = Project();
    EXPECT_TRUE(CProject::HasCurrentActiveInstance());
    // A second request returns the existing project instead of making another.
    EXPECT_EQ(&Project(), &project);
    EXPECT_TRUE(project.IsTypeOf(CProject::CLASS_ID));
    EXPECT_TRUE(project.IsSingleton());
    EXPECT_EQ(CHandleRegistry::Instance().Find(project.GetObjectHandle()), &project);

    const StcHandle old = project.GetObjectHandle();
    // The deleted project has not been collected yet, but it must stop being the active one at
    // once.
    project.MarkDelete();
    EXPECT_FALSE(CProject::HasCurrentActiveInstance());
    // The next request makes a new project, told from the old one by its handle.
    EXPECT_NE(Project().GetObjectHandle(), old);
}

}  // namespace
}  // namespace zel::test
