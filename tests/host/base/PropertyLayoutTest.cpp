// A class's defaults are found by id through their layout, also after the archetype grew.
#include <framework/CMetaProperty.h>
#include <framework/CowDataStore.h>
#include <framework/MetaPropertyInfo.h>
#include <framework/PropertyLayout.h>
#include <framework/PropertyT.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace zel::test {
namespace {

using namespace zel::framework;

// The sets run from no id and one id to 40 neighbours and 16 ids that differ in their top four
// bits only, 0x00000000 to 0xF0000000. A look-up that ignored either end of an id would mix up
// slots in one of them. The slot is the id's index in the list given to Build.
TEST(PropertyLayout, EveryIdFindsItsSlotAndNoOtherIdOne) {
    std::vector<PropId> classLike;
    for (PropId n = 1; n <= 40; ++n) classLike.push_back(0x04002000 + n);
    std::vector<PropId> highBitsOnly;
    for (PropId n = 0; n < 16; ++n) highBitsOnly.push_back(n << 28);
    const std::vector<std::vector<PropId>> idSets = {{}, {0x00001001}, classLike, highBitsOnly};
    for (const auto& ids : idSets) {
        PropertyLayout layout;
        layout.Build(ids);
        EXPECT_EQ(layout.Count(), ids.size());
        for (std::uint32_t slot = 0; slot < ids.size(); ++slot) EXPECT_EQ(layout.SlotOf(ids[slot]), slot) << ids[slot];
        // None of these is in a set, though two come close: 0x04003001 shares its low 12 bits with
        // 0x04002001, and 0x08000000 is one bit away from id 0.
        for (const PropId absent : {PropId{0x04003001}, PropId{0x7F00FFFF}, PropId{1} << 27})
            EXPECT_EQ(layout.SlotOf(absent), PropertyLayout::NONE) << absent;
    }
    EXPECT_EQ(PropertyLayout().SlotOf(0x00001001), PropertyLayout::NONE);
}

// Members are destroyed in reverse order, so the object goes before the archetype it points to,
// and both before the metas their properties were built with.
class ArchetypeLayout : public ::testing::Test {
protected:
    // A deque keeps references to its elements valid when it grows at the end, which a vector
    // would not.
    const CMetaProperty& Meta(PropId id) {
        MetaPropertyInfo info;
        info.id = id;
        info.name = "P" + std::to_string(id);
        m_metas.emplace_back().SetMetaInfo(info);
        return m_metas.back();
    }
    void AddDefault(PropId id, std::uint32_t value, bool replace = false) {
        m_archetype.AddProperty(new PropertyT<std::uint32_t>(value, &Meta(id)), replace);
    }
    // The look-up that is not const gives the object its own copy of a default before the value is
    // set. The id must exist in the object or its archetype, as the result is dereferenced
    // unchecked.
    void Write(PropId id, std::uint32_t value) {
        dynamic_cast<PropertyT<std::uint32_t>&>(*m_object.GetProperty(id, nullptr)).SetValue(value);
    }
    // Reads through the const look-up, which makes no own copy. A missing property reads as 0, so
    // the tests store only values other than 0.
    std::uint32_t Read(PropId id) const {
        const auto* property = dynamic_cast<const PropertyT<std::uint32_t>*>(m_object.GetProperty(id));
        return property ? property->GetValue() : 0;
    }

    std::deque<CMetaProperty> m_metas;
    ArchetypeDataStore m_archetype;
    CowDataStore m_object;
};

TEST_F(ArchetypeLayout, ADefaultAddedOrReplacedAfterALookUpIsFound) {
    AddDefault(20, 2);
    AddDefault(30, 3);
    m_object.SetArchetype(&m_archetype);
    EXPECT_EQ(Read(30), 3u);
    EXPECT_EQ(std::as_const(m_object).GetProperty(10), nullptr);

    // The reads above come first on purpose: anything remembered from them is out of date once 10
    // goes in below 20 and 30.
    AddDefault(10, 1);
    EXPECT_EQ(Read(10), 1u);
    EXPECT_EQ(Read(20), 2u);
    EXPECT_EQ(Read(30), 3u);
    AddDefault(20, 22, true);
    EXPECT_EQ(Read(20), 22u);
    EXPECT_EQ(m_object.GetOwnCount(), 0u);
}

// An object's own copies, and the defaults it reads through, stay found when the archetype grows around
// them and beside an own property the archetype lacks.
TEST_F(ArchetypeLayout, OwnCopiesAndDefaultsAreFoundAfterTheSlotsMoved) {
    AddDefault(20, 2);
    AddDefault(30, 3);
    AddDefault(40, 4);
    m_object.SetArchetype(&m_archetype);
    Write(30, 33);
    Write(40, 44);

    // 10 goes in before all defaults and 25 between 20 and 30, while 30 and 40 already have own
    // copies.
    AddDefault(10, 1);
    AddDefault(25, 5);
    EXPECT_EQ(Read(10), 1u);
    EXPECT_EQ(Read(20), 2u);
    EXPECT_EQ(Read(25), 5u);
    EXPECT_EQ(Read(30), 33u);
    EXPECT_EQ(Read(40), 44u);
    EXPECT_FALSE(m_object.HasOwnCopy(25));
    EXPECT_TRUE(m_object.HasOwnCopy(30));

    m_object.AddProperty(new PropertyT<std::uint32_t>(7, &Meta(5)), false);
    Write(10, 11);
    const std::vector<std::pair<PropId, std::uint32_t>> expected = {{5, 7}, {10, 11}, {20, 2}, {25, 5}, {30, 33}, {40, 44}};
    for (const auto& [id, value] : expected) EXPECT_EQ(Read(id), value) << id;
    // The four are 5, 10, 30 and 40; 20 and 25 are still read from the archetype.
    EXPECT_EQ(m_object.GetOwnCount(), 4u);
    EXPECT_EQ(std::as_const(m_object).GetProperty(15), nullptr);
    EXPECT_FALSE(m_object.HasOwnCopy(15));
}

}  // namespace
}  // namespace zel::test
