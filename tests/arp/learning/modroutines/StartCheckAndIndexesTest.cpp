/*
 * Checks the routine that decides whether learning may start on a stream block, and the one that
 * appends a block's stream index to a list. The start tests share a traffic port and a command
 * whose status flag is set to true beforehand, and they look at the flag, the log lines and the
 * error after a call. A stopped generator clears the flag without an error, while a running
 * generator or a missing object raises an error and leaves the flag set.
 */
#include "ModRoutinesFixture.h"

#include "model/CArpNdConfig.h"
#include "model/CL2LearningConfig.h"

#include <framework/CCommandStatusManager.h>
#include <l2l3/CStreamBlockStartCommand.h>

#include <gtest/gtest.h>

namespace zel::arp::test {
namespace {

using l2l3::CGenerator;

class StartCheck : public ModRoutinesFixture {
protected:
    void SetUp() override {
        ModRoutinesFixture::SetUp();
        m_port = &MakeTrafficPort("Port A", "//1/1/1");
        m_command = dynamic_cast<framework::CCommand*>(
            framework::CScriptableCreator::Create(l2l3::CStreamBlockStartCommand::CLASS_ID, nullptr, true, true, 0));
        // A flag the check must clear, so that leaving it alone shows.
        Statuses().SetCommandStatus(m_command->GetObjectHandle(), m_command->GetClassId(), true);
    }

public:
    // The flag is kept in this shared manager under the command's handle and class id, not in the
    // command object.
    static framework::CCommandStatusManager& Statuses() { return framework::CCommandStatusManager::Instance(); }
    bool CommandFlag() const {
        return Statuses().GetCommandStatus(m_command->GetObjectHandle(), m_command->GetClassId());
    }
    void Start(int mode) { Start(m_port, m_command, mode); }
    // The sets and the map start empty and are dropped afterwards, as the tests look at the port,
    // the command and the mode. Taking both pointers as arguments lets a test pass null for
    // either.
    static void Start(core::CPort* port, framework::CCommand* command, int mode) {
        CLearningCommandHelper::StreamBlockSet tx, rx;
        CLearningCommandHelper::PortSet ports;
        CLearningCommandHelper::PortStreamBlockSetMap portBlocks;
        RoutineHelper::StartLearningOnStreamBlock(port, command, tx, ports, rx, portBlocks, 0, mode, false);
    }
    // Public because case lambdas call it through a StartCheck reference, and a derived test class
    // may not use protected members that way.
    core::CPort& Port() { return *m_port; }
    framework::CCommand* Command() { return m_command; }

private:
    core::CPort* m_port = nullptr;
    framework::CCommand* m_command = nullptr;
};

TEST_F(StartCheck, AStoppedGeneratorClearsTheCommandsFlagAndModeTwoAlsoTellsTheUserWithoutStartingIt) {
    struct Case {
        int mode;
        std::vector<std::string> userLines;
    };
    // Mode 2 alone writes a user line; modes 1 and 0 must leave the user log empty.
    const Case cases[] = {
        {1, {}},
        {2, {"Start L3 learning: Start generator on Port A (//1/1/1)\n"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ClearLog();
        // The previous round cleared the flag, so it is set again or the check below would pass by
        // itself.
        Statuses().SetCommandStatus(Command()->GetObjectHandle(), Command()->GetClassId(), true);

        Start(c.mode);

        EXPECT_FALSE(CommandFlag());
        // The whole list is compared, so an additional debug line fails too. This depends on the
        // log being cleared in each round.
        EXPECT_EQ(Lines(kDevLog, LOG_DEBUG), std::vector<std::string>{"StartLearningOnStreamBlock"});
        EXPECT_EQ(Lines(kUserLog, LOG_INFO), c.userLines);
        // The user line asks for the generator to be started; the routine itself must leave it
        // stopped.
        EXPECT_EQ(GeneratorOf(Port()).GetState(), CGenerator::STATE_STOPPED);
    }
}

TEST_F(StartCheck, ARunningGeneratorFailsBeforeTheCommandsFlagIsTouched) {
    GeneratorOf(Port()).Set(CGenerator::PROP_STATE, CGenerator::STATE_RUNNING);
    const std::string text =
        "Start learning: Generator is running on Port A (//1/1/1) - it should be stopped before start L2 learning \n";

    // Mode 2 is the one that writes a user line when the generator is stopped, so the empty user
    // log below shows that the error comes first.
    ExpectRunTimeError([&] { Start(2); }, text);

    EXPECT_TRUE(CommandFlag());
    EXPECT_EQ(Lines(kDevLog, LOG_ERROR), std::vector<std::string>{"Error: " + text});
    EXPECT_TRUE(Lines(kUserLog, LOG_INFO).empty());
}

TEST_F(StartCheck, EachMissingObjectFailsWithItsTextAndLeavesTheFlag) {
    struct Case {
        const char* text;
        void (*remove)(StartCheck&);
    };
    // The removals pile up, since nothing is put back between rounds. The second row expects its
    // own text although the generator is already gone, and the third although both earlier objects
    // are, so the order of the rows matters: it runs against the order in which the routine looks
    // for the objects.
    const Case cases[] = {
        {"arp:Validate on StartLearningOnStreamBlock: generator object is NULL",
         [](StartCheck& t) { GeneratorOf(t.Port()).MarkDelete(); }},
        {"arp:Validate on StartLearningOnStreamBlock: l2LearningConfig object is NULL",
         [](StartCheck&) { Project().GetObject(CL2LearningConfig::CLASS_ID)->MarkDelete(); }},
        {"arp:Validate on StartLearningOnStreamBlock: arpNdConfig object is NULL",
         [](StartCheck&) { Project().GetObject(CArpNdConfig::CLASS_ID)->MarkDelete(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.remove(*this);
        ClearLog();

        ExpectRunTimeError([&] { Start(1); }, c.text);

        EXPECT_TRUE(CommandFlag());
        // This text is logged as it is thrown, without the "Error: " prefix that the running
        // generator's text gets.
        EXPECT_EQ(Lines(kDevLog, LOG_ERROR), std::vector<std::string>{c.text});
    }
}

TEST_F(StartCheck, AMissingPortOrCommandFailsWithTheRoutinesText) {
    ExpectRunTimeError([&] { Start(nullptr, Command(), 1); },
                       "arp:Validate on StartLearningOnStreamBlock: port object is NULL");
    ExpectRunTimeError([&] { Start(&Port(), nullptr, 1); },
                       "arp:Validate on StartLearningOnStreamBlock: command object is NULL");
    EXPECT_TRUE(CommandFlag());
}

class StreamIndexes : public ModRoutinesFixture {};

TEST_F(StreamIndexes, TheBlocksStreamIndexIsAppendedAfterWhatTheListHeld) {
    core::CPort& port = MakePort("Port A");
    l2l3::CStreamBlock& first = MakeStreamBlock(port, "First");
    l2l3::CStreamBlock& second = MakeStreamBlock(port, "Second");
    // The 7 stands for an entry from an earlier call and must stay in front.
    std::vector<std::uint32_t> indexes{7};

    RoutineHelper::ConvertStreamBlockIndexList(&first, indexes);
    RoutineHelper::ConvertStreamBlockIndexList(&second, indexes);

    EXPECT_EQ(indexes, (std::vector<std::uint32_t>{7, first.GetStreamIndex(), second.GetStreamIndex()}));
    EXPECT_EQ(Lines(kDevLog, LOG_DEBUG),
              (std::vector<std::string>{"ConvertStreamBlockIndexList", "ConvertStreamBlockIndexList"}));
    ExpectRunTimeError([&] { RoutineHelper::ConvertStreamBlockIndexList(nullptr, indexes); },
                       "arp:Validate on ConvertStreamBlockIndexList: streamBlock object is NULL");
    // The failed call has added nothing: the 7 and two indexes make three.
    EXPECT_EQ(indexes.size(), 3u);
}

}  // namespace
}  // namespace zel::arp::test
