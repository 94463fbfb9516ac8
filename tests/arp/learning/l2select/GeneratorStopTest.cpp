// Stopping the generators of a port set: one stop command over the running ones, then half a second
// for the host; nothing run when none runs or when a port of the set cannot be stopped.
#include "L2SelectFixture.h"

#include <framework/CClock.h>

namespace zel::arp::test {
namespace {

using Handles = CLearningCommonUtils::HandleSet;

class GeneratorStopTest : public L2SelectFixture {
public:
    // The port must have a generator, since the result is dereferenced; MakePort creates one among
    // the port's default children.
    static l2l3::CGenerator& GeneratorOf(const core::CPort& port) { return *l2l3::CGenerator::OfPort(port); }
    // Writes the state property directly, without a start command, so a test can put a generator
    // into any state value.
    static void Run(const core::CPort& port, std::uint8_t state = l2l3::CGenerator::STATE_RUNNING) {
        GeneratorOf(port).Set(l2l3::CGenerator::PROP_STATE, state);
    }

    // Starts empty in each test, but keeps its text between calls within one.
    std::ostringstream errors;
};

TEST_F(GeneratorStopTest, TheGeneratorsOfTheSetThatAreNotStoppedAreStoppedAndTheHostGivenHalfASecond) {
    core::CPort& running = MakePort("running");
    core::CPort& otherState = MakePort("other state");
    core::CPort& stopped = MakePort("stopped");
    core::CPort& outside = MakePort("outside");
    Run(running);
    // A generator need not be in STATE_RUNNING to be stopped; this one must end up in
    // STATE_STOPPED as well.
    Run(otherState, 2);
    Run(outside);
    const std::uint64_t before = framework::CClock::NowMs();

    EXPECT_TRUE(CLearningCommonUtils::StopGeneratorOnPortSet(
        {running.GetObjectHandle(), otherState.GetObjectHandle(), stopped.GetObjectHandle()}, errors));
    EXPECT_EQ(GeneratorOf(running).GetState(), l2l3::CGenerator::STATE_STOPPED);
    EXPECT_EQ(GeneratorOf(otherState).GetState(), l2l3::CGenerator::STATE_STOPPED);
    // Its port is not in the set, so the stop command must leave it alone.
    EXPECT_TRUE(GeneratorOf(outside).IsRunning());
    // Two generators were stopped, yet the difference is exactly 500 and not 1000: the wait is
    // made once for the whole set.
    EXPECT_EQ(framework::CClock::NowMs() - before, 500u);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(GeneratorStopTest, NothingRunsWhenNoGeneratorOfTheSetRuns) {
    const core::CPort& stopped = MakePort("stopped");
    const std::uint64_t before = framework::CClock::NowMs();
    EXPECT_TRUE(CLearningCommonUtils::StopGeneratorOnPortSet({}, errors));
    EXPECT_TRUE(CLearningCommonUtils::StopGeneratorOnPortSet({stopped.GetObjectHandle()}, errors));
    // An unmoved clock shows that neither the empty set nor the stopped generator led to the wait.
    EXPECT_EQ(framework::CClock::NowMs(), before);
}

TEST_F(GeneratorStopTest, APortThatCannotBeStoppedFailsWithEveryGeneratorLeftRunning) {
    core::CPort& running = MakePort("running");
    Run(running);
    // Created with the third argument false where Make passes true, so the port comes without its
    // default children and thus without a generator.
    auto* bare = dynamic_cast<core::CPort*>(
        framework::CScriptableCreator::Create(core::CPort::CLASS_ID, &Project(), false, true, 0));
    // The pointer is dereferenced in the table below, so the test has to end here if creation
    // failed.
    ASSERT_NE(bare, nullptr);
    const l2l3::CStreamBlock& block = MakeBlock(running, "block");
    const struct {
        const char* name;
        std::uint32_t handle;
        std::string error;
    } cases[] = {
        {"no port", block.GetObjectHandle(), "Port ( " + Text(block) + " ) has invalid handle"},
        {"no generator", bare->GetObjectHandle(), "Port ( " + Text(*bare) + " ) gets invalid generator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.str("");
        // The set pairs a port that could be stopped with one that cannot. That the first still
        // runs afterwards shows that the whole set is checked before a stop is sent.
        EXPECT_FALSE(CLearningCommonUtils::StopGeneratorOnPortSet({running.GetObjectHandle(), c.handle}, errors));
        EXPECT_EQ(errors.str(), c.error);
        EXPECT_TRUE(GeneratorOf(running).IsRunning());
    }
}

}  // namespace
}  // namespace zel::arp::test
