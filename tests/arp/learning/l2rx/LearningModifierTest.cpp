/*
 * Checks how a user block's modifiers are carried over to its learning block. The learning frame
 * has the user's addresses swapped, so a modifier on the destination address has to move to the
 * source address, and one that no longer fits is dropped. The tests compare the modifiers'
 * references, which are paths of header and field names such as "eth1.vlans.Vlan1.id". They
 * therefore depend on the header names the fixture gives.
 */
#include "RxLearningFixture.h"

namespace zel::arp::test {
namespace {

using LearningModifiers = RxLearningFixture;

// A user block "eth1" (Ethernet II with VLAN headers) and "ip_1" (IPv4), and its learning block.
class LearningModifierFixture : public RxLearningFixture {
protected:
    // The nesting of the headers sets the references: the tag sits in "vlans", which sits in
    // "eth1", so its id field is "eth1.vlans.Vlan1.id".
    l2l3::CStreamBlock& TaggedUserBlock() {
        l2l3::CStreamBlock& user = AddUserBlock();
        framework::CScriptable& ethernet = AddEthernet(user, "02:10:92:00:00:0a", "02:10:92:00:00:0b");
        framework::CScriptable& vlans = AddPdu(ethernet, "vlans", "vlans");
        AddPdu(vlans, "Vlan", "Vlan1");
        AddPdu(user, "ipv4:IPv4", "ip_1");
        return user;
    }
    // Makes a new user block and a new learning block on each call, so the learning block starts
    // without modifiers and cases cannot affect each other.
    std::vector<std::string> CopiedReferences(const std::vector<std::string>& references, bool copyEncap) {
        l2l3::CStreamBlock& user = TaggedUserBlock();
        for (const std::string& reference : references) AddModifier(user, reference);
        l2l3::CStreamBlock& learning = Builder().AddStreamBlock(RxPort());
        Learning::CopyAndApplyModifierOnNewL2StrmBlk(&user, &learning, copyEncap);
        EXPECT_EQ(References(user), references) << "the user's modifiers are only read";
        return References(learning);
    }
};

TEST_F(LearningModifierFixture, EachCopiedModifierIsKeptRepointedOrDropped) {
    struct Case {
        std::string reference;
        bool copyEncap;
        std::vector<std::string> kept;
    };
    // The destination address's modifier is repointed whether or not the encapsulation is copied,
    // and the source address's is dropped. A VLAN modifier is kept only when the VLAN headers are
    // copied too. The "ip_1.dstMac" and "eth2.dstMac" rows have the right field, but on a header
    // of another class and on a name no header has.
    const std::vector<Case> cases = {
        {"eth1.dstMac", false, {"eth1.srcMac"}},
        {"eth1.dstMac", true, {"eth1.srcMac"}},
        {"eth1.srcMac", true, {}},
        {"eth1.vlans.Vlan1.id", true, {"eth1.vlans.Vlan1.id"}},
        {"eth1.vlans.Vlan1.id", false, {}},
        {"ip_1.destAddr", true, {}},
        {"ip_1.dstMac", true, {}},
        {"eth2.dstMac", true, {}},
        {"eth1.etherType", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference + (c.copyEncap ? " with encapsulation" : " without"));
        EXPECT_EQ(CopiedReferences({c.reference}, c.copyEncap), c.kept);
    }
}

// The middle one of the three modifiers is dropped, so the test shows that removing it neither
// reorders the others nor mixes up their values.
TEST_F(LearningModifierFixture, TheKeptCopiesStayInOrderWithTheirValues) {
    l2l3::CStreamBlock& user = TaggedUserBlock();
    AddModifier(user, "eth1.vlans.Vlan1.id");
    AddModifier(user, "ip_1.sourceAddr");
    // The cast holds because AddModifier creates a range modifier.
    auto& range = static_cast<l2l3::CRangeModifier&>(AddModifier(user, "eth1.dstMac"));
    range.SetData("02:10:92:00:00:0b");
    range.SetStepValue("00:00:00:00:00:01");
    range.SetRecycleCount(16);
    l2l3::CStreamBlock& learning = Builder().AddStreamBlock(RxPort());
    Learning::CopyAndApplyModifierOnNewL2StrmBlk(&user, &learning, true);
    EXPECT_EQ(References(learning), (std::vector<std::string>{"eth1.vlans.Vlan1.id", "eth1.srcMac"}));
    // The last modifier is the repointed one: its reference changed to the source address, while
    // the data, step and recycle count have to be those set for the destination.
    const auto* copy = dynamic_cast<const l2l3::CRangeModifier*>(learning.GetModifiers().back());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetData(), "02:10:92:00:00:0b");
    EXPECT_EQ(copy->GetStepValue(), "00:00:00:00:00:01");
    EXPECT_EQ(copy->GetRecycleCount(), 16u);
}

// The learning block already has a modifier, so after copying it has two against the user's one.
// The copies are then neither repointed nor dropped: "eth1.srcMac" stays, though it would go if
// the counts were equal.
TEST_F(LearningModifierFixture, CopiesAreLeftAsCopiedWhenTheCountsDiffer) {
    l2l3::CStreamBlock& user = TaggedUserBlock();
    AddModifier(user, "eth1.srcMac");
    l2l3::CStreamBlock& learning = Builder().AddStreamBlock(RxPort());
    AddModifier(learning, "eth1.etherType");
    Learning::CopyAndApplyModifierOnNewL2StrmBlk(&user, &learning, false);
    EXPECT_EQ(References(learning), (std::vector<std::string>{"eth1.etherType", "eth1.srcMac"}));
}

TEST_F(LearningModifierFixture, AUserBlockWithoutModifiersGivesNone) {
    EXPECT_EQ(CopiedReferences({}, true), std::vector<std::string>{});
}

TEST_F(LearningModifierFixture, AReferenceNamesAFieldOfAHeaderOfTheClass) {
    l2l3::CStreamBlock& user = TaggedUserBlock();
    struct Case {
        std::string pduClass;
        std::string field;
        std::string reference;
        bool applied;
    };
    // A reference applies when its header exists in the block, is of exactly the given class and
    // the field matches. ".vlans" matches "eth1.vlans.Vlan1.pri", so the field may be followed by
    // a longer path. An unknown header name or an empty reference gives false.
    const std::vector<Case> cases = {
        {"ethernet:EthernetII", ".dstMac", "eth1.dstMac", true},
        {"ethernet:EthernetII", ".vlans", "eth1.vlans.Vlan1.pri", true},
        {"ethernet:EthernetII", ".dstMac", "eth1.srcMac", false},
        {"ethernet:EthernetII", ".dstMac", "ip_1.dstMac", false},
        {"ethernet:ethernetii", ".dstMac", "eth1.dstMac", false},
        {"ipv4:IPv4", ".destAddr", "ip_1.destAddr", true},
        {"ethernet:EthernetII", ".dstMac", "eth9.dstMac", false},
        {"ethernet:EthernetII", ".dstMac", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pduClass + " " + c.field + " " + c.reference);
        EXPECT_EQ(Learning::IsModifierAppliedOnHeaderField(&user, c.pduClass, c.field, c.reference), c.applied);
    }
    // A null block is answered with false, where the copying function throws for one.
    EXPECT_FALSE(Learning::IsModifierAppliedOnHeaderField(nullptr, "ethernet:EthernetII", ".dstMac", "eth1.dstMac"));
}

TEST_F(LearningModifierFixture, ALearningBlockMadeFromARawBlockKeepsTheDestinationModifierOnItsHeader) {
    l2l3::CStreamBlock& user = TaggedUserBlock();
    AddModifier(user, "eth1.dstMac");
    // The two steps are run in sequence: the header is made first, then the modifiers that refer
    // to it. This works because the learning block's header takes over the name "eth1".
    l2l3::CStreamBlock* learning = Learning::CreateL2LearningStrmBlkOnRxPort(&RxPort(), &user, false);
    Learning::CopyAndApplyModifierOnNewL2StrmBlk(&user, learning, false);
    ASSERT_EQ(References(*learning), std::vector<std::string>{"eth1.srcMac"});
    EXPECT_NE(learning->GetPduScriptableByName("eth1"), nullptr) << "the reference names the learning block's header";
}

}  // namespace
}  // namespace zel::arp::test
