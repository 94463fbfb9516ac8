/*
 * Checks how the active flags of stream blocks are saved, switched off, given back and counted
 * over the ports of a project. The setup has two ports with three blocks, of which A1 and B1 are
 * active and A2 is not. The saved map carries the state between the steps: the save fills it, and
 * the disable and recover steps work from its entries, so a block made after the save is left
 * alone. Counting needs no map and reads the ports' blocks directly.
 */
#include "TrafficFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zel::arp::test {
namespace {

using ActiveMap = CLearningCommandHelper::StreamBlockActiveStateMap;

class ActiveStates : public TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        m_ports = {&MakeTrafficPort("Port A", "//1/1/1"), &MakeTrafficPort("Port B", "//1/1/2")};
        m_blocks = {&MakeBlock(*m_ports[0], "A1", true), &MakeBlock(*m_ports[0], "A2", false),
                    &MakeBlock(*m_ports[1], "B1", true)};
    }

    // In the order A1, A2, B1, so the state after the setup reads true, false, true.
    std::vector<bool> Flags() const {
        std::vector<bool> flags;
        for (const l2l3::CStreamBlock* block : m_blocks) flags.push_back(block->GetActive());
        return flags;
    }

    std::vector<core::CPort*> m_ports;
    std::vector<l2l3::CStreamBlock*> m_blocks;
};

TEST_F(ActiveStates, SaveDisableAndRecoverGiveEveryBlockItsFlagBackAndLeaveLaterBlocksAlone) {
    ActiveMap saved;
    Helper::SaveActiveStateOfStrmBlkOnAllPorts(saved);
    ASSERT_EQ(saved.size(), 3u);
    // Made after the save and so not in the map; the disable step must leave it active.
    l2l3::CStreamBlock& later = MakeBlock(*m_ports[0], "Later", true);
    l2l3::CStreamBlock& ofProject = MakeBlock(Project(), "Project block", true);

    Helper::DisableOriginalStrmBlkOnAllPorts(saved);
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(later.GetActive());

    // Switched off by hand, so a recovery that simply activated the blocks it met would show.
    later.SetActive(false);
    Helper::RecoverOriginalStrmBlkActiveOnAllPorts(saved);
    EXPECT_EQ(Flags(), (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(later.GetActive());
    EXPECT_FALSE(saved.count(&ofProject)) << "only the ports' blocks are recorded";
}

TEST_F(ActiveStates, ABlockRecordedTwiceKeepsItsFirstFlag) {
    ActiveMap saved;
    // A1 is really active, yet the first record says false. Neither the second insert nor the save
    // may replace it; the save adds just A2 and B1, which gives three entries.
    Helper::InsertStrmBlkHandleActiveStateMap(saved, m_blocks[0], false);
    Helper::InsertStrmBlkHandleActiveStateMap(saved, m_blocks[0], true);
    Helper::SaveActiveStateOfStrmBlkOnAllPorts(saved);

    EXPECT_FALSE(saved.at(m_blocks[0]));
    EXPECT_EQ(saved.size(), 3u);
    EXPECT_TRUE(Logged(kDevLog, LOG_DEBUG, "InsertStrmBlkHandleActiveStateMap"));
}

TEST_F(ActiveStates, ABlockThatRefusesItsFlagLeavesNoOtherBlockUnsetAndFailsOnce) {
    struct Case {
        const char* name;
        void (*call)(const ActiveMap&);
        std::vector<bool> before;
        std::vector<bool> others;
    };
    // The starting flags are the opposite of what each call should set. Recover, for example,
    // starts from false, true, false and must bring A2 to false and B1 to true.
    const Case cases[] = {
        {"disable", &Helper::DisableOriginalStrmBlkOnAllPorts, {true, true, true}, {false, false}},
        {"recover", &Helper::RecoverOriginalStrmBlkActiveOnAllPorts, {false, true, false}, {false, true}},
    };
    // The null entry must be passed over without an error of its own.
    const ActiveMap saved{{m_blocks[0], true}, {m_blocks[1], false}, {m_blocks[2], true}, {nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < m_blocks.size(); ++i) m_blocks[i]->SetActive(c.before[i]);
        // Created after the flags are set, since A1 would refuse that change too, and gone at the
        // end of the round so that the next one can set them.
        const Refuser refuser(*m_blocks[0], framework::CScriptable::PROP_ACTIVE);
        Logged().Clear();
        const std::string text = "L2 learning: could not set Active of A1: change refused\n";

        ExpectRunTimeError([&] { c.call(saved); }, text);

        EXPECT_EQ((std::vector<bool>{m_blocks[1]->GetActive(), m_blocks[2]->GetActive()}), c.others);
        EXPECT_TRUE(Logged(kDevLog, LOG_ERROR, "Error: " + text));
    }
}

TEST_F(ActiveStates, CountsAreOfThePortsBlocksAndStartFromZeroOnEveryCall) {
    MakeBlock(Project(), "Project block", false);
    // Starting from 7 shows that the results are overwritten and not added to. A1 and B1 give 2
    // and A2 gives 1; counting the project's inactive block would give 2 there.
    std::uint64_t active = 7;
    std::uint64_t inactive = 7;

    Helper::GetStrmBlkActiveOnAllPort(active, inactive);
    EXPECT_EQ(active, 2u);
    EXPECT_EQ(inactive, 1u);

    Helper::GetStrmBlkActiveOnAllPort(active, inactive);
    EXPECT_EQ(active, 2u);
    EXPECT_EQ(inactive, 1u);
}

TEST_F(ActiveStates, AProjectWithoutPortsCountsNothing) {
    // With the ports go their blocks, so both counts must drop from 3 to zero.
    for (core::CPort* port : m_ports) port->MarkDelete(true, true);
    std::uint64_t active = 3;
    std::uint64_t inactive = 3;

    Helper::GetStrmBlkActiveOnAllPort(active, inactive);

    EXPECT_EQ(active, 0u);
    EXPECT_EQ(inactive, 0u);
}

}  // namespace
}  // namespace zel::arp::test
