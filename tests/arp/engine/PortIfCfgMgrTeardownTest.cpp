// A learning record let go before the IL answered its requests: it says so, and the late answers are
// dropped by the IL event handler instead of reaching the freed record.
#include "LearningApplyFixture.h"
#include "PortIfCfgMgr.h"

#include <core/CRpcManager.h>

#include <memory>

namespace zel::arp::test {
namespace {

using framework::LOG_INFO;
using framework::LOG_WARN;

const std::string kHandlerLog = "content.learning.IlEventHandler";
const std::string kNeedToClear = "PortLearningInfo: Need to clear callbacks. This means that caller didnt Wait()";
const std::string kDropped = "Received config interfaces response with no pending callback. Dropping.";
const std::string kNotifierAnswerDropped =
    "Received request state notification response with no pending callback. Dropping.";

using RecordTeardown = LearningApplyFixture;

TEST_F(RecordTeardown, ARecordLetGoWithAnUnansweredRequestWarnsAndTheLateAnswerReachesNothing) {
    struct Case {
        const char* name;
        bool answerOutstanding;
    };
    const Case cases[] = {{"answer outstanding", true}, {"every answer in", false}};
    testsupport::ScopedLogCapture::Factory().SetLevel(kHandlerLog, framework::LOG_DEBUG);
    core::CRpcManager& rpc = core::CRpcManager::Instance();
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        core::CPort& port = AddPort();
        core::CEmulatedDevice& device = Builder().AddDevice(port);
        Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"),
                               common::CMacAddress("02:10:92:00:00:02"));
        // The first configuration is refused, so the interface stays pending for a send of our own.
        if (one.answerOutstanding) rpc.GetFaultInjector().RefuseSend("learning_1.ConfigInterfaces", 1);
        auto record = std::make_unique<CPortIfCfgMgr>(&port);
        record->Setup(&Config());
        rpc.Wait();
        record->ConfigInterfaces();
        EXPECT_EQ(record->GetOutstandingRequestCount(), one.answerOutstanding ? 1u : 0u);
        Log().Clear();

        record->Teardown();
        record.reset();
        EXPECT_EQ(Log().Count(kRecordLog, LOG_WARN, kNeedToClear), one.answerOutstanding ? 1u : 0u);
        rpc.Wait();
        EXPECT_EQ(Log().Count(kHandlerLog, LOG_INFO, kDropped), one.answerOutstanding ? 1u : 0u);
        EXPECT_FALSE(Logged(kRecordLog, framework::LOG_DEBUG, "CfgIfRespHandler"));
        EXPECT_EQ(rpc.GetOutstandingCount(), 0u);
        EXPECT_FALSE(Handler().HasPortRegistration(port.GetObjectHandle()));
    }
}

// The port-wide notifier request is the handler's, not the record's: tearing the record down must still
// make its late answer reach nothing (the port going offline inside a wait does exactly this).
TEST_F(RecordTeardown, TheLateAnswerToThePortNotifierRequestOfATornDownRecordReachesNothing) {
    testsupport::ScopedLogCapture::Factory().SetLevel(kHandlerLog, framework::LOG_DEBUG);
    core::CRpcManager& rpc = core::CRpcManager::Instance();
    core::CPort& port = AddPort();
    rpc.GetFaultInjector().HoldReply("learning_1.RequestStateNotification", 1);
    auto record = std::make_unique<CPortIfCfgMgr>(&port);
    record->Setup(&Config());
    Log().Clear();

    record->Teardown();
    record.reset();
    rpc.ReleaseHeldReplies();
    rpc.Wait();
    EXPECT_EQ(Log().Count(kHandlerLog, LOG_INFO, kNotifierAnswerDropped), 1u);
    EXPECT_FALSE(Logged(kRecordLog, framework::LOG_DEBUG, "RequestStatusCallback"));
    EXPECT_EQ(rpc.GetOutstandingCount(), 0u);
}

}  // namespace
}  // namespace zel::arp::test
