/*
 * Drives L3Helper::DoVerification over one transmit block from port A to port B and checks what
 * the run issues, reports and leaves behind. SetUp plants recognisable user settings, Run makes
 * the call with the fixture's lists, and the Expect helpers read the settings and the result
 * objects back. A CommandRuns object that lives across the call records the command classes in
 * order. The pass or fail status is held by the status manager singleton under the command's
 * handle and class, so each test that reads it sets it to a known value first.
 */
#include "L3LearningFixture.h"

#include <core/CResultDataSet.h>
#include <core/CResultDataSetSubscribeCommand.h>
#include <core/CResultDataSetUnsubscribeCommand.h>
#include <core/CResultQuery.h>
#include <framework/CCommandStatusManager.h>
#include <l2l3/CStreamBlockStartCommand.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;

// The l3Mode for which the phases run. With mode 1, tried below, the run logs one line and issues
// no command.
constexpr int kL3 = 2;

// A transmit block on port A that port B receives, and the command whose status the run sets.
class VerificationRun : public L3LearningFixture {
protected:
    void SetUp() override {
        L3LearningFixture::SetUp();
        CStreamBlock& tx = TxBlock(m_tx, "02:00:00:00:01:01", "02:00:00:00:0f:01", "10.0.0.2", "10.0.1.2", "10.0.0.1");
        // The burst size of 9 and the two different duration modes below are what
        // ExpectUserSettings looks for after a run. As the ports differ in mode, settings put back
        // on the wrong port would show as well.
        tx.SetBurstSize(9);
        ExpectReceivedBy(tx, m_rx);
        m_txBlocks = {&tx};
        ConfigOf(m_tx).SetDurationMode(CGeneratorConfig::DURATION_SECONDS);
        ConfigOf(m_rx).SetDurationMode(CGeneratorConfig::DURATION_CONTINUOUS);
        m_command = dynamic_cast<framework::CCommand*>(
            framework::CScriptableCreator::Create(l2l3::CStreamBlockStartCommand::CLASS_ID, nullptr, true, true, 0));
    }

public:
    // Only the option and the mode vary between tests. The argument test calls DoVerification
    // itself, because this wrapper passes a port and a command that exist.
    void Run(int option, int l3Mode = kL3) {
        L3Helper::DoVerification(&m_tx, m_command, m_txBlocks, m_rxPorts, m_created, m_rxPortBlocks, 100, 2, option,
                                 l3Mode, true);
    }
    bool Status() const {
        return framework::CCommandStatusManager::Instance().GetCommandStatus(m_command->GetObjectHandle(),
                                                                            m_command->GetClassId());
    }
    void SetStatus(bool passed) {
        framework::CCommandStatusManager::Instance().SetCommandStatus(m_command->GetObjectHandle(),
                                                                     m_command->GetClassId(), passed);
    }
    // Compares against the literals of SetUp, so it holds after a run only if whatever the run
    // changed for its own use has been put back, whether it passed or threw.
    void ExpectUserSettings() const {
        EXPECT_EQ(ConfigOf(m_tx).GetDurationMode(), CGeneratorConfig::DURATION_SECONDS);
        EXPECT_EQ(ConfigOf(m_rx).GetDurationMode(), CGeneratorConfig::DURATION_CONTINUOUS);
        EXPECT_EQ((*m_txBlocks.begin())->GetBurstSize(), 9);
    }
    // The data set and its two queries under the project, as the run leaves them.
    static void ExpectResultObjectsLeft(std::size_t runs) {
        // Counts the live objects first and then the data sets under the project. Equal numbers
        // mean that no data set lives on outside the project. Three runs, for example, must leave
        // 3 data sets and 6 queries.
        EXPECT_EQ(LiveObjectsOf(core::CResultDataSet::CLASS_ID), runs);
        EXPECT_EQ(LiveObjectsOf(core::CResultQuery::CLASS_ID), 2 * runs);
        framework::ScriptableVec dataSets;
        Project().GetObjects(dataSets, core::CResultDataSet::CLASS_ID);
        EXPECT_EQ(dataSets.size(), runs);
    }

    // Both ports are made while the fixture object is constructed, which is before SetUp runs, so
    // SetUp can already build the block and the generator settings on them.
    core::CPort& m_tx = MakeTrafficPort("Port A", "//1/1/1");
    core::CPort& m_rx = MakeTrafficPort("Port B", "//1/1/2");
    framework::CCommand* m_command = nullptr;
};

TEST_F(VerificationRun, EachOptionRunsItsPhasesBetweenSubscriptionAndUnsubscriptionsAndPasses) {
    struct Case {
        int option;
        std::size_t txStarts;
        std::size_t rxStarts;
        std::size_t unsubscriptions;
    };
    // Option 0 starts only the generator of port A, option 1 only that of port B, and option 2
    // both. Having two phases, option 2 also unsubscribes twice, though it subscribes once.
    for (const Case& c : {Case{0, 1, 0, 1}, Case{1, 0, 1, 1}, Case{2, 1, 1, 2}}) {
        SCOPED_TRACE(c.option);
        // The command is shared by the three passes of the loop. Without this reset the pass of
        // option 0 would satisfy the status check of options 1 and 2.
        SetStatus(false);
        // Each option begins with both generators stopped, whatever state the option before it
        // left them in.
        for (core::CPort* port : {&m_tx, &m_rx})
            GeneratorOf(*port).Set(l2l3::CGenerator::PROP_STATE, l2l3::CGenerator::STATE_STOPPED);
        CommandRuns runs;
        std::size_t txStarts = 0;
        std::size_t rxStarts = 0;
        // Counts starts per port by comparing the first generator handle of each start command.
        // Other commands return early, and a comparison adds 1 or 0 to its counter.
        runs.onRun = [&](framework::CCommand& command) {
            if (!command.IsTypeOf(l2l3::CGeneratorStartCommand::CLASS_ID)) return;
            const auto& start = dynamic_cast<l2l3::CGeneratorStartCommand&>(command);
            const std::uint32_t generator = start.GetGeneratorList().GetAt(0);
            txStarts += generator == GeneratorOf(m_tx).GetObjectHandle();
            rxStarts += generator == GeneratorOf(m_rx).GetObjectHandle();
        };
        ClearLog();

        Run(c.option);

        EXPECT_EQ(runs.Of(core::CResultDataSetSubscribeCommand::CLASS_ID), 1u);
        EXPECT_EQ(runs.Of(core::CResultDataSetUnsubscribeCommand::CLASS_ID), c.unsubscriptions);
        // The first and the last recorded command bracket the run, so the generator starts counted
        // above lie between subscription and final unsubscription.
        EXPECT_EQ(runs.classes.front(), core::CResultDataSetSubscribeCommand::CLASS_ID);
        EXPECT_EQ(runs.classes.back(), core::CResultDataSetUnsubscribeCommand::CLASS_ID);
        EXPECT_EQ(txStarts, c.txStarts);
        EXPECT_EQ(rxStarts, c.rxStarts);
        EXPECT_TRUE(Status());
        EXPECT_EQ(Lines(kDevLog, LOG_INFO).back(), "Verification on StreamBlock is successful");
        ExpectUserSettings();
    }
    // Result objects are not removed between options, so they add up over the loop.
    ExpectResultObjectsLeft(3);
}

TEST_F(VerificationRun, AnotherLearningModeWritesItsFirstLineOnly) {
    SetStatus(false);
    CommandRuns runs;
    // Option 2 would run both phases in mode kL3, so the empty command list is due to the mode
    // alone.
    Run(2, 1);
    EXPECT_TRUE(runs.classes.empty());
    EXPECT_FALSE(Status());
    EXPECT_EQ(Lines(kDevLog, LOG_INFO), std::vector<std::string>{"DoVerification on StreamBlock"});
    ExpectResultObjectsLeft(0);
}

TEST_F(VerificationRun, AFailedPhaseIsNoPassLeavesNoSubscriptionAndPutsTheUsersSettingsBack) {
    struct Case {
        int option;
        framework::ClassId failing;
    };
    const Case cases[] = {{0, core::CApplyToILCommand::CLASS_ID},
                          {2, core::CApplyToILCommand::CLASS_ID},
                          {1, l2l3::CGeneratorStartCommand::CLASS_ID}};
    std::size_t runsMade = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Starting from a pass proves that the failing run itself writes the fail status.
        SetStatus(true);
        CommandRuns runs;
        // Declared inside the loop so that it ends with its case and the next case fails only at
        // its own command class.
        const ScopedCommandFailure failure(c.failing, "no IL");
        EXPECT_ANY_THROW(Run(c.option));
        // A run that throws still leaves its data set and two queries, so it counts like a
        // completed one.
        ++runsMade;
        EXPECT_FALSE(Status());
        EXPECT_EQ(runs.classes.back(), core::CResultDataSetUnsubscribeCommand::CLASS_ID);
        ExpectUserSettings();
        ExpectResultObjectsLeft(runsMade);
    }
}

TEST_F(VerificationRun, BadArgumentsFailClearlyBeforeAnythingIsMade) {
    struct Case {
        int option;
        bool noCommand;
        bool noPort;
        const char* text;
    };
    // The first two cases use the valid option 2, so only the null pointer can be the cause. The
    // other two take the values just outside the range 0 to 2.
    const Case cases[] = {
        {2, true, false, "arp:Validate on DoVerification: command object is NULL"},
        {2, false, true, "arp:Validate on DoVerification: port object is NULL"},
        {3, false, false, "arp:Validate on DoVerification: learning option 3 is not 0, 1 or 2\n"},
        {-1, false, false, "arp:Validate on DoVerification: learning option -1 is not 0, 1 or 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CommandRuns runs;
        ExpectRunTimeError(
            [&] {
                L3Helper::DoVerification(c.noPort ? nullptr : &m_tx, c.noCommand ? nullptr : m_command, m_txBlocks,
                                         m_rxPorts, m_created, m_rxPortBlocks, 100, 2, c.option, kL3, true);
            },
            c.text);
        EXPECT_TRUE(runs.classes.empty());
        ExpectResultObjectsLeft(0);
    }
}

}  // namespace
}  // namespace zel::arp::test
