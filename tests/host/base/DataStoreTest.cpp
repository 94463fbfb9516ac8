/*
 * Checks where an object's property values live: reads fall through to its class's shared
 * archetype store until a differing write, or a lookup of the generated name, gives the object an
 * entry of its own. The tests go through typed accessors, names and ids, then look into the
 * object's data store with HasOwnCopy, GetOwnCount and GetProperty to see whether a value is
 * shared, held in place or copied. A ChangeListener counts notifications, so it is registered
 * before the writes it should see. The last test works on a bare DataStore merged from the
 * archetype.
 */
#include "ObjectModelFixture.h"

#include <framework/CMetaClass.h>
#include <framework/CowDataStore.h>
#include <framework/DataStore.h>
#include <framework/PropertyT.h>

#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace zel::test {
namespace {

using namespace zel::framework;

const ArchetypeDataStore& SampleArchetype() { return *CSampleConfig::GetMetaClassStatic().GetArchetypeDataStore(); }

// Reads the archetype itself and not through an object. The cast to a reference throws
// std::bad_cast if the property holds another type, so a changed type fails the test rather than
// giving a wrong number.
std::uint32_t ArchetypeRetryCount() {
    return dynamic_cast<const PropertyT<unsigned int>&>(*SampleArchetype().GetProperty(CSampleConfig::PROP_RETRY_COUNT))
        .GetValue();
}

TEST_F(ObjectModelTest, FreshObjectReadsTheArchetypeDefaults) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    const struct {
        const char* name;
        PropId id;
        const char* text;
    } defaults[] = {
        {"RetryCount", CSampleConfig::PROP_RETRY_COUNT, "3"},
        {"Mode", CSampleConfig::PROP_MODE, "MODE_A"},
        {"Lines", CSampleConfig::PROP_LINES, ""},
        {"Enabled", CSampleConfig::PROP_ENABLED, "true"},
        {"Gateway", CSampleConfig::PROP_GATEWAY, "192.0.2.1"},
        {"Active", CScriptable::PROP_ACTIVE, "true"},
    };
    for (const auto& d : defaults) {
        EXPECT_EQ(config.Get(d.name), d.text) << d.name;
        EXPECT_FALSE(config.GetDataStore().HasOwnCopy(d.id)) << d.name;
    }
    EXPECT_EQ(config.GetRetryCount(), 3u);
    EXPECT_EQ(config.GetMode(), 0u);
    EXPECT_TRUE(config.GetEnabled());
    EXPECT_EQ(config.GetGateway(), common::CIpAddress(192, 0, 2, 1));
    EXPECT_TRUE(config.GetLines().IsEmpty());
    // The default name ends in a number that differs between objects, so it is left out of the
    // table above and only its beginning is compared.
    EXPECT_EQ(config.GetName().rfind("SampleConfig ", 0), 0u) << config.GetName();
    EXPECT_FALSE(config.IsSingleton());
    EXPECT_EQ(&config.GetMetaClass(), &CSampleConfig::GetMetaClassStatic());
}

TEST_F(ObjectModelTest, DerivedObjectHasTheMergedAncestorProperties) {
    CSampleDerived& derived = Make<CSampleDerived>(nullptr);
    EXPECT_EQ(derived.GetExtra(), 7u);
    EXPECT_EQ(derived.GetRetryCount(), 3u);
    EXPECT_EQ(derived.Get("Mode"), "MODE_A");
    EXPECT_TRUE(derived.GetActive());
    const ArchetypeDataStore& archetype = *CSampleDerived::GetMetaClassStatic().GetArchetypeDataStore();
    // Own includes the inherited properties, since they are merged into the derived class's own
    // archetype; a property added to this class or to an ancestor changes the eight.
    EXPECT_EQ(archetype.GetOwnCount(), 8u);
    EXPECT_EQ(archetype.GetMetaClass(), &CSampleDerived::GetMetaClassStatic());

    const struct {
        ClassId classId;
        bool expected;
    } types[] = {{CSampleDerived::CLASS_ID, true}, {CSampleConfig::CLASS_ID, true}, {CScriptable::CLASS_ID, true},
                 {CSampleLeaf::CLASS_ID, false}, {CProject::CLASS_ID, false}};
    for (const auto& t : types) EXPECT_EQ(derived.IsTypeOf(t.classId), t.expected) << std::hex << t.classId;
    EXPECT_EQ(derived.GetClassId(), CSampleDerived::CLASS_ID);
}

TEST_F(ObjectModelTest, WritingOneObjectLeavesOthersAndTheArchetypeUnchanged) {
    CSampleConfig& written = Make<CSampleConfig>(nullptr);
    CSampleConfig& untouched = Make<CSampleConfig>(nullptr);
    written.SetRetryCount(50);
    written.GetLines().Add("only here");

    EXPECT_EQ(written.GetRetryCount(), 50u);
    EXPECT_EQ(untouched.GetRetryCount(), 3u);
    EXPECT_EQ(ArchetypeRetryCount(), 3u);
    EXPECT_EQ(written.GetLines().Count(), 1u);
    // Read through GetConstLines because GetLines hands out a list that can be written to, and the
    // last check needs this object to have no copy of its own.
    EXPECT_TRUE(untouched.GetConstLines().IsEmpty());
    EXPECT_TRUE(written.GetDataStore().HasOwnCopy(CSampleConfig::PROP_RETRY_COUNT));
    EXPECT_FALSE(untouched.GetDataStore().HasOwnCopy(CSampleConfig::PROP_RETRY_COUNT));
    EXPECT_FALSE(untouched.GetDataStore().HasOwnCopy(CSampleConfig::PROP_LINES));
}

// A write equal to the value in force is not stored, whether it comes through the typed setter or
// as text, so writing the defaults 3 and true leaves the object reading the archetype.
TEST_F(ObjectModelTest, StoringTheCurrentValueCopiesNothing) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    config.SetRetryCount(3);
    config.Set("Enabled", "true");
    EXPECT_FALSE(config.GetDataStore().HasOwnCopy(CSampleConfig::PROP_RETRY_COUNT));
    EXPECT_FALSE(config.GetDataStore().HasOwnCopy(CSampleConfig::PROP_ENABLED));
}

// A small value written is held in the object's list with no property of its own, reads back as any
// value does, and leaves the list when it is written back to the class default.
TEST_F(ObjectModelTest, SmallValuesAreHeldInPlaceUntilTheyAreTheDefaultAgain) {
    const struct {
        const char* name;
        PropId id;
        const char* text;
    } writes[] = {
        {"Gateway", CSampleConfig::PROP_GATEWAY, "10.1.2.3"}, {"Mode", CSampleConfig::PROP_MODE, "MODE_C"},
        {"RetryCount", CSampleConfig::PROP_RETRY_COUNT, "77"}, {"Enabled", CSampleConfig::PROP_ENABLED, "false"},
        {"Active", CScriptable::PROP_ACTIVE, "false"},
    };
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    // A copy among the values held in place: the entries move around it as they come and go.
    config.GetLines().Add("kept");
    ChangeListener listener;
    std::vector<std::string> defaults;
    for (const auto& w : writes) {
        config.RegisterPropertyChangeDelegate(w.id, listener.Delegate());
        defaults.push_back(config.Get(w.name));
        config.Set(w.name, w.text);
    }
    EXPECT_EQ(listener.Calls().size(), std::size(writes));
    for (const auto& w : writes) {
        EXPECT_EQ(config.Get(w.name), w.text) << w.name;
        EXPECT_TRUE(config.GetDataStore().HasOwnCopy(w.id)) << w.name;
        // HasOwnCopy is true for a value held in place, yet GetProperty gives null for it, so a
        // caller may not take the first as a promise of the second.
        EXPECT_EQ(std::as_const(config).GetDataStore().GetProperty(w.id), nullptr) << w.name;
    }
    EXPECT_EQ(config.GetGateway(), common::CIpAddress(10, 1, 2, 3));
    EXPECT_EQ(config.GetMode(), 2u);
    EXPECT_EQ(config.GetRetryCount(), 77u);
    EXPECT_FALSE(config.GetEnabled());
    EXPECT_FALSE(config.GetActive());

    // Gateway and RetryCount are restored here by typed setters, so the loop after them finds
    // these two at their defaults and changes only the other three. That makes 2 + 3 = 5 more
    // notifications on top of the first 5, which is twice the number of writes.
    config.SetGateway(common::CIpAddress(192, 0, 2, 1));
    config.SetRetryCount(3);
    for (std::size_t i = 0; i < std::size(writes); ++i) config.Set(writes[i].name, defaults[i]);
    EXPECT_EQ(listener.Calls().size(), 2 * std::size(writes));
    for (std::size_t i = 0; i < std::size(writes); ++i) EXPECT_EQ(config.Get(writes[i].name), defaults[i]) << writes[i].name;
    EXPECT_EQ(config.GetDataStore().GetOwnCount(), 1u);
    ASSERT_EQ(config.GetLines().Count(), 1u);
    EXPECT_EQ(config.GetLines().GetAt(0), "kept");
}

TEST_F(ObjectModelTest, ManyObjectsShareTheArchetype) {
    CScriptable& parent = Make<CScriptable>(nullptr);
    for (int i = 0; i < 2000; ++i) Make<CSampleLeaf>(&parent);
    const ScriptableVec leaves = Children(parent, CSampleLeaf::CLASS_ID);
    ASSERT_EQ(leaves.size(), 2000u);
    // Not even the default name is held by an object never read by it.
    for (const CScriptable* leaf : leaves) ASSERT_EQ(leaf->GetDataStore().GetOwnCount(), 0u);
}

TEST_F(ObjectModelTest, TheDefaultNameReadsAlikeEverywhereAndIsCopiedOnlyWhenLookedUp) {
    CSampleLeaf& first = Make<CSampleLeaf>(nullptr);
    CSampleLeaf& second = Make<CSampleLeaf>(nullptr);
    const std::string name = first.GetName();
    ASSERT_EQ(name.rfind("SampleLeaf ", 0), 0u) << name;
    // The prefix with its space is 11 characters, so substr(11) leaves the number: after
    // SampleLeaf 41 the next object reads SampleLeaf 42.
    EXPECT_EQ(second.GetName(), "SampleLeaf " + std::to_string(std::stoul(name.substr(11)) + 1));
    // GetName gives the text without leaving it in the store. The lookups below do leave a copy,
    // and repeating them adds no second entry.
    EXPECT_FALSE(first.GetDataStore().HasOwnCopy(CScriptable::PROP_NAME));

    EXPECT_EQ(first.Get("Name"), name);
    EXPECT_EQ(first.GetValue<std::string>(CScriptable::PROP_NAME), name);
    EXPECT_EQ(first.GetString(CScriptable::PROP_NAME), name);
    EXPECT_EQ(first.GetName(), name);
    EXPECT_TRUE(first.GetDataStore().HasOwnCopy(CScriptable::PROP_NAME));
    EXPECT_EQ(first.GetDataStore().GetOwnCount(), 1u);
}

TEST_F(ObjectModelTest, ReplacingTheDefaultNameNotifiesAsAnyChangeDoes) {
    CSampleLeaf& renamed = Make<CSampleLeaf>(nullptr);
    CSampleLeaf& keeping = Make<CSampleLeaf>(nullptr);
    ChangeListener listener;
    renamed.RegisterPropertyChangeDelegate(CScriptable::PROP_NAME, listener.Delegate());
    keeping.RegisterPropertyChangeDelegate(CScriptable::PROP_NAME, listener.Delegate());

    // The default name is not in the object's store at this point, but setting the name to that
    // same text still counts as no change.
    keeping.SetName(keeping.GetName());
    EXPECT_TRUE(listener.Calls().empty());
    renamed.SetName("");
    ASSERT_EQ(listener.Calls().size(), 1u);
    EXPECT_EQ(listener.Calls()[0], ChangeListener::Call(&renamed, CScriptable::PROP_NAME));
    EXPECT_EQ(renamed.GetName(), "");
    EXPECT_EQ(renamed.Get("Name"), "");
    renamed.Set("Name", "port 7");
    EXPECT_EQ(renamed.GetName(), "port 7");
    EXPECT_EQ(listener.Calls().size(), 2u);

    // Named before its default was ever read, an object holds the new name alone.
    CSampleLeaf& named = Make<CSampleLeaf>(nullptr);
    named.RegisterPropertyChangeDelegate(CScriptable::PROP_NAME, listener.Delegate());
    named.Set(CScriptable::PROP_NAME, "device 1");
    EXPECT_EQ(listener.Calls().size(), 3u);
    EXPECT_EQ(named.GetName(), "device 1");
    EXPECT_EQ(named.GetDataStore().GetOwnCount(), 1u);
}

// A name of up to eleven characters is held in the object's list with no property of its own, a longer
// one in a copy; either reads back alike on every path, and every change is notified once, whichever
// way the text moves between the entry and a copy.
TEST_F(ObjectModelTest, ShortTextsAreHeldInPlaceAndLongerOnesInACopy) {
    const struct {
        const char* text;
        bool inPlace;
    } names[] = {
        {"h1", true}, {"eleven char", true}, {"twelve chars", false}, {"a name far longer than any entry", false},
        {"abc", true}, {"abcd", true}, {"", true},
    };
    CSampleLeaf& renamed = Make<CSampleLeaf>(nullptr);
    ChangeListener listener;
    renamed.RegisterPropertyChangeDelegate(CScriptable::PROP_NAME, listener.Delegate());
    std::size_t changes = 0;
    for (const auto& n : names) {
        CSampleLeaf& fresh = Make<CSampleLeaf>(nullptr);
        fresh.RegisterPropertyChangeDelegate(CScriptable::PROP_NAME, listener.Delegate());
        fresh.SetName(n.text);
        renamed.Set("Name", n.text);
        // One change for each of the two objects; setting the same text again below adds none, so
        // the seven names end at 14 calls.
        changes += 2;
        EXPECT_EQ(listener.Calls().size(), changes) << n.text;
        renamed.SetName(n.text);
        EXPECT_EQ(listener.Calls().size(), changes) << n.text;
        for (const CScriptable* object : {static_cast<const CScriptable*>(&fresh), static_cast<const CScriptable*>(&renamed)}) {
            EXPECT_EQ(object->GetName(), n.text);
            EXPECT_EQ(object->Get("Name"), n.text);
            EXPECT_EQ(object->GetString(CScriptable::PROP_NAME), n.text);
            EXPECT_EQ(object->GetValue<std::string>(CScriptable::PROP_NAME), n.text);
        }
        // Checked after the four reads, so it also shows that reading a text held in place by
        // those paths makes no property for it. How the renamed object holds a short text that
        // follows a long one is left open.
        const bool copied = fresh.GetDataStore().HasOwnCopy(CScriptable::PROP_NAME) &&
                            fresh.GetDataStore().GetProperty(CScriptable::PROP_NAME) != nullptr;
        EXPECT_EQ(copied, !n.inPlace) << n.text;
        // The class default's own text leaves the list.
        EXPECT_EQ(fresh.GetDataStore().GetOwnCount(), *n.text ? 1u : 0u) << n.text;
    }
}

TEST_F(ObjectModelTest, MergeAddsOnlyWhatTheStoreLacks) {
    const CMetaProperty* retry = CSampleConfig::GetMetaClassStatic().FindProperty(CSampleConfig::PROP_RETRY_COUNT);
    DataStore store;
    // Present before the merge, so the archetype's 3 must not replace it; the merged count equals
    // the archetype's because this property is counted once.
    store.AddProperty(new PropertyT<unsigned int>(9, retry), false);
    store.Merge(SampleArchetype());
    EXPECT_EQ(store.GetOwnCount(), SampleArchetype().GetOwnCount());
    // Looks the property up on each call, as an AddProperty with true may put another object in
    // place of the one read before.
    const auto value = [&store] {
        return dynamic_cast<const PropertyT<unsigned int>&>(*store.GetProperty(CSampleConfig::PROP_RETRY_COUNT)).GetValue();
    };
    EXPECT_EQ(value(), 9u);

    // The flag decides what happens when the id is already held: with false the 9 stays, with true
    // the 11 takes its place. A null property is ignored even with true, so the count stands.
    store.AddProperty(new PropertyT<unsigned int>(10, retry), false);
    EXPECT_EQ(value(), 9u);
    store.AddProperty(new PropertyT<unsigned int>(11, retry), true);
    EXPECT_EQ(value(), 11u);
    store.AddProperty(nullptr, true);
    EXPECT_EQ(store.GetOwnCount(), SampleArchetype().GetOwnCount());
    EXPECT_EQ(store.GetProperty(PropId{0x7F00FFFF}), nullptr);
}

}  // namespace
}  // namespace zel::test
