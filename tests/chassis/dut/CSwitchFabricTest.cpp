/*
 * Checks MAC learning and ageing on a bare CMacTable first, then a CSwitchFabric that forwards,
 * floods, filters and drops frames between three ports. Times are plain millisecond arguments, so
 * ageing is tested without waiting. Forward learns the source, picks the egress ports and returns
 * them, while counting sinks confirm what was really delivered. The table's state carries over
 * from frame to frame, so the order of calls within a test matters.
 */
#include "chassis/dut/CSwitchFabric.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <stdexcept>
#include <vector>

#include "chassis/frames/CEthernetHeader.h"

namespace zel::chassis {
namespace {

using common::CMacAddress;

const CMacAddress MAC_A("02:10:92:00:00:0a");
const CMacAddress MAC_B("02:10:92:00:00:0b");
const CMacAddress MAC_C("02:10:92:00:00:0c");
const CMacAddress BROADCAST("ff:ff:ff:ff:ff:ff");
const CMacAddress MULTICAST("01:00:5e:00:00:01");

// Zeros fill the frame up to 60 bytes, the Ethernet minimum without its checksum: 46 bytes after
// an untagged 14-byte header, 42 after one with a single tag.
std::vector<std::uint8_t> EthernetFrame(const CMacAddress& destination, const CMacAddress& source,
                                        std::vector<std::uint16_t> vlans = {}) {
    CEthernetHeader header{destination, source, {}, CEthernetHeader::ETHERTYPE_IPV4};
    for (std::uint16_t id : vlans) {
        header.tags.push_back(CVlanTag{CVlanTag::TPID_8021Q, 0, false, id});
    }
    std::vector<std::uint8_t> frame;
    header.Serialize(frame);
    frame.resize(60, 0);
    return frame;
}

// Counts deliveries and ignores time and content, as these tests only ask which ports a frame
// reached.
class CountingSink : public IFrameSink {
public:
    void Deliver(std::uint64_t, std::span<const std::uint8_t>) override { ++frames; }
    int frames = 0;
};

TEST(MacTableTest, LearnsPerVlanAgesOutAndFollowsAStationThatMoved) {
    CMacTable table(1000);
    table.Learn(100, MAC_A, 1, 0);
    table.Learn(200, MAC_A, 2, 0);
    // These three sources must leave no entry: a group address or the zero MAC never names a
    // single station.
    table.Learn(100, MULTICAST, 3, 0);
    table.Learn(100, BROADCAST, 3, 0);
    table.Learn(100, common::CMacAddress(), 3, 0);
    // An entry last seen at 0 with an age limit of 1000 is still good at 999 and gone at 1000.
    EXPECT_EQ(table.Lookup(100, MAC_A, 999), 1u);
    EXPECT_EQ(table.Lookup(200, MAC_A, 999), 2u);
    EXPECT_EQ(table.Lookup(0, MAC_A, 999), std::nullopt) << "untagged is a VLAN of its own";
    EXPECT_EQ(table.Lookup(100, MULTICAST, 0), std::nullopt) << "multicast sources are never learned";
    EXPECT_EQ(table.Lookup(100, common::CMacAddress(), 0), std::nullopt) << "nor is the zero MAC";

    // Learning again both moves the station to port 3 and restarts its age, which now runs out at
    // 500 + 1000 = 1500.
    table.Learn(100, MAC_A, 3, 500);
    EXPECT_EQ(table.Lookup(100, MAC_A, 1499), 3u) << "a station seen again takes its new port and a new age";
    EXPECT_EQ(table.Entries(1000), (std::vector<CMacTable::Entry>{{100, MAC_A, 3, 500}}))
        << "the VLAN 200 entry, last seen at 0, aged out at 1000";
    EXPECT_EQ(table.Lookup(100, MAC_A, 1500), std::nullopt);
    EXPECT_TRUE(table.Entries(1500).empty());
}

TEST(MacTableTest, ListsItsEntriesByVlanThenMac) {
    CMacTable table;
    // Starts with 0xfe so that it sorts after MAC_B only if bytes compare as unsigned; the entries
    // are learned out of order on purpose, so the listing cannot simply follow insertion.
    const CMacAddress high("fe:00:00:00:00:01");
    table.Learn(7, MAC_B, 1, 0);
    table.Learn(0, high, 2, 1);
    table.Learn(7, MAC_A, 3, 2);
    table.Learn(4095, MAC_A, 4, 3);
    table.Learn(0, MAC_B, 5, 4);
    EXPECT_EQ(table.Entries(4), (std::vector<CMacTable::Entry>{{0, MAC_B, 5, 4},
                                                               {0, high, 2, 1},
                                                               {7, MAC_A, 3, 2},
                                                               {7, MAC_B, 1, 0},
                                                               {4095, MAC_A, 4, 3}}));
}

TEST(MacTableTest, ForgetDropsOnlyThatPortsEntries) {
    CMacTable table;
    table.Learn(0, MAC_A, 1, 0);
    table.Learn(0, MAC_B, 2, 0);
    table.Forget(1);
    EXPECT_EQ(table.Lookup(0, MAC_A, 0), std::nullopt);
    EXPECT_EQ(table.Entries(0), (std::vector<CMacTable::Entry>{{0, MAC_B, 2, 0}}));

    table.Learn(0, MAC_A, 1, 5);
    EXPECT_EQ(table.Lookup(0, MAC_A, 5), 1u) << "what the port learns after it left counts again";
    // Only MAC_B, learned on port 2, goes; the entry port 1 learned again at 5 has to survive.
    table.Forget(2);
    EXPECT_EQ(table.Entries(5), (std::vector<CMacTable::Entry>{{0, MAC_A, 1, 5}}));
}

class SwitchFabricTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::uint32_t port : {1u, 2u, 3u}) {
            // Indexing creates the sink in the map. Map elements stay where they are as others are
            // added, so the sink the fabric was given remains the one Delivered reads.
            m_fabric.Attach(port, m_sinks[port]);
        }
        m_fabric.MacTable().SetAgeingMs(1000);
    }
    std::map<std::uint32_t, int> Delivered() const {
        std::map<std::uint32_t, int> delivered;
        for (const auto& [port, sink] : m_sinks) {
            delivered[port] = sink.frames;
        }
        return delivered;
    }

    CSwitchFabric m_fabric;
    std::map<std::uint32_t, CountingSink> m_sinks;
};

TEST_F(SwitchFabricTest, FloodsUntilTheDestinationIsLearnedThenForwardsUntilItAgesOut) {
    struct Step {
        const char* what;
        std::uint32_t ingress;
        CMacAddress destination;
        CMacAddress source;
        std::vector<std::uint16_t> vlans;
        std::uint64_t atMs;
        std::vector<std::uint32_t> egress;
    };
    // One fabric runs through all the steps, so each relies on what the earlier ones taught the
    // table, and they cannot be reordered. Egress ports are listed in ascending order and never
    // include the ingress port.
    const std::vector<Step> steps{
        {"B unknown: flooded", 1, MAC_B, MAC_A, {}, 0, {2, 3}},
        {"A learned on 1: forwarded", 2, MAC_A, MAC_B, {}, 10, {1}},
        {"B learned on 2: forwarded", 1, MAC_B, MAC_A, {}, 20, {2}},
        {"B learned untagged only: flooded on VLAN 100", 1, MAC_B, MAC_A, {100}, 30, {2, 3}},
        {"broadcast: flooded", 2, BROADCAST, MAC_B, {}, 40, {1, 3}},
        {"multicast: flooded", 2, MULTICAST, MAC_B, {}, 50, {1, 3}},
        {"A learned on 1, sent from 1: filtered", 1, MAC_A, MAC_C, {}, 60, {}},
        {"A moved to 3", 3, MAC_B, MAC_A, {}, 70, {2}},
        {"A on 3 now: forwarded there", 2, MAC_A, MAC_B, {}, 80, {3}},
        {"B last seen at 80, aged out at 1080: flooded", 3, MAC_B, MAC_C, {}, 1080, {1, 2}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(m_fabric.Forward(step.ingress, EthernetFrame(step.destination, step.source, step.vlans), step.atMs),
                  step.egress)
            << step.what;
    }
    // Four steps were forwarded to one port and five flooded to two, which makes 4 + 5 * 2 = 14
    // deliveries, split 4, 5 and 5. The filtered step is the tenth and appears in neither counter.
    EXPECT_EQ(Delivered(), (std::map<std::uint32_t, int>{{1, 4}, {2, 5}, {3, 5}}));
    EXPECT_EQ(m_fabric.FramesForwarded(), 4u);
    EXPECT_EQ(m_fabric.FramesFlooded(), 5u);
}

TEST_F(SwitchFabricTest, LearnsFromFramesItConsumesWithoutForwardingThem) {
    m_fabric.Learn(2, EthernetFrame(BROADCAST, MAC_B), 0);
    EXPECT_EQ(Delivered(), (std::map<std::uint32_t, int>{{1, 0}, {2, 0}, {3, 0}}));
    // Going to port 2 alone, rather than to 2 and 3, proves that Learn recorded MAC_B.
    EXPECT_EQ(m_fabric.Forward(1, EthernetFrame(MAC_B, MAC_A), 5), (std::vector<std::uint32_t>{2}));
}

TEST_F(SwitchFabricTest, AShortFrameIsCountedAndDropped) {
    const std::vector<std::uint8_t> runt(10, 0xAB);
    // Ten bytes are less than an Ethernet header, so there is no source to learn. Forward and
    // Learn each count the refusal, which gives the 2 below.
    EXPECT_TRUE(m_fabric.Forward(1, runt, 0).empty());
    m_fabric.Learn(1, runt, 0);
    EXPECT_EQ(m_fabric.FramesRefused(), 2u);
    EXPECT_TRUE(m_fabric.MacTable().Entries(0).empty());
    EXPECT_EQ(Delivered(), (std::map<std::uint32_t, int>{{1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(SwitchFabricTest, ADetachedPortGetsNothingAndItsStationsAreFloodedAgain) {
    m_fabric.Forward(2, EthernetFrame(BROADCAST, MAC_B), 0);
    m_fabric.Detach(2);
    // Detaching must also forget what the port learned. Were MAC_B still listed on port 2, the
    // frame would be sent to a port that is gone instead of being flooded to 3.
    EXPECT_EQ(m_fabric.Forward(1, EthernetFrame(MAC_B, MAC_A), 1), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(m_sinks[2].frames, 0);
}

TEST_F(SwitchFabricTest, ADropRuleLosesEveryNthMatchingFrameAfterLearningItsSource) {
    struct Sent {
        std::uint32_t ingress;
        CMacAddress source;
        std::uint16_t vlanId;
    };
    // A vlanId of 0 stands for an untagged frame here and in the rules below.
    const std::vector<Sent> sequence{{1, MAC_A, 0}, {2, MAC_B, 0}, {1, MAC_A, 100},
                                     {1, MAC_A, 0}, {2, MAC_B, 100}, {1, MAC_A, 0}};
    struct Case {
        const char* what;
        CSwitchFabric::DropRule rule;
        std::vector<std::size_t> lost;
    };
    // The lost numbers are positions in the sequence. The rule counts only frames that match it:
    // port 1 sends 0, 2, 3 and 5, so every 2nd of those loses 2 and 5, and a limit of 2 without a
    // step loses 0 and 2.
    const std::vector<Case> cases{
        {"every frame", {}, {0, 1, 2, 3, 4, 5}},
        {"every 2nd", {.everyNth = 2}, {1, 3, 5}},
        {"every 2nd from port 1", {.everyNth = 2, .ingress = 1}, {2, 5}},
        {"every untagged 2nd", {.everyNth = 2, .vlanId = 0}, {1, 5}},
        {"every frame of VLAN 100", {.vlanId = 100}, {2, 4}},
        {"the first two from port 1", {.limit = 2, .ingress = 1}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSwitchFabric fabric;
        std::map<std::uint32_t, CountingSink> sinks;
        for (std::uint32_t port : {1u, 2u, 3u}) {
            fabric.Attach(port, sinks[port]);
        }
        fabric.SetDropRule(c.rule);
        std::vector<std::size_t> lost;
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            const Sent& sent = sequence[i];
            const std::vector<std::uint16_t> vlans = sent.vlanId ? std::vector<std::uint16_t>{sent.vlanId}
                                                                 : std::vector<std::uint16_t>{};
            const std::vector<std::uint8_t> frame = EthernetFrame(BROADCAST, sent.source, vlans);
            // Broadcasts are flooded to the two other ports, so an empty result can only mean that
            // the rule took the frame.
            if (fabric.Forward(sent.ingress, frame, i).empty()) {
                lost.push_back(i);
            }
        }
        EXPECT_EQ(lost, c.lost);
        EXPECT_EQ(fabric.FramesDropped(), c.lost.size());
        // Each surviving frame reaches two ports: with every 2nd lost, 3 of 6 remain and make 6
        // deliveries.
        EXPECT_EQ(sinks[1].frames + sinks[2].frames + sinks[3].frames, 2 * int(sequence.size() - c.lost.size()))
            << "a lost frame reaches no port";
        // The four are MAC_A and MAC_B, each once untagged and once on VLAN 100. The count holds
        // even in the first case, where not one frame gets through.
        EXPECT_EQ(fabric.MacTable().Entries(10).size(), 4u) << "sources of lost frames are learned too";
    }
}

TEST_F(SwitchFabricTest, AFilteredFrameIsNotCountedByTheRuleAndAClearedRuleLosesNothing) {
    // Puts MAC_A on port 1 before the rule is set, so this frame is not counted by it.
    m_fabric.Forward(1, EthernetFrame(BROADCAST, MAC_A), 0);
    m_fabric.SetDropRule({.everyNth = 2});
    EXPECT_TRUE(m_fabric.Forward(1, EthernetFrame(MAC_A, MAC_C), 1).empty()) << "filtered, not a match";
    // The first match passes and the second is lost. Had the filtered frame counted as the first,
    // this one would be lost instead.
    EXPECT_EQ(m_fabric.Forward(2, EthernetFrame(MAC_A, MAC_B), 2), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(m_fabric.Forward(2, EthernetFrame(MAC_A, MAC_B), 3).empty());
    EXPECT_EQ(m_fabric.FramesDropped(), 1u);

    m_fabric.ClearDropRule();
    // Two frames in a row, because a leftover every-2nd count would lose one of them.
    for (std::uint64_t at : {4u, 5u}) {
        EXPECT_EQ(m_fabric.Forward(2, EthernetFrame(MAC_A, MAC_B), at), (std::vector<std::uint32_t>{1}));
    }
    EXPECT_EQ(m_fabric.FramesDropped(), 1u);
}

TEST_F(SwitchFabricTest, ARuleOfEveryZerothFrameIsRefusedAndTheRuleInForceKept) {
    m_fabric.SetDropRule({.everyNth = 1, .ingress = 1});
    EXPECT_THROW(m_fabric.SetDropRule({.everyNth = 0}), std::invalid_argument);
    // The earlier rule still works in full after the throw: it loses frames from port 1, while
    // those from port 2 pass.
    EXPECT_TRUE(m_fabric.Forward(1, EthernetFrame(BROADCAST, MAC_A), 0).empty());
    EXPECT_EQ(m_fabric.Forward(2, EthernetFrame(BROADCAST, MAC_B), 1), (std::vector<std::uint32_t>{1, 3}));
}

}  // namespace
}  // namespace zel::chassis
