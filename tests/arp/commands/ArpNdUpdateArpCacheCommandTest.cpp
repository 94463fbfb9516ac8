// The ARP cache update command against a port whose peer answers GetLearningResult as the test writes
// the answer: what the command makes of an answer that names more than it asked for.
#include "arp/engine/LearningApplyFixture.h"

#include "CArpNdUpdateArpCacheCommand.h"
#include "model/CArpCache.h"

#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;

const std::string kLog = "user.arpnd.ArpNdUpdateArpCacheCommand";

// Makes an IPv4 target 10.0.third.last, so V4(8, 2) is 10.0.8.2. The kind has to be set along with
// the bytes, as it tells which sort of address they hold.
wire::TargetAddress V4(std::uint8_t third, std::uint8_t last) {
    wire::TargetAddress target;
    target.kind = wire::TargetKind::Ipv4;
    target.bytes = {10, 0, third, last};
    return target;
}

class UpdateArpCacheCommandTest : public LearningApplyFixture {
protected:
    void SetUp() override {
        LearningApplyFixture::SetUp();
        testsupport::ScopedLogCapture::Factory().SetLevel(kLog, framework::LOG_DEBUG);
    }
    void TearDown() override {
        // The commands are marked and then freed by Collect while the project they belong to still
        // stands; only then does the base fixture clean up.
        for (framework::CScriptable* command : m_commands) command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        LearningApplyFixture::TearDown();
    }

    // The handle list is set even when it is empty, and the command is kept for TearDown to
    // delete.
    CArpNdUpdateArpCacheCommand& NewCommand(const std::vector<std::uint32_t>& handles) {
        auto* command = dynamic_cast<CArpNdUpdateArpCacheCommand*>(
            framework::CScriptableCreator::Create("ArpNdUpdateArpCacheCommand"));
        EXPECT_NE(command, nullptr);
        m_commands.push_back(command);
        command->GetHandleList().SetVector(handles);
        return *command;
    }
    static std::vector<std::string> CacheOf(const core::CPort& port) {
        // The cache is a child object of the port, and its lines are what the command leaves
        // behind. The port must already have one, since the cast result is used directly.
        return dynamic_cast<const CArpCache*>(port.GetObject(CArpCache::CLASS_ID))->GetArpCacheData().GetVector();
    }
    std::size_t Count(int level, const std::string& text) {
        std::size_t count = 0;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == kLog && record.level == level && record.text == text) ++count;
        return count;
    }

private:
    std::vector<framework::CScriptable*> m_commands;
};

// The peer's answer holds one usable entry and two that must give no line. The test then checks
// three things: the lines written to the cache, the request that was sent, and which of the two
// rejected entries is logged as an error.
TEST_F(UpdateArpCacheCommandTest, AnAnswerGivesLinesOnlyForWhatWasAskedAndCanBeNamed) {
    core::CPort& port = AddPort();
    // The names are set because the cache lines quote them: west for the port, host for the device
    // and video for the stream block.
    port.SetName("west");
    core::CEmulatedDevice& device = Builder().AddDevice(port);
    device.SetName("host");
    Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"),
                           common::CMacAddress("02:10:92:00:00:01"));
    l2l3::CStreamBlock& block = Builder().AddStreamBlock(port);
    block.SetName("video");
    Apply();
    wire::LearningResultResponse answer;
    // The block's own index, one that names no stream block, and an interface that was not asked for.
    const wire::LearnedEntry entry{{V4(8, 2)}, {V4(8, 1)}, {{0x00, 0x00, 0x5e, 0x00, 0x08, 0x01}}};
    // Index, state and result lists run in parallel. Both stream entries share the same state and
    // result, so the index alone decides which one gives a line.
    answer.streamIndexList = {block.GetStreamIndex(), 0xFFFFFFF0};
    answer.streamLearningStateList = {wire::LearningState::Successful, wire::LearningState::Successful};
    answer.streamLearningResultList = {entry, entry};
    // The interface entry is complete and successful, so it can only be dropped because the
    // request did not name it.
    answer.ifHandleList = {4242};
    answer.ifLearningStateList = {wire::LearningState::Successful};
    answer.ifLearningResultList = {entry};
    // The answer is captured by reference and written when the request arrives, so it has to stay
    // in scope until Execute returns.
    Peer(port).Answer("learning_1.GetLearningResult", [&](const wynrpc::Message&, wynrpc::Message& reply) {
        // The writer starts a new message: the reply keeps the request's sequence number.
        const std::uint32_t seqNo = reply.get_header().get_seq_no();
        wire::WriteLearningResultResponse(reply, answer);
        reply.get_header().set_seq_no(seqNo);
    });
    CArpNdUpdateArpCacheCommand& command = NewCommand({port.GetObjectHandle()});
    command.Execute(false);

    // Entries that cannot be used do not fail the run: the state is still READY and the status
    // reports an update.
    EXPECT_EQ(command.GetArpCacheState(), CArpNdUpdateArpCacheCommand::READY);
    EXPECT_EQ(command.GetStatus(), "Cache Updated");
    EXPECT_THAT(CacheOf(port),
                ElementsAre("west\thost\t10.0.0.2\t10.0.0.1\t00:00:00:00:00:00",
                            "west\tvideo :" + std::to_string(block.GetStreamIndex()) +
                                "\t10.0.8.2\t10.0.8.1\t00:00:5e:00:08:01"));
    // The request is read back from the peer to show that the port's handle was turned into the
    // stream index of its block.
    const wire::StreamAndInterfaceLists asked =
        wire::ReadGetLearningResultRequest(LastRequest(port, "learning_1.GetLearningResult"));
    EXPECT_THAT(asked.streamBlockIndexList, ElementsAre(block.GetStreamIndex()));
    EXPECT_TRUE(asked.ifHandleList.empty()) << "an IPv4 interface's line is built from the interface";
    EXPECT_EQ(Count(framework::LOG_ERROR, "Unable to generate Stream Block mac entry "), 2u) << "on both loggers";
    // An unknown stream index is logged as an error, whereas an interface that was not requested
    // leaves no trace.
    EXPECT_EQ(Count(framework::LOG_ERROR, "Unable to generate Host Block mac entry "), 0u)
        << "an interface not asked for is passed over";
}

}  // namespace
}  // namespace zel::arp::test
