// How a run of L2LearningStartCommand ends when it cannot learn: every failure leaves the command in state
// FAILURE with the failure's text as its status and raises a command error.
#include "CL2LearningStartCommand.h"
#include "model/CL2LearningConfig.h"

#include "arp/engine/LearningApplyFixture.h"

#include <framework/CCommandErrorException.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CTxStreamBlockResults.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zel::arp::test {
namespace {

// Runs real commands against the project and keeps those made by NewStart, so that teardown can
// dispose of them and put back the learning configuration a test has removed.
class L2LearningStartRun : public LearningApplyFixture {
protected:
    // The order matters: the commands are marked and the configuration is restored while the
    // fixture's builder is still usable, then the base class tears down, and the collection comes
    // last to cover everything marked before it.
    void TearDown() override {
        for (CL2LearningStartCommand* command : m_commands) command->MarkDelete(true, true);
        // The project outlives the test.
        if (!LearningConfig())
            framework::CScriptableCreator::Create(CL2LearningConfig::CLASS_ID, &Builder().Project());
        LearningApplyFixture::TearDown();
        framework::CSafePoint::Collect();
    }
    // Looked up afresh on each call, so it gives null once the configuration is deleted; teardown
    // relies on that to decide whether to create a new one.
    CL2LearningConfig* LearningConfig() {
        return dynamic_cast<CL2LearningConfig*>(Builder().Project().GetObject(CL2LearningConfig::CLASS_ID));
    }
    CL2LearningStartCommand& NewStart(std::uint16_t option, const std::vector<std::uint32_t>& handles) {
        auto& command = *dynamic_cast<CL2LearningStartCommand*>(
            framework::CScriptableCreator::Create("L2LearningStartCommand"));
        m_commands.push_back(&command);
        command.SetL2LearningOption(option);
        // A fresh command already lists the active project's handle; without the clearing it would
        // run on the project besides the handles given.
        command.GetHandleList().Clear();
        for (std::uint32_t handle : handles) command.GetHandleList().Add(handle);
        return command;
    }

    std::vector<CL2LearningStartCommand*> m_commands;
};

TEST_F(L2LearningStartRun, EveryFailureEndsInFailureWithItsTextAsStatus) {
    core::CPort& port = AddPort();
    core::CPort& other = AddPort();
    l2l3::CStreamBlock& block = Builder().AddStreamBlock(port);
    core::CEmulatedDevice& device = Builder().AddDevice(other);
    // The cases share one block and one device and build on each other: the second adds a
    // relation, the third takes it back and deletes the configuration. Their order must stay.
    const struct {
        const char* what;
        std::uint16_t option;
        std::function<std::vector<std::uint32_t>()> prepare;
        std::string status;
    } cases[] = {
        {"a handle of no object", CL2LearningStartCommand::TX_ONLY,
         [] { return std::vector<std::uint32_t>{0x7fff0001}; }, "L2 Learning: Invalid handle"},
        {"a receiver that is no port", CL2LearningStartCommand::RX_ONLY,
         [&] {
             // Makes an emulated device the block's expected receiver where a port belongs; the
             // expected status therefore ends in the device's handle and a space.
             block.AddObject(device, {0, l2l3::CStreamBlock::RELATION_EXPECTED_RX_PORT});
             return std::vector<std::uint32_t>{block.GetObjectHandle()};
         },
         "Invalid port handle" + std::to_string(device.GetObjectHandle()) + " "},
        {"no learning configuration", CL2LearningStartCommand::TX_ONLY,
         [&] {
             // Undoes the previous case's relation, so that the missing configuration is the only
             // thing left to fail.
             block.RemoveObject(device, {0, l2l3::CStreamBlock::RELATION_EXPECTED_RX_PORT});
             LearningConfig()->MarkDelete(true, true);
             return std::vector<std::uint32_t>{block.GetObjectHandle()};
         },
         "L2 learning:Validate: l2LearningConfig object is NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's preparation runs here, as an argument, before the command is created;
        // preparing all cases up front would mix their setups.
        CL2LearningStartCommand& start = NewStart(c.option, c.prepare());

        // The exception does not take the command with it, so its state and status can be read
        // afterwards.
        EXPECT_THROW(start.Execute(false), framework::CCommandErrorException);

        EXPECT_EQ(start.GetL2LearningState(), CL2LearningStartCommand::FAILURE);
        EXPECT_EQ(start.GetStatus(), c.status);
    }
}

// The verification members in reach, as a caller of the exported interface reaches them.
class VerifyingStart : public CL2LearningStartCommand {
public:
    using CL2LearningStartCommand::VerificationOnStreamBlockHandler;
};

TEST_F(L2LearningStartRun, ACounterOfAnotherBlockFailsTheVerificationWithTheWrappersText) {
    core::CPort& port = AddPort();
    l2l3::CStreamBlock& block = Builder().AddStreamBlock(port);
    // The index 4 here and the block id 9 set on the counter below disagree, and that mismatch is
    // what the verification must report.
    block.SetStreamBlockIndex(4);
    auto& sent = dynamic_cast<l2l3::CTxStreamBlockResults&>(
        *framework::CScriptableCreator::Create(l2l3::CTxStreamBlockResults::CLASS_ID, &block));
    sent.SetBlockId(9);
    // Created directly, because the creator knows only the registered class and not this test's
    // subclass. It is therefore not in m_commands and has to be marked for deletion at the end of
    // the test.
    auto* start = new VerifyingStart;

    EXPECT_THROW(start->VerificationOnStreamBlockHandler({&block}, 10, 10000), framework::CCommandErrorException);

    EXPECT_EQ(start->GetL2LearningState(), CL2LearningStartCommand::FAILURE);
    // The wrapper's line comes first and the inner failure's text second. Each level adds its own
    // newline, hence the two at the end.
    EXPECT_EQ(start->GetStatus(),
              "L2 Learning: VerificationOnStreamBlockCounter - Failed\n"
              "L2 learning:Validate: L2 verification failed for incorrect stream block index\n\n");
    // The checks above do not stop the test, so this line is reached even when one of them fails;
    // the collection follows in teardown.
    start->MarkDelete(true, true);
}

}  // namespace
}  // namespace zel::arp::test
