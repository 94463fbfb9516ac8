/*
 * Checks the helper calls that start, delete and apply stream blocks, and the start delay read
 * from the learning configuration. A recorder hooked to the generator-start event notes the clock
 * and the object handles of each start, and the tests compare them with the clock before and after
 * the call. Waits therefore show up as exact millisecond differences. Several tests also count
 * live command objects afterwards, because a command has to be gone whether it succeeded or threw.
 */
#include "TrafficFixture.h"

#include "model/CL2LearningConfig.h"

#include <core/CApplyToILCommand.h>
#include <l2l3/CStreamBlockStartCommand.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace zel::arp::test {
namespace {

using l2l3::CGenerator;

using StreamBlockSet = CLearningCommandHelper::StreamBlockSet;

// What the generator-start event was called with, and when.
class StartRecorder {
public:
    // Holds handles and not pointers, so a recorded call can be compared without touching the
    // objects again.
    struct Call {
        std::uint64_t atMs;
        std::vector<framework::StcHandle> objects;
    };

    // The registered delegate carries the address of this recorder. That is why the destructor
    // must unregister it and why copying is disabled: a copy would unregister a delegate that was
    // never registered.
    StartRecorder() { CGenerator::RegisterOnStartGenerator(Handler()); }
    ~StartRecorder() { CGenerator::UnregisterOnStartGenerator(Handler()); }
    StartRecorder(const StartRecorder&) = delete;
    StartRecorder& operator=(const StartRecorder&) = delete;

    // Takes effect from the next start on; an empty text means that starts are accepted.
    void RefuseWith(const std::string& text) { m_refusal = text; }
    const std::vector<Call>& Calls() const { return m_calls; }

private:
    // Builds a new delegate on each call. Registering and unregistering match because both are
    // made from the same object and method.
    CGenerator::StartDelegate Handler() {
        return CGenerator::StartDelegate(fastdelegate::MakeDelegate(this, &StartRecorder::OnStart));
    }
    void OnStart(CGenerator::ObjectSet objects) {
        Call call{framework::CClock::NowMs(), {}};
        for (const framework::CScriptable* object : objects) call.objects.push_back(object->GetObjectHandle());
        // Stored before the refusal is thrown, so a refused start is recorded too.
        m_calls.push_back(call);
        if (!m_refusal.empty()) throw std::runtime_error(m_refusal);
    }

    std::vector<Call> m_calls;
    std::string m_refusal;
};

class StreamBlockCommands : public TrafficFixture {
protected:
    // As a fixture member it is registered before SetUp runs and unregistered after TearDown.
    StartRecorder m_starts;
};

// With a delay of 1500 the event must come at before + 1500 and the call must return at before +
// 2000. With a delay of 0 the 500 ms of settling remain.
TEST_F(StreamBlockCommands, StartRunsTheSetAfterTheDelayThenSettles500Ms) {
    for (const std::int32_t delayMs : {0, 1500}) {
        SCOPED_TRACE(delayMs);
        core::CPort& a = MakeTrafficPort("Port A", "//1/1/1");
        core::CPort& b = MakeTrafficPort("Port B", "//1/1/2");
        l2l3::CStreamBlock& first = MakeBlock(a, "Block 1");
        l2l3::CStreamBlock& second = MakeBlock(b, "Block 2");
        // The recorder keeps the calls of the earlier round, so the test checks for one more call
        // and not for a total of one.
        const std::size_t callsBefore = m_starts.Calls().size();
        const std::uint64_t before = Now();

        // The set is written in reverse, yet the event is expected to carry the blocks in the
        // order they were created.
        Helper::StartStreamBlockSet(StreamBlockSet{&second, &first}, delayMs);

        // Fatal on purpose of the next line: back() on an empty vector is undefined.
        ASSERT_EQ(m_starts.Calls().size(), callsBefore + 1);
        const StartRecorder::Call& call = m_starts.Calls().back();
        EXPECT_EQ(call.atMs, before + static_cast<std::uint64_t>(delayMs));
        EXPECT_EQ(call.objects, (std::vector<framework::StcHandle>{first.GetObjectHandle(), second.GetObjectHandle()}));
        EXPECT_EQ(Now(), before + static_cast<std::uint64_t>(delayMs) + 500);
        EXPECT_TRUE(GeneratorOf(a).IsRunning());
        EXPECT_TRUE(GeneratorOf(b).IsRunning());
        EXPECT_EQ(LiveObjectsOf(l2l3::CStreamBlockStartCommand::CLASS_ID), 0u);
    }
}

// An empty set is no shortcut: the event still fires, with no objects, and the full 200 + 500 =
// 700 ms pass.
TEST_F(StreamBlockCommands, AnEmptySetStillRunsAStartAfterTheDelay) {
    const std::uint64_t before = Now();

    Helper::StartStreamBlockSet(StreamBlockSet{}, 200);

    ASSERT_EQ(m_starts.Calls().size(), 1u);
    EXPECT_EQ(m_starts.Calls()[0].atMs, before + 200);
    EXPECT_TRUE(m_starts.Calls()[0].objects.empty());
    EXPECT_EQ(Now(), before + 700);
}

// The block's port has no generator, which makes the start command fail. The raised text joins a
// headline and the command's own reason, while the user log gets the headline alone, without a
// line break.
TEST_F(StreamBlockCommands, AFailedStartIsLoggedAndRaisedAndItsCommandDeleted) {
    core::CPort& bare = MakePort("Bare");
    l2l3::CStreamBlock& block = MakeBlock(bare, "Orphan");
    const std::string text =
        "L2 Learning: StreamBlockStartCommand - Failed\nStream block ( Orphan ) has no port generator\n";

    ExpectRunTimeError([&] { Helper::StartStreamBlockSet(StreamBlockSet{&block}, 0); }, text);

    EXPECT_TRUE(Logged(kUserLog, LOG_INFO, "L2 Learning: StreamBlockStartCommand - Failed"));
    EXPECT_TRUE(Logged(kDevLog, LOG_ERROR, "Error: " + text));
    EXPECT_EQ(LiveObjectsOf(l2l3::CStreamBlockStartCommand::CLASS_ID), 0u);
}

TEST_F(StreamBlockCommands, AnotherErrorOfTheStartPassesUnchangedAndStillDeletesTheCommand) {
    core::CPort& a = MakeTrafficPort("Port A", "//1/1/1");
    l2l3::CStreamBlock& block = MakeBlock(a, "Block 1");
    m_starts.RefuseWith("start handler refused");

    try {
        Helper::StartStreamBlockSet(StreamBlockSet{&block}, 0);
        ADD_FAILURE() << "nothing raised";
    } catch (const framework::CZelException&) {
        ADD_FAILURE() << "turned into a host error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "start handler refused");
    }
    EXPECT_EQ(LiveObjectsOf(l2l3::CStreamBlockStartCommand::CLASS_ID), 0u);
}

// The null entry must be skipped and still counts towards the set's size of 3, because the helper
// leaves the set as it was. Deleted blocks are only marked, so they can still be asked for
// IsDeleted.
TEST_F(StreamBlockCommands, DeleteMarksEveryBlockDeletedAndLeavesTheSet) {
    core::CPort& a = MakeTrafficPort("Port A", "//1/1/1");
    l2l3::CStreamBlock& first = MakeBlock(a, "Block 1");
    l2l3::CStreamBlock& second = MakeBlock(a, "Block 2");
    l2l3::CStreamBlock& kept = MakeBlock(a, "Block 3");
    const StreamBlockSet blocks{&first, &second, nullptr};

    Helper::DeleteStreamBlocks(blocks);

    EXPECT_TRUE(first.IsDeleted());
    EXPECT_TRUE(second.IsDeleted());
    EXPECT_FALSE(kept.IsDeleted());
    EXPECT_EQ(blocks.size(), 3u);
}

TEST_F(StreamBlockCommands, ApplyRunsOneApplySettles500MsAndSaysSo) {
    const std::uint32_t appliesBefore = core::CApplyToILCommand::GetLastApplyId();
    const std::uint64_t before = Now();

    EXPECT_TRUE(Helper::ApplyToIL());

    EXPECT_EQ(core::CApplyToILCommand::GetLastApplyId(), appliesBefore + 1);
    EXPECT_EQ(Now(), before + 500);
    EXPECT_TRUE(Logged(kDevLog, LOG_DEBUG, "ApplyToIL"));
    EXPECT_TRUE(Logged(kDevLog, LOG_INFO, "Succeeded:     ApplyToIL Command successful\n"));
    EXPECT_EQ(LiveObjectsOf(core::CApplyToILCommand::CLASS_ID), 0u);
}

// The command is made to fail before it runs. No info line may appear, since the success message
// is written at that level.
TEST_F(StreamBlockCommands, AFailedApplyIsLoggedAndRaisedAndItsCommandDeleted) {
    const ScopedCommandFailure failure(core::CApplyToILCommand::CLASS_ID, "IL refused");
    const std::string text = "ApplyToIL Command error: \nIL refused\n";

    ExpectRunTimeError([] { Helper::ApplyToIL(); }, text);

    EXPECT_TRUE(Logged(kDevLog, LOG_ERROR, "Error: " + text));
    EXPECT_EQ(Logged().Find(kDevLog, LOG_INFO).size(), 0u);
    EXPECT_EQ(LiveObjectsOf(core::CApplyToILCommand::CLASS_ID), 0u);
}

// Looks the object up anew on each call and gives null when the project has none, so the tests
// assert on it before using it.
CL2LearningConfig* LearningConfig() {
    return dynamic_cast<CL2LearningConfig*>(EngineFixture::Project().GetObject(CL2LearningConfig::CLASS_ID));
}

TEST_F(StreamBlockCommands, TheStartDelayIsTheConfiguredSecondsAndItsMillisecondsClampToTheLargestDelay) {
    struct Case {
        std::uint32_t seconds;
        std::int32_t milliseconds;
    };
    // Seconds are multiplied by 1000 and limited to 2147483647. 2147483 s gives 2147483000, which
    // still fits; 2147484 s would give 2147484000 and is cut to the limit. The seconds themselves
    // are returned without a limit.
    const Case cases[] = {
        {0, 0},
        {1, 1000},
        {2147483, 2147483000},
        {2147484, std::numeric_limits<std::int32_t>::max()},
        {std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::int32_t>::max()},
    };
    ASSERT_NE(LearningConfig(), nullptr);
    EXPECT_EQ(Helper::GetL2LearningDelayInSecond(), 1u) << "the default";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        LearningConfig()->SetLearningStartDelay(c.seconds);
        EXPECT_EQ(Helper::GetL2LearningDelayInSecond(), c.seconds);
        EXPECT_EQ(Helper::L2LearningDelayInMs(), c.milliseconds);
    }
}

// Both getters must raise the same text once the configuration is marked deleted; neither falls
// back to the default of 1 second.
TEST_F(StreamBlockCommands, AProjectWithoutLearningConfigurationHasNoStartDelay) {
    ASSERT_NE(LearningConfig(), nullptr);
    LearningConfig()->MarkDelete(true, true);
    const std::string text = "L2 learning:Validate: l2LearningConfig object is NULL\n";

    ExpectRunTimeError([] { Helper::GetL2LearningDelayInSecond(); }, text);
    ExpectRunTimeError([] { Helper::L2LearningDelayInMs(); }, text);

    EXPECT_TRUE(Logged(kDevLog, LOG_WARN, text));
}

}  // namespace
}  // namespace zel::arp::test
