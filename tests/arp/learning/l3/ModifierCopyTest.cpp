/*
 * Checks how modifiers are carried from a transmit block to the block made for the receive side,
 * where the addresses have changed places. The tests build a pair of blocks, add range modifiers
 * to one or both, run the copy and compare the references in order. A reference is a header name
 * and a field, such as "ip_1.destAddr", and it is rewritten only if the header is found in the
 * receiving block and that block had no modifiers before the copy.
 */
#include "L3LearningFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using l2l3::CStreamBlock;

std::vector<std::string> References(const CStreamBlock& block) {
    std::vector<std::string> references;
    for (const l2l3::CModifier* modifier : block.GetModifiers()) references.push_back(modifier->GetOffsetReference());
    return references;
}

// A transmit block and the receive-side block made from it, their headers "eth1" and "ip_1" (IPv4)
// or "ip6_1" (IPv6) either as PDU children or only in their frame text.
class ModifierCopy : public L3LearningFixture {
public:
    // The addresses stay IPv4 text even for kIpv6. That does not matter here, since the tests
    // compare references and range values and not the addresses of the frame.
    CStreamBlock& Block(core::CPort& port, bool asChildren, int ipVersion) {
        CStreamBlock& block =
            TxBlock(port, "02:00:00:00:01:01", "02:00:00:00:0f:01", "10.0.0.2", "10.0.1.2", "10.0.0.1", ipVersion);
        if (!asChildren) return block;
        // The frame text is emptied before the headers are added, so that their names can be found
        // only on the child objects.
        block.Set(CStreamBlock::PROP_FRAME_CONFIG, std::string());
        AddHeader(block, "ethernet:EthernetII").SetName("eth1");
        if (ipVersion == kIpv4) AddHeader(block, "ipv4:IPv4").SetName("ip_1");
        if (ipVersion == kIpv6) AddHeader(block, "ipv6:IPv6").SetName("ip6_1");
        return block;
    }
    core::CPort& m_tx = MakeTrafficPort("Port A", "//1/1/1");
    core::CPort& m_rx = MakeTrafficPort("Port B", "//1/1/2");
};

TEST_F(ModifierCopy, ModifiersOnADestinationAddressMoveToTheSourceAddressOfTheReceiveSideBlock) {
    struct Case {
        std::string reference;
        int ipVersion;
        std::string moved;
    };
    // The first two move from destination to source. References already on a source, and the
    // gateway, stay. On IPv6 only the MAC moves: "ip6_1.destAddr" is kept. The last two have no
    // header to match, one because it names none and one because "ip_9" is not in the block, so
    // they are copied as written.
    const Case cases[] = {
        {"ip_1.destAddr", kIpv4, "ip_1.sourceAddr"},
        {"eth1.dstMac", kIpv4, "eth1.srcMac"},
        {"eth1.srcMac", kIpv4, "eth1.srcMac"},
        {"ip_1.sourceAddr", kIpv4, "ip_1.sourceAddr"},
        {"ip_1.gateway", kIpv4, "ip_1.gateway"},
        {"ip6_1.destAddr", kIpv6, "ip6_1.destAddr"},
        {"eth1.dstMac", kIpv6, "eth1.srcMac"},
        {"destAddr", kIpv4, "destAddr"},
        {"ip_9.destAddr", kIpv4, "ip_9.destAddr"},
    };
    for (const bool asChildren : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.reference + (asChildren ? " on header objects" : " in frame text"));
            CStreamBlock& tx = Block(m_tx, asChildren, c.ipVersion);
            CStreamBlock& rx = Block(m_rx, asChildren, c.ipVersion);
            AddRangeModifier(tx, c.reference, "10.0.1.2", "0.0.0.1", 4);

            L3Helper::CopyAndApplyModifierOnNewStreamBlock(&tx, &rx);

            EXPECT_EQ(References(rx), std::vector<std::string>{c.moved});
            // Dropping the reference from the front leaves start, step and count, which the copy
            // must not change even when the reference moves.
            EXPECT_EQ(DescribeModifiers(rx).substr(c.moved.size()), " 10.0.1.2/0.0.0.1/4; ");
            EXPECT_EQ(References(tx), std::vector<std::string>{c.reference}) << "the transmit block is only read";
        }
    }
}

TEST_F(ModifierCopy, EveryModifierOfSeveralIsLookedAtInOrder) {
    CStreamBlock& tx = Block(m_tx, false, kIpv4);
    CStreamBlock& rx = Block(m_rx, false, kIpv4);
    for (const char* reference : {"eth1.srcMac", "ip_1.destAddr", "eth1.dstMac"})
        AddRangeModifier(tx, reference, "1", "1", 1);
    L3Helper::CopyAndApplyModifierOnNewStreamBlock(&tx, &rx);
    EXPECT_EQ(References(rx), (std::vector<std::string>{"eth1.srcMac", "ip_1.sourceAddr", "eth1.srcMac"}));
}

// The same "ip_1.destAddr" would move if the receiving block were empty. Here that block ends with
// two modifiers against the transmit block's one, so the copied one is appended unchanged and its
// own stays in front.
TEST_F(ModifierCopy, AReceiveSideBlockWithModifiersOfItsOwnKeepsEveryReferenceAsCopied) {
    CStreamBlock& tx = Block(m_tx, false, kIpv4);
    CStreamBlock& rx = Block(m_rx, false, kIpv4);
    AddRangeModifier(tx, "ip_1.destAddr", "1", "1", 1);
    AddRangeModifier(rx, "eth1.dstMac", "1", "1", 1);
    L3Helper::CopyAndApplyModifierOnNewStreamBlock(&tx, &rx);
    EXPECT_EQ(References(rx), (std::vector<std::string>{"eth1.dstMac", "ip_1.destAddr"}));
}

// The destination reference already on the receiving block must not be rewritten when there is
// nothing to copy.
TEST_F(ModifierCopy, ATransmitBlockWithoutModifiersLeavesTheOtherAlone) {
    CStreamBlock& tx = Block(m_tx, false, kIpv4);
    CStreamBlock& rx = Block(m_rx, false, kIpv4);
    AddRangeModifier(rx, "eth1.dstMac", "1", "1", 1);
    L3Helper::CopyAndApplyModifierOnNewStreamBlock(&tx, &rx);
    EXPECT_EQ(References(rx), std::vector<std::string>{"eth1.dstMac"});
}

TEST_F(ModifierCopy, ANullBlockFailsWithItsText) {
    CStreamBlock& block = Block(m_tx, false, kIpv4);
    ExpectRunTimeError([&] { L3Helper::CopyAndApplyModifierOnNewStreamBlock(nullptr, &block); },
                       "arp:Validate on CopyAndApplyModifierOnNewStreamBlock: txStreamBlock is NULL");
    ExpectRunTimeError([&] { L3Helper::CopyAndApplyModifierOnNewStreamBlock(&block, nullptr); },
                       "arp:Validate on CopyAndApplyModifierOnNewStreamBlock: rxStreamBlock is NULL");
}

}  // namespace
}  // namespace zel::arp::test
