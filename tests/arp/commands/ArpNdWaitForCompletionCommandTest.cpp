// The internal wait command of the ARP/ND start: how it polls, retires and judges the jobs it was given.
// The jobs here are stand-ins whose state the test sets, at once or at a time on the host's clock.
#include "arp/engine/LearningApplyFixture.h"

#include "CArpNdWaitForCompletionCommand.h"

#include <framework/CClock.h>
#include <framework/CCommandErrorException.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;

// The wait logs under the start command's names, so a user sees start and wait as one operation.
const std::string kDev = "content.learning.ArpNdStartCommand";
const std::string kUser = "user.arpnd.ArpNdStartCommand";
const std::string kSomeFailed = "Some Arps failed to resolve.";
const std::string kAllResolved = "All attempted Arps resolved successfully";

// A job whose state the test sets; it writes what is done to it into a shared journal.
class FakeJob : public ILearningHelper {
public:
    // The journal is held by reference and written even in the destructor, so it must outlive each
    // job. The fixture owns it and frees the jobs in TearDown, before its own members go.
    FakeJob(std::vector<std::string>& journal, std::string name, std::uint8_t state, bool stops = true)
        : m_journal(journal), m_name(std::move(name)), m_stops(stops) {
        SetState(state);
    }
    ~FakeJob() override { m_journal.push_back("delete " + m_name); }

    bool StartLearning() override { return true; }
    bool AbortLearning() override { return true; }
    // The stop is recorded before the preset result is returned, so a refused stop still shows in
    // the journal.
    bool StopLearning() override {
        m_journal.push_back("stop " + m_name);
        return m_stops;
    }
    bool GetReport(std::string& text) override {
        m_journal.push_back("report " + m_name);
        text.clear();
        return true;
    }
    void CheckProgress() override {
        // Counts the calls and fails the job when the count reaches the chosen number: with 3, the
        // first two checks leave the state alone. Zero, the default, switches this off.
        ++m_checks;
        if (m_finishAtCheck != 0 && m_checks == m_finishAtCheck) SetState(FAILED);
    }
    // Moves the job to a finished state, as a cancelled wait needs before it can retire it.
    void EndLearning() override {
        m_journal.push_back("end " + m_name);
        SetState(FAILED);
    }

    unsigned Checks() const { return m_checks; }
    // At its nth progress check the job ends failed, as a job whose port went offline does.
    void FinishAtCheck(unsigned n) { m_finishAtCheck = n; }

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
    bool m_stops;
    unsigned m_checks = 0;
    unsigned m_finishAtCheck = 0;
};

// Each test fills a wait with jobs, schedules their changes of state, and calls Run, which returns
// the outcome by value because the wait is freed inside it. The shared journal then shows what was
// done to the jobs and in which order.
class WaitCommandTest : public LearningApplyFixture {
protected:
    void SetUp() override {
        LearningApplyFixture::SetUp();
        for (const std::string& name : {kDev, kUser})
            testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
    }
    void TearDown() override {
        // Scheduled tasks hold references to jobs and commands. They are cancelled before Collect
        // frees those objects, which matters when a test ends before its tasks have fired.
        for (framework::CTaskManager::TaskId id : m_tasks) framework::CTaskManager::Instance().Cancel(id);
        framework::CSafePoint::Collect();
        LearningApplyFixture::TearDown();
    }

    CArpNdWaitForCompletionCommand& NewWait() {
        auto* wait = new CArpNdWaitForCompletionCommand;
        // The wait is not kept in a list for TearDown: with auto destroy set, the next safe point
        // after its run frees it.
        wait->SetAutoDestroy(true);
        return *wait;
    }
    // Hands the job to the wait and returns a reference to it. The reference is good only until
    // the wait retires the job. The port number also serves as the job's name, so port 10 gives
    // journal entries such as "stop 10".
    FakeJob& AddJob(CArpNdWaitForCompletionCommand& wait, std::uint32_t port, std::uint8_t state, bool stops = true) {
        auto job = std::make_unique<FakeJob>(m_journal, std::to_string(port), state, stops);
        FakeJob& kept = *job;
        wait.m_helpers.push_back({port, std::move(job)});
        return kept;
    }
    // The job reaches the state after the given time on the host's clock.
    void FinishAfter(FakeJob& job, std::uint64_t delayMs, std::uint8_t state) {
        // The task keeps a reference to the job, so it has to fire while the job is unfinished and
        // still owned by the wait.
        const auto finish = [&job, state] { job.SetState(state); };
        m_tasks.push_back(framework::CTaskManager::Instance().Schedule(delayMs, finish));
    }
    struct Outcome {
        std::uint8_t state;
        std::string status;
        // Stays empty when Execute returns normally, which tells a thrown error from a failure
        // that is only recorded in the state.
        std::optional<std::string> thrown;
    };
    // Runs the wait to its end and reads it before it is freed.
    static Outcome Run(CArpNdWaitForCompletionCommand& wait) {
        // Only the command error is turned into an outcome; an exception of another type leaves
        // this function and fails the test.
        Outcome outcome;
        try {
            wait.Execute(false);
        } catch (const framework::CCommandErrorException& error) {
            outcome.thrown = error.what();
        }
        // State and status are copied before Collect, since the wait no longer exists afterwards.
        outcome.state = wait.m_arpNdState;
        outcome.status = wait.GetStatus();
        framework::CSafePoint::Collect();
        return outcome;
    }
    // Checks that both loggers hold the text equally often and returns that number, so callers
    // compare a single count.
    std::size_t CountOnBoth(int level, const std::string& text) {
        const std::size_t dev = Log().Count(kDev, level, text);
        EXPECT_EQ(Log().Count(kUser, level, text), dev) << text;
        return dev;
    }

    std::vector<std::string> m_journal;
    std::vector<framework::CTaskManager::TaskId> m_tasks;
};

TEST_F(WaitCommandTest, TheOutcomeFollowsTheJobsAndTheIgnoreFailuresSetting) {
    enum class Setting { IgnoreFailures, StopOnFailures, None };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> jobStates;
        Setting setting;
        std::uint8_t state;
        std::string status;
        bool throws;
    };
    // Job states are written as numbers: 5 is resolved, 4 failed and 1 a failed start. Of the
    // results, 2 is success and 3 failure. For example, {5, 4} with failures ignored ends in 3
    // without an exception, while {4} with failures not ignored ends in 3 and throws. A wait
    // without jobs succeeds.
    const Case cases[] = {
        {"every job resolved", {5, 5}, Setting::IgnoreFailures, 2, kAllResolved, false},
        {"no job at all", {}, Setting::StopOnFailures, 2, kAllResolved, false},
        {"a job failed, failures ignored", {5, 4}, Setting::IgnoreFailures, 3, kSomeFailed, false},
        {"a start failed, failures ignored", {1, 5}, Setting::IgnoreFailures, 3, kSomeFailed, false},
        {"a job failed, failures not ignored", {4}, Setting::StopOnFailures, 3, kSomeFailed, true},
        {"a start failed, failures not ignored", {1}, Setting::StopOnFailures, 3, kSomeFailed, true},
        {"successes with failures not ignored", {5}, Setting::StopOnFailures, 2, kAllResolved, false},
        {"no configuration counts as ignoring", {4}, Setting::None, 3, kSomeFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the configuration leaves the wait no setting to read, and the run must then
        // behave as if failures were ignored.
        if (c.setting == Setting::None)
            Config().MarkDelete(true, true);
        else
            Config().SetIgnoreFailures(c.setting == Setting::IgnoreFailures);
        // The project keeps its configuration for the tests that follow.
        const auto restore = [&] {
            if (c.setting == Setting::None)
                framework::CScriptableCreator::Create(CArpNdConfig::CLASS_ID, &Builder().Project());
            else
                Config().SetIgnoreFailures(true);
        };
        CArpNdWaitForCompletionCommand& wait = NewWait();
        EXPECT_EQ(wait.m_arpNdState, CArpNdWaitForCompletionCommand::STATE_WAITING);
        // Each job gets its own port number, counted from 100.
        std::uint32_t port = 100;
        for (std::uint8_t state : c.jobStates) AddJob(wait, port++, state);
        Log().Clear();
        const Outcome outcome = Run(wait);
        EXPECT_EQ(outcome.state, c.state);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.thrown.value_or(""), c.throws ? kSomeFailed : "");
        // The status text is logged exactly once on each logger, as information on success and as
        // an error otherwise.
        EXPECT_EQ(CountOnBoth(c.state == 2 ? framework::LOG_INFO : framework::LOG_ERROR, c.status), 1u);
        restore();
    }
}

TEST_F(WaitCommandTest, FinishedJobsAreRetiredInPortOrderWithoutWaiting) {
    CArpNdWaitForCompletionCommand& wait = NewWait();
    // Added as 30, 10, 20 and retired as 10, 20, 30, so the order comes from the port number and
    // not from the order of adding. Each job is stopped, reported and deleted before the next one
    // is touched.
    AddJob(wait, 30, ILearningHelper::SUCCEEDED);
    AddJob(wait, 10, ILearningHelper::FAILED);
    AddJob(wait, 20, ILearningHelper::START_FAILED);
    const std::uint64_t before = framework::CClock::NowMs();
    Run(wait);
    // The jobs are looked at before the first pause, so a wait whose jobs are all finished takes
    // no time.
    EXPECT_EQ(framework::CClock::NowMs(), before) << "nothing to wait for";
    EXPECT_THAT(m_journal, ElementsAre("stop 10", "report 10", "delete 10", "stop 20", "report 20", "delete 20",
                                       "stop 30", "report 30", "delete 30"));
}

TEST_F(WaitCommandTest, RunningJobsAreWaitedForAndRetiredAsTheyFinish) {
    CArpNdWaitForCompletionCommand& wait = NewWait();
    FakeJob& slow = AddJob(wait, 10, ILearningHelper::IN_PROGRESS);
    FakeJob& starting = AddJob(wait, 20, ILearningHelper::STARTED);
    FakeJob& notStarted = AddJob(wait, 30, ILearningHelper::NOT_STARTED);
    // With a poll every 100 ms, the job that ends at 150 is retired at 200, and the two that end
    // at 450 are retired together at 500. This is why port 20 comes first in the journal and the
    // run lasts 500 ms.
    FinishAfter(slow, 450, ILearningHelper::SUCCEEDED);
    FinishAfter(starting, 150, ILearningHelper::FAILED);
    FinishAfter(notStarted, 450, ILearningHelper::SUCCEEDED);
    const std::uint64_t before = framework::CClock::NowMs();
    const Outcome outcome = Run(wait);
    // The tasks have fired by now, so their ids are dropped and TearDown has nothing left to
    // cancel.
    m_tasks.clear();
    EXPECT_EQ(framework::CClock::NowMs() - before, 500u) << "polled every 100 ms";
    EXPECT_EQ(outcome.state, CArpNdWaitForCompletionCommand::STATE_FAILURE);
    EXPECT_THAT(m_journal, ElementsAre("stop 20", "report 20", "delete 20", "stop 10", "report 10", "delete 10",
                                       "stop 30", "report 30", "delete 30"));
}

TEST_F(WaitCommandTest, ProgressIsLoggedAfterEvery150thPoll) {
    struct Case {
        unsigned polls;
        std::size_t logs;
    };
    // A job that ends after 149 polls gives no line; one that ends at the 150th gives one,
    // although it is finished by then. The second line needs 300 polls, so 299 still gives one.
    const Case cases[] = {{1, 0}, {149, 0}, {150, 1}, {299, 1}, {300, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.polls);
        CArpNdWaitForCompletionCommand& wait = NewWait();
        // The delay is the number of polls times 100 ms, so 150 polls means 15000 ms.
        FinishAfter(AddJob(wait, 10, ILearningHelper::IN_PROGRESS), c.polls * 100u, ILearningHelper::SUCCEEDED);
        Log().Clear();
        Run(wait);
        m_tasks.clear();
        EXPECT_EQ(CountOnBoth(framework::LOG_INFO, "Learning is in progress..."), c.logs);
    }
}

TEST_F(WaitCommandTest, AJobThatCannotStopIsStillRetired) {
    CArpNdWaitForCompletionCommand& wait = NewWait();
    // The job has succeeded but refuses to stop. The refusal is logged with the port number, yet
    // the report and the deletion follow, and the result is still taken from the job's state.
    AddJob(wait, 42, ILearningHelper::SUCCEEDED, false);
    const Outcome outcome = Run(wait);
    EXPECT_EQ(CountOnBoth(framework::LOG_ERROR, "Could not stop ARP/ND activity on port 42"), 1u);
    EXPECT_THAT(m_journal, ElementsAre("stop 42", "report 42", "delete 42"));
    EXPECT_EQ(outcome.state, CArpNdWaitForCompletionCommand::STATE_SUCCESSFUL);
}

TEST_F(WaitCommandTest, EveryPollChecksEachJobBeforeRetiringIt) {
    CArpNdWaitForCompletionCommand& wait = NewWait();
    FakeJob& offline = AddJob(wait, 10, ILearningHelper::IN_PROGRESS);
    // The checks come at 0, 100 and 200 ms, so the third one fails the job at 200. The same pass
    // then retires it, without another pause.
    offline.FinishAtCheck(3);
    const std::uint64_t before = framework::CClock::NowMs();
    const Outcome outcome = Run(wait);
    EXPECT_EQ(framework::CClock::NowMs() - before, 200u) << "checked before the first poll, then after each";
    EXPECT_EQ(outcome.state, CArpNdWaitForCompletionCommand::STATE_FAILURE);
    EXPECT_THAT(m_journal, ElementsAre("stop 10", "report 10", "delete 10"));
}

TEST_F(WaitCommandTest, ACancelEndsEveryJobAndTheRunInFailure) {
    struct Case {
        const char* name;
        bool cancelStarter;
        bool ignoreFailures;
    };
    const Case cases[] = {
        {"the wait itself is cancelled", false, true},
        {"the command that started it is cancelled", true, true},
        {"failures not ignored", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config().SetIgnoreFailures(c.ignoreFailures);
        // The journal is shared by all cases, so each one starts with an empty list.
        m_journal.clear();
        CArpNdWaitForCompletionCommand& wait = NewWait();
        // The starter is never run; it only lends its cancel flag, which the wait finds through
        // the handle in m_cancelSource.
        auto* starter = dynamic_cast<framework::CCommand*>(framework::CScriptableCreator::Create("ArpNdStartCommand"));
        ASSERT_NE(starter, nullptr);
        wait.m_cancelSource = starter->GetObjectHandle();
        AddJob(wait, 10, ILearningHelper::IN_PROGRESS);
        AddJob(wait, 20, ILearningHelper::STARTED);
        // The handle is set in every case, so the wait has to watch its own flag as well as the
        // starter's.
        framework::CCommand& cancelled = c.cancelStarter ? *starter : static_cast<framework::CCommand&>(wait);
        m_tasks.push_back(framework::CTaskManager::Instance().Schedule(250, [&cancelled] {
            cancelled.SetProgressCancelled(true);
        }));
        const std::uint64_t before = framework::CClock::NowMs();
        Log().Clear();
        const Outcome outcome = Run(wait);
        m_tasks.clear();
        // The flag is set at 250 ms and noticed at the next poll, at 300. A cancel does not cut
        // the current pause short.
        EXPECT_EQ(framework::CClock::NowMs() - before, 300u) << "ended at the poll after the cancel";
        EXPECT_EQ(outcome.state, CArpNdWaitForCompletionCommand::STATE_FAILURE);
        EXPECT_EQ(outcome.status, kSomeFailed);
        EXPECT_EQ(outcome.thrown.value_or(""), c.ignoreFailures ? "" : kSomeFailed);
        EXPECT_EQ(CountOnBoth(framework::LOG_ERROR, "ARP/ND was cancelled: unresolved items fail"), 1u);
        // All jobs are ended before the first one is retired. Ending them makes them failed, so
        // they then go through the usual stop, report and delete in port order.
        EXPECT_THAT(m_journal, ElementsAre("end 10", "end 20", "stop 10", "report 10", "delete 10", "stop 20",
                                           "report 20", "delete 20"));
        // The starter has no auto destroy, so each case deletes it by hand once the wait no longer
        // needs it.
        starter->MarkDelete(true, true);
        framework::CSafePoint::Collect();
    }
    // Puts back the setting that the other tests expect, because the last case switched it off.
    Config().SetIgnoreFailures(true);
}

TEST_F(WaitCommandTest, JobsOfAWaitThatNeverRanAreDeletedWithIt) {
    CArpNdWaitForCompletionCommand& wait = NewWait();
    AddJob(wait, 10, ILearningHelper::IN_PROGRESS);
    // The wait owns its jobs, so deleting it deletes them. As it never ran, the journal shows no
    // stop, report or end before the deletion.
    wait.MarkDelete(true, true);
    framework::CSafePoint::Collect();
    EXPECT_THAT(m_journal, ElementsAre("delete 10"));
}

}  // namespace
}  // namespace zel::arp::test
