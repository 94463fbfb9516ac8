/*
 * Checks how modifiers are read off one stream block and copied to another, chains included. A
 * table of cases drives the two main tests: a lambda builds the input block, and the row states
 * the references the two collectors must append and the text that must describe the output block.
 * A new row therefore exercises the collectors and the transfer together. Further tests cover an
 * input without modifiers and null blocks. Modifiers are compared by reference or description
 * rather than by pointer, because the output holds copies.
 */
#include "ModRoutinesFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace zel::arp::test {
namespace {

using l2l3::CModifier;
using l2l3::CRangeModifier;
using Modifiers = std::vector<CModifier*>;

// A modifier of no base class: the host makes none, a caller's plug-in may.
class PlainModifier : public CModifier {
public:
    // InitScriptable ties the new object to its block; the callers here get a reference and do not
    // delete it.
    static PlainModifier& Under(l2l3::CStreamBlock& block, const std::string& reference) {
        auto* modifier = new PlainModifier;
        modifier->InitScriptable(0, false, &block, false);
        modifier->SetOffsetReference(reference);
        return *modifier;
    }
};

// Keeps order and duplicates, so a wrong child order or a lost repeat shows in the comparison.
std::vector<std::string> References(const Modifiers& modifiers) {
    std::vector<std::string> references;
    for (const CModifier* modifier : modifiers) references.push_back(modifier->GetOffsetReference());
    return references;
}

class ModifierTransfer : public ModRoutinesFixture {
public:
    // With the values fixed, calls differ only by block and reference. The last three arguments
    // come back in the expected text joined by slashes, as in
    // "02:00:00:00:00:10/00:00:00:00:00:01/4".
    CRangeModifier& Range(l2l3::CStreamBlock& block, const std::string& reference) {
        return AddRangeModifier(block, reference, "02:00:00:00:00:10", "00:00:00:00:00:01", 4);
    }
};

// The two reference lists hold just what the row's own modifiers add; the collector test puts its
// earlier entry in front of them.
struct ChainCase {
    const char* name;
    // Fills the input block.
    std::function<void(ModifierTransfer&, l2l3::CStreamBlock&)> build;
    // Expected from GetBaseModifier. A modifier that is the target of a chain is still listed
    // here.
    std::vector<std::string> base;
    // Expected from GetChainingModifier, with one entry for each link and not for each modifier,
    // so a shared target is repeated.
    std::vector<std::string> chaining;
    // The output's modifiers after the transfer.
    const char* output;
};

// In the output texts a modifier ends with "; " and " > " names the one it is chained to.
const std::vector<ChainCase> kChains = {
    {"one base modifier",
     [](ModifierTransfer& t, l2l3::CStreamBlock& in) { t.Range(in, "eth1.srcMac"); },
     {"eth1.srcMac"},
     {},
     "eth1.srcMac 02:00:00:00:00:10/00:00:00:00:00:01/4; "},
    {"a base modifier beside one of no base class",
     [](ModifierTransfer& t, l2l3::CStreamBlock& in) {
         // Added before the range modifier, so the routines have to step over it rather than stop
         // at it. It appears in no expected list and is not copied to the output.
         PlainModifier::Under(in, "ip_1.destAddr");
         t.Range(in, "eth1.dstMac");
     },
     {"eth1.dstMac"},
     {},
     "eth1.dstMac 02:00:00:00:00:10/00:00:00:00:00:01/4; "},
    {"a chain of three",
     [](ModifierTransfer& t, l2l3::CStreamBlock& in) {
         CRangeModifier& first = t.Range(in, "eth1.srcMac");
         CRangeModifier& second = t.AddRangeModifier(in, "ip_1.sourceAddr", "10.0.0.1", "0.0.0.1", 2);
         CRangeModifier& third = t.AddRangeModifier(in, "ip_1.destAddr", "10.9.0.1", "0.0.1.0", 3);
         // Two links over three modifiers: the base list has three entries, the chaining list just
         // the two targets.
         first.AddChainedModifier(second);
         second.AddChainedModifier(third);
     },
     {"eth1.srcMac", "ip_1.sourceAddr", "ip_1.destAddr"},
     {"ip_1.sourceAddr", "ip_1.destAddr"},
     "eth1.srcMac 02:00:00:00:00:10/00:00:00:00:00:01/4 > ip_1.sourceAddr; "
     "ip_1.sourceAddr 10.0.0.1/0.0.0.1/2 > ip_1.destAddr; ip_1.destAddr 10.9.0.1/0.0.1.0/3; "},
    {"one modifier chained to two",
     [](ModifierTransfer& t, l2l3::CStreamBlock& in) {
         CRangeModifier& a = t.Range(in, "eth1.srcMac");
         CRangeModifier& b = t.Range(in, "eth1.dstMac");
         CRangeModifier& shared = t.AddRangeModifier(in, "ip_1.gateway", "10.0.0.254", "0.0.0.1", 1);
         // Two links lead to one object. The chaining list names ip_1.gateway twice, while the
         // base list and the output have it once, so the transfer must not make a copy per link.
         a.AddChainedModifier(shared);
         b.AddChainedModifier(shared);
     },
     {"eth1.srcMac", "eth1.dstMac", "ip_1.gateway"},
     {"ip_1.gateway", "ip_1.gateway"},
     "eth1.srcMac 02:00:00:00:00:10/00:00:00:00:00:01/4 > ip_1.gateway; "
     "eth1.dstMac 02:00:00:00:00:10/00:00:00:00:00:01/4 > ip_1.gateway; ip_1.gateway 10.0.0.254/0.0.0.1/1; "},
};

TEST_F(ModifierTransfer, TheCollectorsAppendTheBaseAndTheChainedModifiersInChildOrder) {
    l2l3::CStreamBlock& other = MakeStreamBlock(Project(), "Other");
    // Seeds both result lists from an unrelated block; it must still come first afterwards, which
    // shows that the collectors append and do not clear.
    CModifier& earlier = Range(other, "earlier");
    for (const ChainCase& c : kChains) {
        SCOPED_TRACE(c.name);
        l2l3::CStreamBlock& input = MakeStreamBlock(Project(), c.name);
        c.build(*this, input);
        Modifiers base{&earlier};
        Modifiers chaining{&earlier};

        RoutineHelper::GetBaseModifier(&input, base);
        RoutineHelper::GetChainingModifier(&input, chaining);

        std::vector<std::string> expectedBase{"earlier"}, expectedChaining{"earlier"};
        expectedBase.insert(expectedBase.end(), c.base.begin(), c.base.end());
        expectedChaining.insert(expectedChaining.end(), c.chaining.begin(), c.chaining.end());
        EXPECT_EQ(References(base), expectedBase);
        EXPECT_EQ(References(chaining), expectedChaining);
    }
}

TEST_F(ModifierTransfer, TheOutputGetsCopiesChainedAsOnTheInputAfterTheModifiersItHas) {
    for (const ChainCase& c : kChains) {
        SCOPED_TRACE(c.name);
        // New blocks for each row keep one row's modifiers out of the next row's texts.
        l2l3::CStreamBlock& input = MakeStreamBlock(Project(), "Input");
        l2l3::CStreamBlock& output = MakeStreamBlock(Project(), "Output");
        c.build(*this, input);
        // The output's own modifier must stay in front of the copies, unchanged and unchained.
        AddRangeModifier(output, "own", "1", "1", 1);
        const std::string inputBefore = DescribeModifiers(input);

        RoutineHelper::SetModifierOnStreamBlock(&input, &output);

        EXPECT_EQ(DescribeModifiers(output), std::string("own 1/1/1; ") + c.output);
        EXPECT_EQ(DescribeModifiers(input), inputBefore);
        // The description gives a chain target by its reference alone, so a copy still chained to
        // the input's original would read the same. The parent tells the two apart.
        for (const CModifier* copy : output.GetModifiers())
            for (const CModifier* next : copy->GetChainedModifiers())
                EXPECT_EQ(next->GetParent(), &output) << "copies chain to copies";
        EXPECT_TRUE(Logged(kDevLog, LOG_INFO, "SetModifierOnStreamBlock"));
    }
}

TEST_F(ModifierTransfer, AnInputWithoutModifiersLeavesTheOutputAsItWas) {
    l2l3::CStreamBlock& input = MakeStreamBlock(Project(), "Input");
    l2l3::CStreamBlock& output = MakeStreamBlock(Project(), "Output");
    Range(output, "own");
    // One list goes through both collectors, so an entry added by either of them would show.
    Modifiers collected;

    RoutineHelper::GetBaseModifier(&input, collected);
    RoutineHelper::GetChainingModifier(&input, collected);
    RoutineHelper::SetModifierOnStreamBlock(&input, &output);

    EXPECT_TRUE(collected.empty());
    EXPECT_EQ(DescribeModifiers(output), "own 02:00:00:00:00:10/00:00:00:00:00:01/4; ");
    // The text begins with "Error:" but is logged at debug level, and nothing is thrown: an empty
    // input is a permitted case.
    EXPECT_TRUE(Logged(kDevLog, LOG_DEBUG, "Error: There is no modifier on this input streamBlock"));
}

TEST_F(ModifierTransfer, AMissingBlockFailsWithTheRoutinesText) {
    l2l3::CStreamBlock& block = MakeStreamBlock(Project(), "Block");
    Modifiers collected;
    ExpectRunTimeError([&] { RoutineHelper::GetBaseModifier(nullptr, collected); },
                       "arp:Validate on GetBaseModifier: streamBlock object is NULL");
    ExpectRunTimeError([&] { RoutineHelper::GetChainingModifier(nullptr, collected); },
                       "arp:Validate on GetChainingModifier: streamBlock object is NULL");
    // The other argument is a real block, so the text has to name the one that is null.
    ExpectRunTimeError([&] { RoutineHelper::SetModifierOnStreamBlock(nullptr, &block); },
                       "arp:Validate on SetModifierOnStreamBlock: inputStreamBlock object is NULL");
    ExpectRunTimeError([&] { RoutineHelper::SetModifierOnStreamBlock(&block, nullptr); },
                       "arp:Validate on SetModifierOnStreamBlock: outputStreamBlock object is NULL");
}

}  // namespace
}  // namespace zel::arp::test
