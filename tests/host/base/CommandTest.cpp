// Running commands: in the call or from the next pump, failures, auto-destroy against deletion, reset,
// cancellation, the hook before a run and pass/fail verdicts.
#include <framework/CCommand.h>
#include <framework/CCommandErrorException.h>
#include <framework/CCommandStatusManager.h>
#include <framework/CMetaClass.h>
#include <framework/CMetaClassManager.h>
#include <framework/CPassFailCommand.h>
#include <framework/CSafePoint.h>
#include <framework/CTaskManager.h>
#include <framework/CZelRunTimeError.h>

#include "support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zel::framework {
namespace {

// A command made with plain allocation, as the plug-in makes its internal ones; its run is given.
class ScriptedCommand : public CCommand {
public:
    // The run is called from DoRun with the command itself. Whatever it captures by reference must
    // outlive the run, and the destroyed flag must outlive the command, whose destructor writes to
    // it.
    explicit ScriptedCommand(std::function<void(ScriptedCommand&)> run, bool* destroyed = nullptr)
        : m_run(std::move(run)), m_destroyed(destroyed) {}
    ~ScriptedCommand() override {
        if (m_destroyed) *m_destroyed = true;
    }
    bool DoReset() override {
        ++resets;
        return true;
    }
    int resets = 0;

protected:
    void DoRun() override { m_run(*this); }

private:
    std::function<void(ScriptedCommand&)> m_run;
    bool* m_destroyed;
};

class Verdict : public CPassFailCommand {
public:
    explicit Verdict(bool pass) : m_pass(pass) {}

protected:
    bool DoPassFailRun() override { return m_pass; }

private:
    bool m_pass;
};

class CommandTest : public ::testing::Test {
protected:
    // Each test's commands are freed by its end.
    void TearDown() override { CSafePoint::Collect(); }
};

TEST_F(CommandTest, TheClassesAreKnownUnderTheirNames) {
    const CMetaClass* command = CMetaClassManager::Instance().GetClass("framework.Command");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetClassId(), CCommand::CLASS_ID);
    EXPECT_FALSE(command->HasFactory());
    const CMetaClass* passFail = CMetaClassManager::Instance().GetClass("PassFailCommand");
    ASSERT_NE(passFail, nullptr);
    EXPECT_TRUE(passFail->IsTypeOf(CCommand::CLASS_ID));
}

// The run yields before it sets its status, so a final status of done shows that Execute(false)
// came back only once the yield was over and the rest of the run had finished.
TEST_F(CommandTest, ExecuteFalseRunsToTheEndInsideTheCall) {
    std::vector<std::uint8_t> statesSeen;
    auto* command = new ScriptedCommand([&](ScriptedCommand& self) {
        statesSeen.push_back(self.GetState());
        CTaskManager::Instance().CtmYield(100);
        self.SetStatus("done");
    });
    command->InitScriptable(0, true, nullptr, true);
    command->Execute(false);
    EXPECT_EQ(statesSeen, std::vector<std::uint8_t>{CCommand::COMMAND_STATE_RUNNING});
    EXPECT_EQ(command->GetState(), CCommand::COMMAND_STATE_COMPLETED);
    EXPECT_EQ(command->GetStatus(), "done");
    command->MarkDelete();
}

TEST_F(CommandTest, ExecuteFalseLetsTheCommandsExceptionPass) {
    auto* command = new ScriptedCommand([](ScriptedCommand&) { throw CCommandErrorException("Some Arps failed"); });
    EXPECT_THROW(command->Execute(false), CCommandErrorException);
    EXPECT_EQ(command->GetState(), CCommand::COMMAND_STATE_FAILED);
    command->MarkDelete();
}

TEST_F(CommandTest, ExecuteTrueRunsFromTheNextPumpAndItsFailureIsOnlyLogged) {
    testsupport::ScopedLogCapture capture;
    int runs = 0;
    auto* command = new ScriptedCommand([&](ScriptedCommand&) {
        ++runs;
        throw CZelRunTimeError("background failure");
    });
    command->Execute(true);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(command->GetState(), CCommand::COMMAND_STATE_QUEUED);
    // The script throws this same type, so the throw alone does not prove that a queued command
    // refuses a second Execute. The proof comes after the pump: one run in all and one log record,
    // which leaves no room for a run made inside this call.
    EXPECT_THROW(command->Execute(false), CZelRunTimeError);
    // A yield of zero still pumps the queued task. The task's exception does not come out of
    // CtmYield; its text goes to the log after the words "A task failed".
    CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(command->GetState(), CCommand::COMMAND_STATE_FAILED);
    ASSERT_EQ(capture.Sink().Records().size(), 1u);
    EXPECT_EQ(capture.Sink().Records()[0].text, "A task failed: background failure");
    command->MarkDelete();
}

struct AutoDestroyCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool throws;
    bool background;
};

class AutoDestroyTest : public CommandTest, public ::testing::WithParamInterface<AutoDestroyCase> {};

TEST_P(AutoDestroyTest, StaysReadableUntilTheSafePointAndSurvivesASecondDelete) {
    const AutoDestroyCase& c = GetParam();
    bool destroyed = false;
    auto* command = new ScriptedCommand(
        [&](ScriptedCommand& self) {
            self.SetStatus("ran");
            if (c.throws) throw CCommandErrorException("failed");
        },
        &destroyed);
    command->SetAutoDestroy(true);
    {
        // While this outer safe point is open, the end of the inner run cannot free the command,
        // which is what makes the reads and the second MarkDelete below valid. The command goes
        // when the block closes, hence the check after the brace.
        const CSafePoint outerRun;
        if (c.background) {
            command->Execute(true);
            EXPECT_FALSE(command->IsDeleted());
            CTaskManager::Instance().CtmYield(0);
        } else if (c.throws) {
            EXPECT_THROW(command->Execute(false), CCommandErrorException);
        } else {
            command->Execute(false);
        }
        EXPECT_FALSE(destroyed);
        EXPECT_TRUE(command->IsDeleted());
        EXPECT_EQ(command->GetStatus(), "ran");
        command->MarkDelete(true, true);
    }
    EXPECT_TRUE(destroyed);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoDestroyTest,
                         ::testing::Values(AutoDestroyCase{"InTheCall", false, false},
                                           AutoDestroyCase{"InTheCallFailing", true, false},
                                           AutoDestroyCase{"Background", false, true},
                                           AutoDestroyCase{"BackgroundFailing", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Queued work must not reach a deleted command. The destroyed flag is checked before the fixture's
// Collect, so the command has to be gone by the end of the pump, without help from TearDown.
TEST_F(CommandTest, AQueuedCommandDeletedBeforeThePumpNeverRuns) {
    int runs = 0;
    bool destroyed = false;
    auto* command = new ScriptedCommand([&](ScriptedCommand&) { ++runs; }, &destroyed);
    command->Execute(true);
    command->MarkDelete();
    CTaskManager::Instance().CtmYield(0);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(destroyed);
}

// The script calls Execute on itself, and the refusal of that nested call passes out through the
// outer one; without it the command would run itself without end. After MarkDelete the object can
// still be called, as it is not freed at once.
TEST_F(CommandTest, RefusesToRunWhenDeletedOrAlreadyRunning) {
    auto* command = new ScriptedCommand([](ScriptedCommand& self) { self.Execute(false); });
    EXPECT_THROW(command->Execute(false), CZelRunTimeError);
    command->MarkDelete();
    EXPECT_THROW(command->Execute(false), CZelRunTimeError);
    EXPECT_THROW(command->Execute(true), CZelRunTimeError);
}

TEST_F(CommandTest, ResetBringsBackANewCommandAndCallsDoReset) {
    auto* command = new ScriptedCommand([](ScriptedCommand& self) { self.SetStatus("x"); });
    command->Execute(false);
    // Set after the run so that Reset has an old cancellation to clear; left set, it would make a
    // polling run stop at once.
    command->SetProgressCancelled(true);
    EXPECT_TRUE(command->Reset());
    EXPECT_EQ(command->GetState(), CCommand::COMMAND_STATE_INIT);
    EXPECT_EQ(command->GetStatus(), "");
    EXPECT_FALSE(command->GetProgressCancelled());
    EXPECT_EQ(command->resets, 1);
    command->MarkDelete();
}

TEST_F(CommandTest, ARunSeesACancellationAskedForWhileItYields) {
    std::uint32_t polls = 0;
    auto* command = new ScriptedCommand([&](ScriptedCommand& self) {
        while (!self.GetProgressCancelled()) {
            CTaskManager::Instance().CtmYield(100);
            ++polls;
        }
    });
    // Scheduled before Execute, since that call does not return until the run ends. The yields of
    // 100 reach 100, 200 and 300 with the flag still clear, and the fourth passes 350, so the loop
    // ends with polls at 4. The flag stops nothing by itself: the run has to look at it.
    CTaskManager::Instance().Schedule(350, [command] { command->SetProgressCancelled(true); });
    command->Execute(false);
    EXPECT_EQ(polls, 4u);
    command->MarkDelete();
}

TEST_F(CommandTest, TheHookRunsBeforeEveryRun) {
    std::vector<std::string> order;
    const auto previous = CCommand::SetBeforeRunHook([&](CCommand&) { order.push_back("hook"); });
    auto* command = new ScriptedCommand([&](ScriptedCommand&) { order.push_back("run"); });
    command->Execute(false);
    // The hook is shared by all commands and this one captures a local vector, so the previous one
    // goes back before the test can end.
    CCommand::SetBeforeRunHook(previous);
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "run"}));
    command->MarkDelete();
}

TEST_F(CommandTest, AFailingHookFailsTheRunBeforeItStarts) {
    bool ran = false;
    const auto previous = CCommand::SetBeforeRunHook([](CCommand&) { throw CZelRunTimeError("apply failed"); });
    auto* command = new ScriptedCommand([&](ScriptedCommand&) { ran = true; });
    EXPECT_THROW(command->Execute(false), CZelRunTimeError);
    CCommand::SetBeforeRunHook(previous);
    EXPECT_FALSE(ran);
    EXPECT_EQ(command->GetState(), CCommand::COMMAND_STATE_FAILED);
    command->MarkDelete();
}

TEST_F(CommandTest, PassFailVerdicts) {
    for (const auto& [pass, expected] : {std::pair{true, CPassFailCommand::PASS_FAIL_STATE_PASSED},
                                         std::pair{false, CPassFailCommand::PASS_FAIL_STATE_FAILED}}) {
        auto* command = new Verdict(pass);
        EXPECT_EQ(command->GetPassFailState(), CPassFailCommand::PASS_FAIL_STATE_NONE);
        command->Execute(false);
        EXPECT_EQ(command->GetPassFailState(), expected) << "pass " << pass;
        // A false verdict is a result and not a failed command: the state is COMPLETED for both,
        // and only the pass/fail state tells them apart.
        EXPECT_EQ(command->GetState(), CCommand::COMMAND_STATE_COMPLETED);
        command->MarkDelete();
    }
}

TEST_F(CommandTest, ValidateAcceptsByDefault) {
    auto* command = new ScriptedCommand([](ScriptedCommand&) {});
    CBaseValidationContext context;
    EXPECT_TRUE(command->Validate(context));
    EXPECT_FALSE(context.HasErrors());
    context.AddValidationError("here", "bad list");
    EXPECT_EQ(context.GetErrors(), (std::vector<CBaseValidationContext::Issue>{{"here", "bad list"}}));
    command->MarkDelete();
}

// Both pairs of calls work on one flag: set through the status name it reads true through the
// running name, and cleared through the running name it reads false through the status name. The
// second number is part of the key, as another one with the same first number reads false.
TEST(CommandStatusTest, TheStatusNamesShareTheRunningFlag) {
    CCommandStatusManager& manager = CCommandStatusManager::Instance();
    manager.SetCommandStatus(77001, 0x0400A000, true);
    EXPECT_TRUE(manager.GetCommandStatus(77001, 0x0400A000));
    EXPECT_TRUE(manager.IsCommandRunning(77001, 0x0400A000));
    EXPECT_FALSE(manager.GetCommandStatus(77001, 0x0400B000));
    manager.SetCommandRunning(77001, 0x0400A000, false);
    EXPECT_FALSE(manager.GetCommandStatus(77001, 0x0400A000));
}

}  // namespace
}  // namespace zel::framework
