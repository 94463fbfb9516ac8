// The links' cells keep relations by small codes and other ends by numbers: what is seen through them
// must not depend on the order codes and numbers were given in.
#include "ObjectModelFixture.h"

#include <framework/CZelRunTimeError.h>

#include <cstdio>
#include <cstdlib>

namespace zel::test {
namespace {

using framework::CScriptable;
using framework::CSafePoint;
using framework::CZelRunTimeError;
using framework::RelationType;
using framework::ScriptableVec;

// Ids no other test links under, so that each is given its code here, the highest first.
constexpr RelationType kHigh{0, 0x7F0001C3};
constexpr RelationType kMiddle{0, 0x7F0001C2};
constexpr RelationType kLow{0, 0x7F0001C1};

// An object unlinked from everything hears of its kinds in key order (the direction first, then the
// id), whichever order the ids were first linked in.
TEST_F(ObjectModelTest, AnObjectsKindsComeInKeyOrderWhateverOrderTheirIdsWereFirstLinkedIn) {
    CSampleLeaf& hub = Make<CSampleLeaf>(nullptr);
    CSampleLeaf& other = Make<CSampleLeaf>(nullptr);
    for (const RelationType kind : {kHigh, kMiddle, kLow}) {
        other.AddObject(hub, kind);
        hub.AddObject(other, kind);
    }
    const std::size_t made = hub.GetRelationChanges().size();
    hub.MarkDelete(false);

    const std::vector<RelationType> heard = [&] {
        std::vector<RelationType> kinds;
        for (std::size_t i = made; i < hub.GetRelationChanges().size(); ++i) {
            EXPECT_FALSE(hub.GetRelationChanges()[i].added);
            kinds.push_back(hub.GetRelationChanges()[i].type);
        }
        return kinds;
    }();
    const std::vector<RelationType> keyOrder{kLow, kMiddle, kHigh, {1, kLow.id}, {1, kMiddle.id}, {1, kHigh.id}};
    EXPECT_EQ(heard, keyOrder);
}

// An object freed gives its number back and the next one linked takes it: links made before and after
// still lead to the right objects, from both ends.
TEST_F(ObjectModelTest, LinksLeadToTheirObjectsAfterOthersAreFreedAndNewOnesTakeTheirNumbers) {
    CSampleConfig& parent = Make<CSampleConfig>(nullptr, false);
    CSampleLeaf& related = Make<CSampleLeaf>(nullptr);
    ScriptableVec children;
    for (int i = 0; i < 6; ++i) children.push_back(&Make<CSampleLeaf>(&parent));
    for (const int freed : {4, 1}) {
        CScriptable* child = children[freed];
        children.erase(children.begin() + freed);
        child->MarkDelete();
        CSafePoint::Collect();
    }
    for (int i = 0; i < 3; ++i) children.push_back(&Make<CSampleLeaf>(&parent));
    related.AddObject(*children.back(), kLow);

    EXPECT_EQ(Children(parent, 0), children);
    for (CScriptable* child : children) EXPECT_EQ(child->GetParent(), &parent);
    EXPECT_EQ(related.GetObject(0, kLow), children.back());
    EXPECT_EQ(children.back()->GetObject(0, {1, kLow.id}), &related);
}

// Links go under a few hundred relation ids at most: past them a link is refused with a clear error
// and both ends keep the links they had. Run apart, as the codes given stay given.
TEST_F(ObjectModelTest, LinksUnderTooManyRelationIdsAreRefusedAndLeaveBothEndsAsTheyWere) {
    CSampleLeaf& a = Make<CSampleLeaf>(nullptr);
    CSampleLeaf& b = Make<CSampleLeaf>(nullptr);
    a.AddObject(b, kLow);
    const auto linkUntilRefused = [&] {
        for (framework::RelationId id = 0x7E000000;; ++id) {
            try {
                a.AddObject(b, {0, id});
            } catch (const CZelRunTimeError& error) {
                const bool keptBoth = a.GetObject(0, kLow) == &b && b.GetObject(0, {1, kLow.id}) == &a &&
                                      !a.ContainsObject(b, {0, id}) && !b.ContainsObject(a, {1, id});
                std::fprintf(stderr, "%s%s\n", error.what(), keptBoth ? ", both ends kept" : "");
                std::_Exit(0);
            }
        }
    };
    EXPECT_EXIT(linkUntilRefused(), ::testing::ExitedWithCode(0),
                "Links cannot be made under more than 256 relation ids, both ends kept");
}

}  // namespace
}  // namespace zel::test
