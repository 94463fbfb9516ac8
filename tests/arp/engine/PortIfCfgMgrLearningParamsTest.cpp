/*
 * Checks that an ARP/ND configuration reaches a port's IL as one SetLearningParams request with
 * the right values. A test sets properties on a CArpNdConfig, lets a CPortIfCfgMgr send it, and
 * decodes the request recorded by the port's peer into an ARP half and an ND half. The other tests
 * cover a refused send, which has to be logged, and a missing configuration or port, for which
 * nothing may be sent. The fixture owns the project, the port and the log capture, and keeps track
 * of the configurations so that they can be deleted after each test.
 */
#include "PortIfCfgMgr.h"
#include "model/CArpNdConfig.h"

#include "support/ProjectBuilder.h"
#include "support/ScopedLogCapture.h"

#include <ilwire/LearningRequestReader.h>

#include <framework/CScriptableCreator.h>
#include <framework/LogLevel.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

namespace wire = chassis::il::wire;

inline const std::string kDev = "content.learning.PortIfCfgMgr";

class LearningParams : public ::testing::Test {
protected:
    // The level is opened to debug so that no message of this logger is filtered out before it
    // reaches the capture.
    void SetUp() override { testsupport::ScopedLogCapture::Factory().SetLevel(kDev, framework::LOG_DEBUG); }
    // This runs before the fixture's members are destroyed, so the configurations are marked
    // deleted while the project they were created under still exists.
    void TearDown() override {
        for (CArpNdConfig* config : m_configs) config->MarkDelete(true, true);
    }

    // Creates the configuration by class id under the test's project and remembers it for
    // TearDown. Each call makes a new object, so changes to one configuration do not carry over to
    // the next.
    CArpNdConfig& Config() {
        auto* made = framework::CScriptableCreator::Create(CArpNdConfig::CLASS_ID, &m_builder.Project());
        auto* config = dynamic_cast<CArpNdConfig*>(made);
        EXPECT_NE(config, nullptr);
        m_configs.push_back(config);
        return *config;
    }
    // What the port's IL received for the configuration.
    wire::LearningParams SendAndRead(const CArpNdConfig& config) {
        CPortIfCfgMgr record(&m_port);
        record.SendBasePortConfig(&config);
        const auto& requests = m_builder.Peer(m_port).GetRequests();
        // The peer keeps the requests it has received, so this helper suits a test that sends
        // once; a second call on the same port would find two.
        EXPECT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests.back().get_request_name(), "learning_1.SetLearningParams");
        return wire::ReadSetLearningParamsRequest(requests.back());
    }
    bool Logged(int level, const std::string& text) { return m_log.Sink().Contains(kDev, level, text); }

    // Members are built in this order and destroyed in reverse: the capture is in place before the
    // project exists and outlasts it, and the port reference below needs the builder to be ready.
    testsupport::ScopedLogCapture m_log;
    testsupport::ProjectBuilder m_builder;
    std::vector<CArpNdConfig*> m_configs;
    core::CPort& m_port = m_builder.AddPort("//10.0.0.1/1/1");
};

TEST_F(LearningParams, EveryPropertyReachesItsFieldsInBothHalves) {
    CArpNdConfig& config = Config();
    // The numbers all differ, so a rate stored as a burst, or a retry count stored as a timeout,
    // would show. The switches are all on here and cannot be told apart; the next test separates
    // them.
    config.SetLearningRate(250);
    config.SetMaxBurst(7);
    config.SetEnableCyclicArp(true);
    config.SetDuplicateGatewayDetection(true);
    config.SetRetryCount(3);
    config.SetTimeOut(1000);
    config.SetEnableUniqueMacAddrInReply(true);
    config.SetEnableUniqueMacPattern(0xBEEF);
    config.SetProcessGratuitousArpRequests(true);
    config.SetProcessUnsolicitedArpReplies(true);

    const wire::LearningParams sent = SendAndRead(config);
    EXPECT_EQ(sent.arp.ratePps, 250u);
    EXPECT_EQ(sent.arp.maxBurst, 7u);
    EXPECT_TRUE(sent.arp.cyclicAddressExpansion);
    EXPECT_TRUE(sent.arp.dupGatewayDetection);
    EXPECT_EQ(sent.arp.retryCount, 3);
    EXPECT_EQ(sent.arp.retryTimeoutMsec, 1000u);
    EXPECT_TRUE(sent.arp.replyAllReqsUniqueMac);
    EXPECT_EQ(sent.arp.uniqueMacPattern, 0xBEEF);
    EXPECT_TRUE(sent.arp.allowGratuitousRequests);
    EXPECT_TRUE(sent.arp.allowUnsolicitedReplies);
    EXPECT_EQ(sent.nd.ratePps, 250u);
    EXPECT_EQ(sent.nd.maxBurst, 7u);
    EXPECT_TRUE(sent.nd.cyclicAddressExpansion);
    EXPECT_TRUE(sent.nd.dupGatewayDetection);
    // One retry count and one timeout feed three pairs of fields: the ARP pair and, in the ND
    // half, the rs and ns pairs.
    EXPECT_EQ(sent.nd.rsRetryCount, 3);
    EXPECT_EQ(sent.nd.rsRetryTimeoutMsec, 1000u);
    EXPECT_EQ(sent.nd.nsRetryCount, 3);
    EXPECT_EQ(sent.nd.nsRetryTimeoutMsec, 1000u);
    EXPECT_TRUE(sent.nd.replyAllReqsUniqueMac);
    EXPECT_EQ(sent.nd.uniqueMacPattern, 0xBEEF);
    EXPECT_TRUE(sent.nd.allowUnsolicitedReplies);
}

// Each switch alone, so that a field wired to the wrong property shows.
struct SwitchCase {
    const char* name;
    std::function<void(CArpNdConfig&)> set;
    std::function<bool(const wire::LearningParams&)> arpField;
    // The test checks this for null before calling it, as calling an empty std::function throws.
    std::function<bool(const wire::LearningParams&)> ndField;  // null: the ND half has no such field
};

TEST_F(LearningParams, EachSwitchChangesOnlyItsOwnFields) {
    const SwitchCase cases[] = {
        {"cyclic", [](CArpNdConfig& c) { c.SetEnableCyclicArp(true); },
         [](const wire::LearningParams& p) { return p.arp.cyclicAddressExpansion; },
         [](const wire::LearningParams& p) { return p.nd.cyclicAddressExpansion; }},
        {"duplicate gateway", [](CArpNdConfig& c) { c.SetDuplicateGatewayDetection(true); },
         [](const wire::LearningParams& p) { return p.arp.dupGatewayDetection; },
         [](const wire::LearningParams& p) { return p.nd.dupGatewayDetection; }},
        {"unique MAC", [](CArpNdConfig& c) { c.SetEnableUniqueMacAddrInReply(true); },
         [](const wire::LearningParams& p) { return p.arp.replyAllReqsUniqueMac; },
         [](const wire::LearningParams& p) { return p.nd.replyAllReqsUniqueMac; }},
        {"gratuitous", [](CArpNdConfig& c) { c.SetProcessGratuitousArpRequests(true); },
         [](const wire::LearningParams& p) { return p.arp.allowGratuitousRequests; }, nullptr},
        {"unsolicited", [](CArpNdConfig& c) { c.SetProcessUnsolicitedArpReplies(true); },
         [](const wire::LearningParams& p) { return p.arp.allowUnsolicitedReplies; },
         [](const wire::LearningParams& p) { return p.nd.allowUnsolicitedReplies; }},
    };
    // Every switch is turned off explicitly, so the counts below do not depend on what a new
    // configuration starts with.
    const auto allOff = [](CArpNdConfig& c) {
        c.SetEnableCyclicArp(false);
        c.SetDuplicateGatewayDetection(false);
        c.SetEnableUniqueMacAddrInReply(false);
        c.SetProcessGratuitousArpRequests(false);
        c.SetProcessUnsolicitedArpReplies(false);
    };
    for (const SwitchCase& one : cases) {
        SCOPED_TRACE(one.name);
        CArpNdConfig& config = Config();
        allOff(config);
        one.set(config);
        CPortIfCfgMgr record(&m_port);
        record.SendBasePortConfig(&config);
        // The cases share one port and its requests pile up, so the last one is read here.
        // SendAndRead would not do, as it expects a single request.
        const auto sent = wire::ReadSetLearningParamsRequest(m_builder.Peer(m_port).GetRequests().back());
        EXPECT_TRUE(one.arpField(sent));
        if (one.ndField) {
            EXPECT_TRUE(one.ndField(sent));
        }
        // Each bool adds 0 or 1. A sum of 1, with the case's own field known to be on, proves that
        // the other switches are off. For the gratuitous case the ARP sum is 1 and the ND sum is
        // 0.
        int onInArp = sent.arp.cyclicAddressExpansion + sent.arp.dupGatewayDetection +
                      sent.arp.replyAllReqsUniqueMac + sent.arp.allowGratuitousRequests +
                      sent.arp.allowUnsolicitedReplies;
        int onInNd = sent.nd.cyclicAddressExpansion + sent.nd.dupGatewayDetection + sent.nd.replyAllReqsUniqueMac +
                     sent.nd.allowUnsolicitedReplies;
        EXPECT_EQ(onInArp, 1);
        EXPECT_EQ(onInNd, one.ndField ? 1 : 0);
        // Replies to requests are on whatever the configuration holds.
        EXPECT_TRUE(sent.arp.replyReqs);
        EXPECT_TRUE(sent.nd.replyReqs);
    }
}

TEST_F(LearningParams, RetryCountKeepsItsLowByte) {
    CArpNdConfig& config = Config();
    // 100 fits in one byte, so it has to arrive unchanged in all three retry counts.
    config.SetRetryCount(100);
    const wire::LearningParams sent = SendAndRead(config);
    EXPECT_EQ(sent.arp.retryCount, 100);
    EXPECT_EQ(sent.nd.rsRetryCount, 100);
    EXPECT_EQ(sent.nd.nsRetryCount, 100);
}

TEST_F(LearningParams, RefusedSendIsLoggedWithThePortName) {
    // The port is named before the send because the warning is expected to carry that name.
    m_port.SetName("Port A");
    // The peer turns the request down, so the send fails and the warning is the visible result.
    m_builder.Peer(m_port).SetRefuse(true);
    CPortIfCfgMgr record(&m_port);
    record.SendBasePortConfig(&Config());
    EXPECT_TRUE(Logged(framework::LOG_WARN, "Attempt to send base port configuration for port Port A failed"));
}

TEST_F(LearningParams, NothingIsSentWithoutConfigurationOrPort) {
    CPortIfCfgMgr record(&m_port);
    record.SendBasePortConfig(nullptr);
    // A record without a port has nowhere to send to; given a valid configuration, it must return
    // without using the null port.
    CPortIfCfgMgr portless(nullptr);
    portless.SendBasePortConfig(&Config());
    EXPECT_TRUE(m_builder.Peer(m_port).GetRequests().empty());
}

}  // namespace
}  // namespace zel::arp::test
