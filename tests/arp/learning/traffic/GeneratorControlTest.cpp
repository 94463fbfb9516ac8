/*
 * Checks starting, stopping, querying and waiting for the generators of traffic ports. Start and
 * stop share one table, run against ports with a generator and against a bare or null port. The
 * wait tests schedule changes with After, which take effect while the wait is running, and measure
 * the time passed with Now. Together they fix the order of a wait: find the generators, run the
 * wait command, settle for 500 ms if it succeeded, then look at the generators once more. Command
 * objects must be gone afterwards, also when a call fails.
 */
#include "TrafficFixture.h"

#include <framework/CCommandStatusManager.h>
#include <framework/CTaskManager.h>
#include <l2l3/CGeneratorStartCommand.h>
#include <l2l3/CGeneratorStopCommand.h>
#include <l2l3/CGeneratorWaitForStopCommand.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zel::arp::test {
namespace {

using l2l3::CGenerator;

using GeneratorMap = CLearningCommandHelper::GeneratorConfigMap;

// The work runs when the clock reaches the delay, here inside the wait under test. The callers'
// lambdas capture locals by reference, so it has to run before the test body ends.
void After(std::uint64_t delayMs, std::function<void()> work) {
    framework::CTaskManager::Instance().Schedule(delayMs, std::move(work));
}

class GeneratorControl : public TrafficFixture {};

struct PortCommandCase {
    const char* routine;
    void (*call)(core::CPort*);
    framework::ClassId commandClass;
    // The opposite of the state expected afterwards, so a call that does nothing fails.
    std::uint8_t stateBefore;
    std::uint8_t stateAfter;
};

const PortCommandCase kPortCommands[] = {
    {"StartGeneratorOnPort", &Helper::StartGeneratorOnPort, l2l3::CGeneratorStartCommand::CLASS_ID,
     CGenerator::STATE_STOPPED, CGenerator::STATE_RUNNING},
    {"StopGeneratorOnPort", &Helper::StopGeneratorOnPort, l2l3::CGeneratorStopCommand::CLASS_ID,
     CGenerator::STATE_RUNNING, CGenerator::STATE_STOPPED},
};

TEST_F(GeneratorControl, StartAndStopDriveThePortGeneratorThroughAHostCommandThatIsThenDeleted) {
    for (const PortCommandCase& c : kPortCommands) {
        SCOPED_TRACE(c.routine);
        // A new port for each row, so the stop row does not build on what the start row did.
        core::CPort& port = MakeTrafficPort("Port A", "//1/1/1");
        GeneratorOf(port).Set(CGenerator::PROP_STATE, c.stateBefore);
        const std::uint64_t before = Now();

        c.call(&port);

        EXPECT_EQ(GeneratorOf(port).GetState(), c.stateAfter);
        EXPECT_EQ(Now(), before) << "nothing waits for the generator";
        EXPECT_EQ(LiveObjectsOf(c.commandClass), 0u);
        EXPECT_TRUE(Logged(kDevLog, LOG_DEBUG, c.routine));
    }
}

TEST_F(GeneratorControl, APortWithoutGeneratorOrNoPortFailsWithTheRoutinesText) {
    core::CPort& bare = MakePort("Bare");
    for (const PortCommandCase& c : kPortCommands) {
        // Both ports must give the same text. The cast gives the two list elements one type, which
        // the loop needs.
        for (core::CPort* port : {&bare, static_cast<core::CPort*>(nullptr)}) {
            SCOPED_TRACE(std::string(c.routine) + (port ? " bare port" : " null port"));
            Logged().Clear();
            const std::string text = std::string("arp:") + c.routine + ": generator object is NULL\n";

            ExpectRunTimeError([&] { c.call(port); }, text);

            EXPECT_TRUE(Logged(kDevLog, LOG_ERROR, "Error: " + text));
            // A failed call must leave no command object behind.
            EXPECT_EQ(LiveObjectsOf(c.commandClass), 0u);
        }
    }
}

TEST_F(GeneratorControl, StatusQueriesAskTheCommandStatusManagerAboutTheirCommandClass) {
    struct Case {
        const char* query;
        bool (*call)(std::uint32_t);
        framework::ClassId commandClass;
    };
    // The two analyzer queries share one class id, so they read the same status, while the
    // generator queries each have their own.
    const Case cases[] = {
        {"IsGeneratorRunningOnPort", &Helper::IsGeneratorRunningOnPort, l2l3::CGeneratorStartCommand::CLASS_ID},
        {"IsGeneratorStopOnPort", &Helper::IsGeneratorStopOnPort, l2l3::CGeneratorStopCommand::CLASS_ID},
        {"IsAnalyzerRunningOnPort", &Helper::IsAnalyzerRunningOnPort, 0x0403F000},
        {"IsAnalyzerStopOnPort", &Helper::IsAnalyzerStopOnPort, 0x0403F000},
    };
    auto& status = framework::CCommandStatusManager::Instance();
    const std::uint32_t handle = MakeTrafficPort("Port A", "//1/1/1").GetObjectHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_FALSE(c.call(handle));
        status.SetCommandStatus(handle, c.commandClass, true);
        EXPECT_TRUE(c.call(handle));
        // The neighbouring handle has no status, so the query must use the handle it is given.
        EXPECT_FALSE(c.call(handle + 1));
        // Without this the last row would start with the flag its predecessor set under the same
        // class id, and its first check would fail.
        status.SetCommandStatus(handle, c.commandClass, false);
        EXPECT_TRUE(Logged(kDevLog, LOG_DEBUG, c.query));
    }
}

TEST_F(GeneratorControl, WaitReturnsOnceEveryGeneratorHasStoppedAndSettles500Ms) {
    core::CPort& a = MakeTrafficPort("Port A", "//1/1/1");
    core::CPort& b = MakeTrafficPort("Port B", "//1/1/2");
    Helper::StartGeneratorOnPort(&a);
    Helper::StartGeneratorOnPort(&b);
    // The wait lasts until the later of the two stops and not for their sum: 2000 ms, then 500 ms
    // to settle, makes 2500.
    After(700, [&] { GeneratorOf(a).Stop(); });
    After(2000, [&] { GeneratorOf(b).Stop(); });
    const std::uint64_t before = Now();

    Helper::WaitForGeneratorToStop(GeneratorMap{{&a, {}}, {&b, {}}});

    EXPECT_EQ(Now() - before, 2000u + 500u);
    EXPECT_TRUE(Logged(kUserLog, LOG_INFO, "\n")) << "the wait command's status, empty when it succeeded";
    EXPECT_EQ(LiveObjectsOf(l2l3::CGeneratorWaitForStopCommand::CLASS_ID), 0u);
}

TEST_F(GeneratorControl, WaitOnNoPortsOrOnlyANullOneRunsAnEmptyWait) {
    // A null port is skipped here and not reported as lacking a generator. The empty wait still
    // succeeds, so the 500 ms of settling apply.
    for (const GeneratorMap& ports : {GeneratorMap{}, GeneratorMap{{nullptr, {}}}}) {
        const std::uint64_t before = Now();
        Helper::WaitForGeneratorToStop(ports);
        EXPECT_EQ(Now() - before, 500u);
    }
}

TEST_F(GeneratorControl, AGeneratorRunningAfterTheWaitNamesTheFirstSuchPortInHandleOrder) {
    core::CPort& a = MakeTrafficPort("Port A", "//1/1/1");
    core::CPort& b = MakeTrafficPort("Port B", "//1/1/2");
    core::CPort& c = MakeTrafficPort("Port C", "//1/1/3");
    for (core::CPort* port : {&a, &b, &c}) Helper::StartGeneratorOnPort(port);
    // The generators stop at 1000 ms, which ends the wait command, and settling lasts until 1500
    // ms. The restart at 1200 ms falls in between, so just the second look can find it.
    After(1000, [&] {
        for (core::CPort* port : {&a, &b, &c}) GeneratorOf(*port).Stop();
    });
    // Traffic that starts again while the wait settles.
    After(1200, [&] {
        GeneratorOf(c).Set(CGenerator::PROP_STATE, CGenerator::STATE_RUNNING);
        GeneratorOf(b).Set(CGenerator::PROP_STATE, CGenerator::STATE_RUNNING);
    });
    const std::string text =
        "L2 Learning: WaitForGeneratorToStop: Generator is still running on Port B (//1/1/2) - after "
        "GeneratorWaitForStopCommand call\n";

    // The map is written as C, B, A and C restarts before B, so neither order would name Port B.
    // By handle A comes first but is stopped, which leaves B.
    ExpectRunTimeError([&] { Helper::WaitForGeneratorToStop(GeneratorMap{{&c, {}}, {&b, {}}, {&a, {}}}); }, text);

    EXPECT_TRUE(Logged(kDevLog, LOG_ERROR, "Error: " + text));
    EXPECT_EQ(LiveObjectsOf(l2l3::CGeneratorWaitForStopCommand::CLASS_ID), 0u);
}

TEST_F(GeneratorControl, AFailedWaitCommandIsReportedAndTheGeneratorsStatesDecide) {
    core::CPort& a = MakeTrafficPort("Port A", "//1/1/1");
    // Stays in force to the end of the test, so the second wait below fails in the same way.
    const ScopedCommandFailure failure(l2l3::CGeneratorWaitForStopCommand::CLASS_ID, "wait refused");
    const std::uint64_t before = Now();

    // The generator is stopped, so the failed command by itself raises no error.
    Helper::WaitForGeneratorToStop(GeneratorMap{{&a, {}}});

    EXPECT_EQ(Now(), before) << "no settling after a failed wait";
    EXPECT_TRUE(Logged(kUserLog, LOG_INFO, "L2 Learning: GeneratorWaitForStopCommand - Failed"));
    EXPECT_TRUE(Logged(kDevLog, LOG_WARN, "Error: L2 Learning: GeneratorWaitForStopCommand - Failed\nwait refused\n"));

    // The same failed command with a running generator now ends in an error: the generator's state
    // decides, not the command's result.
    GeneratorOf(a).Set(CGenerator::PROP_STATE, CGenerator::STATE_RUNNING);
    ExpectRunTimeError([&] { Helper::WaitForGeneratorToStop(GeneratorMap{{&a, {}}}); },
                       "L2 Learning: WaitForGeneratorToStop: Generator is still running on Port A (//1/1/1) - after "
                       "GeneratorWaitForStopCommand call\n");
}

TEST_F(GeneratorControl, AWaitedPortWithoutGeneratorIsWarnedAndRaisedBeforeAnyWait) {
    core::CPort& a = MakeTrafficPort("Port A", "//1/1/1");
    core::CPort& bare = MakePort("Bare");
    const std::uint64_t before = Now();

    // Port A is fine, but one port without a generator fails the whole call. The clock has not
    // moved, so this comes before the wait.
    ExpectRunTimeError([&] { Helper::WaitForGeneratorToStop(GeneratorMap{{&a, {}}, {&bare, {}}}); },
                       "L2 learning: generator object is NULL\n");

    // Logged as a warning although the same text is also thrown.
    EXPECT_TRUE(Logged(kDevLog, LOG_WARN, "L2 learning: generator object is NULL\n"));
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(LiveObjectsOf(l2l3::CGeneratorWaitForStopCommand::CLASS_ID), 0u);
}

TEST_F(GeneratorControl, APortThatLosesItsGeneratorDuringTheWaitFailsTheSecondPass) {
    core::CPort& a = MakeTrafficPort("Port A", "//1/1/1");
    Helper::StartGeneratorOnPort(&a);
    // The generator is there for the first look and gone at 300 ms, while the wait runs. The look
    // after the wait then raises the same text as a port that never had one.
    After(300, [&] { GeneratorOf(a).MarkDelete(true, true); });

    ExpectRunTimeError([&] { Helper::WaitForGeneratorToStop(GeneratorMap{{&a, {}}}); },
                       "L2 learning: generator object is NULL\n");
    // The wait command had already been created here, so it must be deleted on the way out with
    // the error.
    EXPECT_EQ(LiveObjectsOf(l2l3::CGeneratorWaitForStopCommand::CLASS_ID), 0u);
}

}  // namespace
}  // namespace zel::arp::test
