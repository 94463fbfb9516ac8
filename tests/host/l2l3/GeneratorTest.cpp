// A port's generator and its configuration, the traffic commands as the learning code runs them, and
// the generator-start event that runs before any traffic.
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CGeneratorStartCommand.h>
#include <l2l3/CGeneratorStopCommand.h>
#include <l2l3/CGeneratorWaitForStopCommand.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CStreamBlockStartCommand.h>

#include "support/ProjectBuilder.h"

#include <framework/CClock.h>
#include <framework/CCommandErrorException.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CZelRunTimeError.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace zel::l2l3 {
namespace {

using framework::CScriptable;
using framework::CScriptableCreator;

// Records each generator-start call: the objects, and whether any generator already ran at that point.
class StartRecorder {
public:
    // The registered delegate holds this object's address, so the recorder must stay where it was
    // built for as long as it is registered. The members have their initial values before the
    // constructor body registers the handler.
    explicit StartRecorder(std::vector<CGenerator*> watched) : m_watched(std::move(watched)) {
        CGenerator::RegisterOnStartGenerator(Handler());
    }
    // The registration is static and would outlive the test. Without this call a later start would
    // reach a destroyed recorder.
    ~StartRecorder() { CGenerator::UnregisterOnStartGenerator(Handler()); }

    // Builds a new delegate on each call. Registering and unregistering still match because
    // delegates bound to the same object and method compare equal, so none has to be stored.
    CGenerator::StartDelegate Handler() {
        return CGenerator::StartDelegate(fastdelegate::MakeDelegate(this, &StartRecorder::OnStart));
    }

    // One entry for each handler call, with the handles in the order in which the set yields them.
    std::vector<std::vector<framework::StcHandle>> calls;
    bool sawRunning = false;

private:
    void OnStart(CGenerator::ObjectSet objects) {
        std::vector<framework::StcHandle>& call = calls.emplace_back();
        for (const CScriptable* object : objects) call.push_back(object->GetObjectHandle());
        // The flag is sticky: once a generator was seen running, later calls keep it true.
        for (const CGenerator* generator : m_watched) sawRunning = sawRunning || generator->IsRunning();
    }

    std::vector<CGenerator*> m_watched;
};

using framework::CCommand;

// Runs the command on the generators; its state once run.
template <typename Command>
std::uint8_t RunOn(const std::vector<CGenerator*>& generators) {
    auto command = CScriptableCreator::CreateOwned<Command>();
    for (const CGenerator* generator : generators) command->GetGeneratorList().Add(generator->GetObjectHandle());
    // An exception from Execute passes through here and the state is lost with the command, so
    // tests that expect a failure create their command themselves.
    command->Execute(false);
    return command->GetState();
}

// The members are built in declaration order: the builder first, then the ports it adds, then the
// generators found on those ports. Reordering them would use a reference before it is bound.
class GeneratorTest : public ::testing::Test {
protected:
    testsupport::ProjectBuilder builder;
    core::CPort& port1 = builder.AddPort("//1/1/1");
    core::CPort& port2 = builder.AddPort("//1/1/2");
    CGenerator& generator1 = *CGenerator::OfPort(port1);
    CGenerator& generator2 = *CGenerator::OfPort(port2);
};

TEST_F(GeneratorTest, EveryPortHasAStoppedGeneratorWithItsConfiguration) {
    EXPECT_EQ(generator1.GetParent(), &port1);
    EXPECT_EQ(generator1.GetState(), CGenerator::STATE_STOPPED);
    const CGeneratorConfig* config = generator1.GetGeneratorConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetParent(), &generator1);
    EXPECT_EQ(config->GetDurationMode(), CGeneratorConfig::DURATION_CONTINUOUS);
    EXPECT_EQ(config->GetBurstSize(), 1u);
    EXPECT_EQ(config->GetStartDelay(), 0u);
    // The configurations are separate objects, so a setting on one port does not reach the other.
    EXPECT_NE(generator1.GetGeneratorConfig(), generator2.GetGeneratorConfig());
}

TEST_F(GeneratorTest, StartCallsTheHandlersWithThePortsInHandleOrderBeforeAnyGeneratorRuns) {
    StartRecorder recorder({&generator1, &generator2});
    // The generators are listed as 2, 1 but the handler must see port 1, 2: the order comes from
    // the object handles, not from the command's list.
    EXPECT_EQ(RunOn<CGeneratorStartCommand>({&generator2, &generator1}), CCommand::COMMAND_STATE_COMPLETED);
    // The handlers are called once for the whole command, not once for each generator.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], (std::vector<framework::StcHandle>{port1.GetObjectHandle(), port2.GetObjectHandle()}));
    EXPECT_FALSE(recorder.sawRunning);
    EXPECT_TRUE(generator1.IsRunning());
    EXPECT_TRUE(generator2.IsRunning());
    EXPECT_EQ(RunOn<CGeneratorStopCommand>({&generator1}), CCommand::COMMAND_STATE_COMPLETED);
    EXPECT_EQ(generator1.GetState(), CGenerator::STATE_STOPPED);
    EXPECT_TRUE(generator2.IsRunning());
}

TEST_F(GeneratorTest, AHandlerRegisteredTwiceIsCalledOnceAndNotOnceUnregistered) {
    StartRecorder recorder({});
    // The recorder's constructor has already registered the same handler, so this is the second
    // registration.
    CGenerator::RegisterOnStartGenerator(recorder.Handler());
    RunOn<CGeneratorStartCommand>({&generator1});
    EXPECT_EQ(recorder.calls.size(), 1u);
    // One unregistration undoes both registrations. The recorder's destructor then unregisters a
    // handler that is no longer there, which has to be harmless.
    CGenerator::UnregisterOnStartGenerator(recorder.Handler());
    RunOn<CGeneratorStartCommand>({&generator1});
    EXPECT_EQ(recorder.calls.size(), 1u);
}

void RefuseStart(CGenerator::ObjectSet) { throw framework::CZelRunTimeError("link down"); }

TEST_F(GeneratorTest, AHandlersExceptionFailsTheStartWithNoGeneratorRunning) {
    const CGenerator::StartDelegate refuse(fastdelegate::MakeDelegate(&RefuseStart));
    CGenerator::RegisterOnStartGenerator(refuse);
    auto command = CScriptableCreator::CreateOwned<CGeneratorStartCommand>();
    command->GetGeneratorList().Add(generator1.GetObjectHandle());
    EXPECT_THROW(command->Execute(false), framework::CZelRunTimeError);
    // The registration is static, so a handler left behind would make later starts in this process
    // throw too. It is removed before the remaining checks.
    CGenerator::UnregisterOnStartGenerator(refuse);
    EXPECT_EQ(command->GetState(), CCommand::COMMAND_STATE_FAILED);
    EXPECT_FALSE(generator1.IsRunning());
}

TEST_F(GeneratorTest, AHandleOfNoGeneratorFailsTheCommandWithNothingStarted) {
    StartRecorder recorder({});
    auto command = CScriptableCreator::CreateOwned<CGeneratorStartCommand>();
    command->GetGeneratorList().Add(generator1.GetObjectHandle());
    // The valid generator comes first in the list on purpose. The whole list has to be resolved
    // before anything happens, or generator 1 would already run when the port handle is refused.
    command->GetGeneratorList().Add(port2.GetObjectHandle());
    try {
        command->Execute(false);
        FAIL() << "a port handle is no generator";
    } catch (const framework::CCommandErrorException& error) {
        // The expected text is a std::string, so EXPECT_EQ compares characters here and not
        // pointers.
        EXPECT_EQ(error.what(), "Invalid generator handle ( " + std::to_string(port2.GetObjectHandle()) + " )");
    }
    EXPECT_EQ(command->GetState(), CCommand::COMMAND_STATE_FAILED);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(generator1.IsRunning());
}

TEST_F(GeneratorTest, WaitForStopReturnsOnceTheLastGeneratorStopped) {
    RunOn<CGeneratorStartCommand>({&generator1, &generator2});
    auto& tasks = framework::CTaskManager::Instance();
    // Both stops are scheduled before the wait begins, because Execute does not return until the
    // wait is over.
    tasks.Schedule(1500, [&] { generator1.Stop(); });
    tasks.Schedule(4200, [&] { generator2.Stop(); });
    const std::uint64_t start = framework::CClock::NowMs();
    auto wait = CScriptableCreator::CreateOwned<CGeneratorWaitForStopCommand>();
    // The time-out is in seconds and lies well beyond the last stop: 10 s against 4.2 s.
    wait->SetWaitTimeout(10);
    wait->GetGeneratorList().Add(generator1.GetObjectHandle());
    wait->GetGeneratorList().Add(generator2.GetObjectHandle());
    wait->Execute(false);
    EXPECT_EQ(wait->GetState(), CCommand::COMMAND_STATE_COMPLETED);
    const std::uint64_t waited = framework::CClock::NowMs() - start;
    // The first stop at 1500 ms must not end the wait; only the one at 4200 ms does. The upper
    // limit leaves 100 ms for the wait to notice it.
    EXPECT_GE(waited, 4200u);
    EXPECT_LT(waited, 4300u);
}

TEST_F(GeneratorTest, WaitForStopFailsAtItsTimeOutWhileAGeneratorRuns) {
    RunOn<CGeneratorStartCommand>({&generator1});
    const std::uint64_t start = framework::CClock::NowMs();
    auto wait = CScriptableCreator::CreateOwned<CGeneratorWaitForStopCommand>();
    wait->SetWaitTimeout(3);
    wait->GetGeneratorList().Add(generator1.GetObjectHandle());
    try {
        wait->Execute(false);
        FAIL() << "the generator never stops";
    } catch (const framework::CCommandErrorException& error) {
        EXPECT_STREQ(error.what(), "Generator still running after the wait time-out of 3 seconds");
    }
    EXPECT_EQ(wait->GetState(), CCommand::COMMAND_STATE_FAILED);
    // The time-out of 3 seconds must end at exactly 3000 ms on this clock, without an extra
    // polling step.
    EXPECT_EQ(framework::CClock::NowMs() - start, 3000u);
    generator1.Stop();
}

TEST_F(GeneratorTest, StreamBlockStartHandsTheBlocksToTheHandlersThenRunsTheirPortsGenerators) {
    // Both blocks are on port 2, so generator 1 is watched but must stay stopped: only the
    // generators of the listed blocks' ports start.
    CStreamBlock& a = builder.AddStreamBlock(port2);
    CStreamBlock& b = builder.AddStreamBlock(port2);
    StartRecorder recorder({&generator1, &generator2});
    auto start = CScriptableCreator::CreateOwned<CStreamBlockStartCommand>();
    // The blocks are listed as b, a and reach the handler as a, b, in handle order as with ports.
    // The handler gets the stream blocks themselves here, not their port.
    start->GetStreamBlockList().Add(b.GetObjectHandle());
    start->GetStreamBlockList().Add(a.GetObjectHandle());
    start->Execute(false);
    EXPECT_EQ(start->GetState(), CCommand::COMMAND_STATE_COMPLETED);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], (std::vector<framework::StcHandle>{a.GetObjectHandle(), b.GetObjectHandle()}));
    EXPECT_FALSE(recorder.sawRunning);
    EXPECT_FALSE(generator1.IsRunning());
    EXPECT_TRUE(generator2.IsRunning());
}

TEST_F(GeneratorTest, StreamBlockStartRefusesABlockWithoutAPortGenerator) {
    CStreamBlock& portBlock = builder.AddStreamBlock(port1);
    CStreamBlock& projectBlock = builder.AddProjectStreamBlock({&portBlock});
    projectBlock.SetName("all ports");
    StartRecorder recorder({});
    auto start = CScriptableCreator::CreateOwned<CStreamBlockStartCommand>();
    // The usable block is listed first, so the refusal of the second one must come before the
    // handlers are called and before generator 1 starts.
    start->GetStreamBlockList().Add(portBlock.GetObjectHandle());
    start->GetStreamBlockList().Add(projectBlock.GetObjectHandle());
    // The inner catch checks the text and rethrows so that EXPECT_THROW can check the type.
    // Without the rethrow the exception would end there and the expectation would fail.
    EXPECT_THROW(
        try { start->Execute(false); } catch (const framework::CCommandErrorException& error) {
            EXPECT_STREQ(error.what(), "Stream block ( all ports ) has no port generator");
            throw;
        },
        framework::CCommandErrorException);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(generator1.IsRunning());
}

TEST(GeneratorConfigTest, SettingsReadBackAndBadAmountsAreRefused) {
    testsupport::ProjectBuilder builder;
    CGeneratorConfig& config = *CGenerator::OfPort(builder.AddPort("//1/1/1"))->GetGeneratorConfig();
    config.SetDurationMode(CGeneratorConfig::DURATION_BURSTS);
    config.SetDuration(60);
    config.SetSchedulingMode(CGeneratorConfig::SCHEDULING_RATE_BASED);
    config.SetLoadUnit(CGeneratorConfig::LOAD_FRAMES_PER_SECOND);
    config.SetFixedLoad(1000.5);
    // 70000 does not fit in 16 bits: cut down it would read back as 70000 - 65536 = 4464.
    config.SetBurstSize(70000);
    EXPECT_EQ(config.GetDurationMode(), CGeneratorConfig::DURATION_BURSTS);
    EXPECT_EQ(config.GetDuration(), 60.0);
    EXPECT_EQ(config.GetSchedulingMode(), CGeneratorConfig::SCHEDULING_RATE_BASED);
    EXPECT_EQ(config.GetLoadUnit(), CGeneratorConfig::LOAD_FRAMES_PER_SECOND);
    EXPECT_EQ(config.GetFixedLoad(), 1000.5);
    EXPECT_EQ(config.GetBurstSize(), 70000u) << "a burst size keeps all 32 bits";
    // NaN compares false with every number, so a plain test for values below zero would let it
    // through, and infinity is not negative either. Both need a check of their own.
    for (const double bad : {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(config.SetDuration(bad), framework::CZelRunTimeError) << bad;
        EXPECT_THROW(config.SetFixedLoad(bad), framework::CZelRunTimeError) << bad;
    }
    // A refused value leaves the earlier setting in place.
    EXPECT_EQ(config.GetDuration(), 60.0);
    EXPECT_EQ(config.GetFixedLoad(), 1000.5);
}

TEST(GeneratorConfigTest, AStartDelayInSecondsThatOverflowsMillisecondsIsClamped) {
    testsupport::ProjectBuilder builder;
    CGeneratorConfig& config = *CGenerator::OfPort(builder.AddPort("//1/1/1"))->GetGeneratorConfig();
    constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    // The limit lies between the third and fourth case. 4294967 s gives 4294967000 ms, which still
    // fits below 4294967295. 4294968 s gives 4294968000 ms, which would wrap round to 704 in 32
    // bits, so it becomes the largest value instead.
    const struct {
        std::uint32_t seconds;
        std::uint32_t milliseconds;
    } cases[] = {{0, 0}, {1, 1000}, {4294967, 4294967000u}, {4294968, most}, {most, most}};
    for (const auto& c : cases) {
        // This setter takes seconds but fills the same delay that GetStartDelay returns in
        // milliseconds.
        config.SetStartDelaySeconds(c.seconds);
        EXPECT_EQ(config.GetStartDelay(), c.milliseconds) << c.seconds;
    }
}

}  // namespace
}  // namespace zel::l2l3
