// The host's one clock and its cooperative pump: time order, nesting, failures that do not stop the
// pump, cancellation, the task lock and safe points around each task.
#include <framework/CClock.h>
#include <framework/CHandleRegistry.h>
#include <framework/CRealClock.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CTimer.h>
#include <framework/CVirtualClock.h>

#include "support/ScopedLogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace zel::framework {
namespace {

// The tests share this one manager and the installed clock, so the time reached and any task left
// waiting carry over from one test to the next. That is why they measure from a start they read
// themselves, compare pending counts with a count taken beforehand, and cancel what a yield did
// not reach.
CTaskManager& Tasks() { return CTaskManager::Instance(); }

TEST(VirtualClockTest, YieldingAWeekTakesNoRealTime) {
    const std::uint64_t before = CClock::NowMs();
    const auto started = std::chrono::steady_clock::now();
    // 604800 seconds times 1000 is 604800000 ms, which still fits a 32-bit int. The yield moves
    // the host clock forward instead of sleeping, so the steady clock sees less than a second
    // pass.
    Tasks().CtmYield(604800 * 1000);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(CClock::NowMs() - before, 604800000u);
}

TEST(VirtualClockTest, NeverGoesBack) {
    CVirtualClock clock(500);
    // A target behind the present time is ignored: 200 leaves the clock at 500, and only 900 moves
    // it.
    clock.AdvanceTo(200);
    EXPECT_EQ(clock.NowMs(), 500u);
    clock.AdvanceTo(900);
    EXPECT_EQ(clock.NowMs(), 900u);
}

TEST(RealClockTest, SleepsUntilTheTimeAskedFor) {
    CRealClock clock(1000);
    const auto started = std::chrono::steady_clock::now();
    clock.AdvanceTo(1030);
    // Both checks are lower bounds, because a real sleep may overrun: from 1000 to 1030 at least
    // 30 ms must pass, but more is allowed.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
    EXPECT_GE(clock.NowMs(), 1030u);
}

TEST(ClockTest, InstallRefusesNullAndHandsBackThePrevious) {
    EXPECT_THROW(CClock::Install(nullptr), CZelRunTimeError);
    // The new clock starts at the present host time, so the swap makes nothing that waits early or
    // late.
    auto mine = std::make_shared<CVirtualClock>(CClock::NowMs());
    auto previous = CClock::Install(mine);
    EXPECT_EQ(&CClock::Get(), mine.get());
    // Install returns the clock it replaces, so this one call puts the earlier clock back for the
    // later tests and also checks that it was mine that stood there.
    EXPECT_EQ(CClock::Install(previous), mine);
}

// One schedule and what a single yield should make of it. Tasks due after yieldMs are left out of
// expectedOrder: delays 0, 100, 50 with a yield of 99 give 0 then 2, as task 1 is due one
// millisecond too late.
struct OrderCase {
    std::vector<std::uint64_t> delays;
    std::vector<int> expectedOrder;  // indexes into delays
    std::uint64_t yieldMs;
};

class TaskOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TaskOrderTest, RunsDueTasksByTimeThenBySchedulingOrder) {
    const OrderCase& c = GetParam();
    std::vector<int> ran;
    std::vector<std::uint64_t> ranAt;
    std::vector<CTaskManager::TaskId> ids;
    const std::uint64_t start = CClock::NowMs();
    // The index is captured by value because it changes each round; the vectors are captured by
    // reference and must outlive every task that can still run.
    for (std::size_t i = 0; i < c.delays.size(); ++i)
        ids.push_back(Tasks().Schedule(c.delays[i], [&, i] {
            ran.push_back(static_cast<int>(i));
            ranAt.push_back(CClock::NowMs() - start);
        }));
    Tasks().CtmYield(static_cast<int>(c.yieldMs));
    EXPECT_EQ(ran, c.expectedOrder);
    // ran[k] leads from the k-th run back to its delay. The clock must stand at the task's own due
    // time while it runs, not at the end of the yield.
    for (std::size_t k = 0; k < ran.size(); ++k) EXPECT_EQ(ranAt[k], c.delays[static_cast<std::size_t>(ran[k])]);
    // The yield uses up its full time even when its last task ran earlier: in the case of 99 the
    // last one runs at 50.
    EXPECT_EQ(CClock::NowMs() - start, c.yieldMs);
    // Tasks the yield did not reach still refer to this test's locals, so they must not survive
    // into a later pump. For ids that already ran the call changes nothing.
    for (const auto id : ids) Tasks().Cancel(id);
}

// In the last case the three zero delays keep their scheduling order 0, 2, 4; then come index 3 at
// 10 and index 1 at 20. The single delay of 10 with a yield of 9 checks that nothing runs early.
INSTANTIATE_TEST_SUITE_P(Cases, TaskOrderTest,
                         ::testing::Values(OrderCase{{30, 10, 20}, {1, 2, 0}, 30}, OrderCase{{5, 5, 5}, {0, 1, 2}, 5},
                                           OrderCase{{0, 100, 50}, {0, 2}, 99}, OrderCase{{10}, {}, 9},
                                           OrderCase{{0, 20, 0, 10, 0}, {0, 2, 4, 3, 1}, 20}));

// Work due at once and delayed work wait apart; they still run as one order of time, then of scheduling.
TEST(TaskManagerTest, WorkDueAtOnceRunsInOneOrderWithDelayedWork) {
    std::vector<std::string> ran;
    const auto note = [&ran](const char* what) { return [&ran, what] { ran.push_back(what); }; };
    Tasks().Schedule(5, [&] {
        ran.push_back("first at 5");
        // Scheduled while the clock stands at 5, so it is due at 5 like "second at 5", but it was
        // scheduled after that one and runs third.
        Tasks().Schedule(0, note("at once from the first"));
    });
    Tasks().Schedule(5, note("second at 5"));
    Tasks().CtmYield(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"first at 5", "second at 5", "at once from the first"}));

    // A clock installed behind the one before: what it makes due at once is due earlier.
    ran.clear();
    const std::uint64_t now = CClock::NowMs();
    Tasks().Schedule(0, note("at once on the later clock"));
    // The replacement clock reads 5 ms less, so a delay of 0 now means due at now - 5, ahead of
    // the task already waiting for now although that one was scheduled first.
    const auto previous = CClock::Install(std::make_shared<CVirtualClock>(now - 5));
    Tasks().Schedule(0, note("at once on the earlier clock"));
    // RunNextTask is given its limit directly and returns false once nothing is due by then, so
    // the loop drains both tasks, including the one due on the later clock.
    while (Tasks().RunNextTask(now)) {
    }
    CClock::Install(previous);
    EXPECT_EQ(ran, (std::vector<std::string>{"at once on the earlier clock", "at once on the later clock"}));
}

// Work scheduled at a turn taken earlier runs where it would have run had it been scheduled then, among
// delayed work and work due at once alike.
TEST(TaskManagerTest, WorkAtATurnTakenEarlierRunsInThatTurn) {
    std::vector<std::string> ran;
    const auto note = [&ran](const char* what) { return [&ran, what] { ran.push_back(what); }; };
    // A turn fixes both the due time and the place among equals when it is taken. The tasks that
    // use these turns are scheduled last, and the turn for 5 is even used before the one for 0,
    // yet each runs ahead of the work scheduled in between for the same time.
    const CTaskManager::Turn later = Tasks().TakeTurn(5);
    const CTaskManager::Turn atOnce = Tasks().TakeTurn(0);
    Tasks().Schedule(5, note("scheduled for 5 after the turns were taken"));
    Tasks().Schedule(0, note("scheduled at once after the turns were taken"));
    Tasks().Schedule(later, note("at the turn taken for 5"));
    Tasks().Schedule(atOnce, note("at the turn taken at once"));
    Tasks().CtmYield(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"at the turn taken at once", "scheduled at once after the turns were taken",
                                             "at the turn taken for 5", "scheduled for 5 after the turns were taken"}));
}

TEST(TaskManagerTest, ATaskThatYieldsRunsLaterTasksInsideAndTheOuterYieldStillEndsOnTime) {
    std::vector<std::string> ran;
    const std::uint64_t start = CClock::NowMs();
    // The task starts at 10 and its own yield pumps until 110, so "later" runs at 50 inside it,
    // before the line that follows the yield.
    Tasks().Schedule(10, [&] {
        ran.push_back("outer");
        Tasks().CtmYield(100);  // runs "later" at 50, then returns at 110
        ran.push_back("outer done at " + std::to_string(CClock::NowMs() - start));
    });
    Tasks().Schedule(50, [&] { ran.push_back("later"); });
    Tasks().CtmYield(20);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "later", "outer done at 110"}));
    // The outer yield asked for 20, but the nested one had already taken the clock to 110. The
    // clock does not go back, and the outer yield adds no time of its own.
    EXPECT_EQ(CClock::NowMs() - start, 110u);
}

TEST(TaskManagerTest, AFailingTaskIsLoggedAndThePumpGoesOn) {
    testsupport::ScopedLogCapture capture;
    bool laterRan = false;
    Tasks().Schedule(0, [] { throw std::runtime_error("broken callback"); });
    // An int has no what(), so the pump needs a separate path for it and logs a fixed text in
    // place of a message.
    Tasks().Schedule(0, [] { throw 42; });
    Tasks().Schedule(0, [&] { laterRan = true; });
    Tasks().CtmYield(0);
    EXPECT_TRUE(laterRan);
    const auto& records = capture.Sink().Records();
    // The count is asserted rather than expected because the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].logger, "host.taskmanager");
    EXPECT_EQ(records[0].level, 3);
    EXPECT_EQ(records[0].text, "A task failed: broken callback");
    EXPECT_EQ(records[1].text, "A task failed: an exception that is not a std::exception");
}

TEST(TaskManagerTest, ACancelledTaskNeverRuns) {
    bool ran = false;
    const auto id = Tasks().Schedule(5, [&] { ran = true; });
    EXPECT_TRUE(Tasks().Cancel(id));
    // The first call used the id up, so the second finds nothing to cancel and says so.
    EXPECT_FALSE(Tasks().Cancel(id));
    Tasks().CtmYield(10);
    EXPECT_FALSE(ran);
}

TEST(TaskManagerTest, AnIdThatServedCancelsNoLaterTask) {
    std::vector<std::string> ran;
    const auto ranAlready = Tasks().Schedule(0, [&] { ran.push_back("first"); });
    Tasks().CtmYield(0);
    const auto cancelled = Tasks().Schedule(1, [&] { ran.push_back("cancelled"); });
    EXPECT_TRUE(Tasks().Cancel(cancelled));
    // Two ids are spent by now, one by running and one by cancelling. If an id could come to mean
    // a newer task, the calls below would remove this one; they must return false and leave it
    // waiting.
    const auto later = Tasks().Schedule(1, [&] { ran.push_back("later"); });
    EXPECT_FALSE(Tasks().Cancel(ranAlready));
    EXPECT_FALSE(Tasks().Cancel(cancelled));
    EXPECT_FALSE(Tasks().Cancel(0));
    Tasks().CtmYield(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "later"}));
    EXPECT_FALSE(Tasks().Cancel(later));
}

TEST(TaskManagerTest, BothKindsRunInOneTimeOrderAroundCancelledTasks) {
    using Kind = CTaskManager::TaskKind;
    struct Scheduled {
        std::uint64_t delayMs;
        Kind kind;
        bool cancelled;
    };
    // Without the cancelled entries, indexes 0, 1, 2, 7 and 9 remain, due at 5, 3, 3, 2 and 5. By
    // time and then by scheduling order that gives 7, 1, 2, 0, 9; the kind has no part in the
    // order.
    const Scheduled scheduled[] = {{5, Kind::Delivery, false}, {3, Kind::Peer, false},   {3, Kind::Delivery, false},
                                   {1, Kind::Delivery, true},  {1, Kind::Peer, true},    {4, Kind::Peer, true},
                                   {2, Kind::Delivery, true},  {2, Kind::Peer, false},   {0, Kind::Delivery, true},
                                   {5, Kind::Peer, false},     {4, Kind::Delivery, true}};
    const std::size_t pendingBefore = Tasks().GetPendingTaskCount();
    std::vector<std::size_t> ran;
    std::vector<CTaskManager::TaskId> ids;
    for (std::size_t i = 0; i < std::size(scheduled); ++i)
        ids.push_back(Tasks().Schedule(scheduled[i].delayMs, [&ran, i] { ran.push_back(i); }, scheduled[i].kind));
    for (std::size_t i = 0; i < std::size(scheduled); ++i) {
        if (scheduled[i].cancelled) {
            EXPECT_TRUE(Tasks().Cancel(ids[i]));
        }
    }
    // Eleven were scheduled and six cancelled. A cancelled task leaves the count at once, not when
    // its time comes.
    EXPECT_EQ(Tasks().GetPendingTaskCount(), pendingBefore + 5);
    std::uint64_t due = 0;
    ASSERT_TRUE(Tasks().GetNextDueMs(due));
    // The entries for 0 and 1 are all cancelled, so the next due time must pass over them to index
    // 7 at 2.
    EXPECT_EQ(due, CClock::NowMs() + 2);
    Tasks().CtmYield(5);
    EXPECT_EQ(ran, (std::vector<std::size_t>{7, 1, 2, 0, 9}));
    EXPECT_EQ(Tasks().GetPendingTaskCount(), pendingBefore);
}

TEST(TaskManagerTest, PeerOnlyRunsSkipDeliveries) {
    std::vector<std::string> ran;
    const auto delivery = Tasks().Schedule(0, [&] { ran.push_back("delivery"); });
    Tasks().Schedule(
        5, [&] { ran.push_back("peer"); }, CTaskManager::TaskKind::Peer);
    std::uint64_t due = 0;
    // With the flag set only peer work is considered, so due is 5 ms ahead although the delivery
    // is due already.
    ASSERT_TRUE(Tasks().GetNextDueMs(due, true));
    EXPECT_TRUE(Tasks().RunNextTask(due, true));
    // The delivery is still waiting and due, yet a peer-only run reports that it has nothing to do
    // rather than fall back to it.
    EXPECT_FALSE(Tasks().RunNextTask(due, true));
    EXPECT_EQ(ran, std::vector<std::string>{"peer"});
    Tasks().CtmYield(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"peer", "delivery"}));
    EXPECT_FALSE(Tasks().Cancel(delivery));
}

// Standing work runs once a post, each post at its own turn among other work due at once (one made while
// the work runs comes after the work scheduled before it), and waits as a pending task until it runs; a
// peer's standing work runs in a run of peer work only.
TEST(TaskManagerTest, StandingWorkRunsOnceAPostAtThePostsTurn) {
    std::vector<std::string> ran;
    const auto note = [&ran](const char* what) { return [&ran, what] { ran.push_back(what); }; };
    int runs = 0;
    // Declared before the work is added so that the work can capture it by reference and post
    // itself; the id is filled in before the first run.
    CTaskManager::StandingId standing = 0;
    standing = Tasks().AddStanding([&] {
        ran.push_back("standing " + std::to_string(++runs));
        // Only the first run posts again. If each run did, there would always be one more due at
        // the same time and the yield of 0 would not end.
        if (runs > 1) return;
        Tasks().Schedule(0, note("scheduled by the first run"));
        Tasks().Post(standing);
    });
    const CTaskManager::StandingId peer = Tasks().AddStanding(note("peer standing"), CTaskManager::TaskKind::Peer);
    const std::size_t pendingBefore = Tasks().GetPendingTaskCount();
    Tasks().Post(standing);
    Tasks().Schedule(0, note("scheduled between the posts"));
    Tasks().Post(standing);
    Tasks().Post(peer);
    // Two posts of the same standing work count as two pending tasks, beside the scheduled one and
    // the peer's post.
    EXPECT_EQ(Tasks().GetPendingTaskCount(), pendingBefore + 4);
    // The peer's post was made last, but a peer-only run passes over the three deliveries ahead of
    // it.
    EXPECT_TRUE(Tasks().RunNextTask(CClock::NowMs(), true));
    EXPECT_FALSE(Tasks().RunNextTask(CClock::NowMs(), true));
    Tasks().CtmYield(0);
    // The first run adds its task and its post behind the second post, which already waits, so
    // "standing 2" comes before both of them.
    EXPECT_EQ(ran, (std::vector<std::string>{"peer standing", "standing 1", "scheduled between the posts", "standing 2",
                                             "scheduled by the first run", "standing 3"}));
    EXPECT_EQ(Tasks().GetPendingTaskCount(), pendingBefore);
}

TEST(TaskManagerTest, TheTaskLockIsHeldInATaskAndGivenUpByAReverseLock) {
    std::vector<bool> held;
    EXPECT_FALSE(Tasks().IsTaskLockHeld());
    Tasks().Schedule(0, [&] {
        held.push_back(Tasks().IsTaskLockHeld());
        {
            // The reverse lock gives the task lock up for this block only; its end takes the lock
            // back before the task goes on.
            const CTaskManager::CCtmReverseLock reverse(nullptr);
            held.push_back(Tasks().IsTaskLockHeld());
        }
        held.push_back(Tasks().IsTaskLockHeld());
    });
    Tasks().CtmYield(0);
    EXPECT_EQ(held, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(Tasks().IsTaskLockHeld());
}

TEST(TaskManagerTest, AnObjectDeletedInATaskStaysReadableUntilTheTaskEnds) {
    CScriptable* object = CScriptableCreator::Create(CScriptable::CLASS_ID);
    const StcHandle handle = object->GetObjectHandle();
    std::string nameSeen;
    Tasks().Schedule(0, [&] {
        // Marking does not free the object here: its name and its handle still work until the safe
        // point after the task.
        object->MarkDelete();
        nameSeen = object->GetName();
        EXPECT_NE(CHandleRegistry::Instance().Find(handle), nullptr);
    });
    Tasks().CtmYield(0);
    EXPECT_FALSE(nameSeen.empty());
    // Only the handle is used from here on, as the object itself is gone.
    EXPECT_EQ(CHandleRegistry::Instance().Find(handle), nullptr);
}

TEST(TimerTest, MeasuresTheHostClock) {
    CTimer timer;
    EXPECT_EQ(timer.GetElapsedMilliseconds(), 0u);
    timer.Start();
    Tasks().CtmYield(1500);
    EXPECT_DOUBLE_EQ(timer.GetElapsedSeconds(), 1.5);
    timer.Stop();
    Tasks().CtmYield(700);
    EXPECT_EQ(timer.GetElapsedMilliseconds(), 1500u);
    // Starting again adds to the time kept: 1500 + 500 gives 2000, and the 700 ms that passed
    // while stopped are not counted.
    timer.Start();
    Tasks().CtmYield(500);
    EXPECT_EQ(timer.GetElapsedMilliseconds(), 2000u);
    // The timer is still running here, so Reset has to stop it as well as clear its time.
    timer.Reset();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetElapsedMilliseconds(), 0u);
}

}  // namespace
}  // namespace zel::framework
