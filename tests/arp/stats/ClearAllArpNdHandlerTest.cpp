// Clearing results through the host's clear-results registry: each online port among the handles has
// its IL counters reset; nothing else is sent and the shown counters wait for the next notification.
#include "StatsFixture.h"

#include "stats/ClearAllArpNdHandler.h"

#include <core/CClearResultHandlerRegistry.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fixture registers the clear handler with a registry of its own, and the tests clear through
// that registry as a user of it would. The effect is judged from two sides: the request names
// recorded by each port's peer, and the counters held in the port's results.
const std::string kResetStats = "learning_1.ResetStats";

class ClearAllArpNdHandlerTest : public StatsFixture {
protected:
    void SetUp() override {
        StatsFixture::SetUp();
        m_registry.RegisterClearResultHandler(m_clearAll);
    }

    std::size_t Resets(const core::CPort& port) {
        const auto names = Peer(port).GetRequestNames();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), kResetStats));
    }

    core::CClearResultHandlerRegistry m_registry;
    const core::CClearResultHandlerRegistry::Handlers m_clearAll{
        core::CClearResultHandlerRegistry::Handler(&CClearAllArpNdHandler::ClearAllArpNdResults)};
};

TEST_F(ClearAllArpNdHandlerTest, ResetsEachOnlinePortAmongTheHandlesOnly) {
    core::CPort& online = AddPort("P1");
    core::CPort& offline = AddPort("P2", false);
    core::CPort& notNamed = AddPort("P3");
    l2l3::CStreamBlock& block = MakeStreamBlock(online, "B1");

    // The list mixes in handles that must lead to no request: the project, a stream block, an
    // offline port and a bare number. The online port is named twice.
    m_registry.ClearResults({Project().GetObjectHandle(), block.GetObjectHandle(), offline.GetObjectHandle(),
                             0xFFFFFF, online.GetObjectHandle(), online.GetObjectHandle()});

    // Repeated handles are not merged, so two mentions give two resets. The stream block on the
    // same port does not add a third, and the project does not pull in P3.
    EXPECT_EQ(Resets(online), 2u);
    EXPECT_THAT(Peer(offline).GetRequestNames(), IsEmpty());
    EXPECT_THAT(Peer(notNamed).GetRequestNames(), IsEmpty());
}

TEST_F(ClearAllArpNdHandlerTest, ShownCountersWaitForTheNextNotification) {
    core::CPort& port = AddPort("P1");
    Subscribe({port.GetObjectHandle()});
    NotifyCounters(port, 1, {.txArpRequests = 5}, {});

    m_registry.ClearResults({port.GetObjectHandle()});
    Pump();
    // The reset has gone out, yet the 5 remains: clearing does not touch the results object. Only
    // the zero counters notified next bring it to 0.
    EXPECT_EQ(ResultsOf(port)->GetTxArpRequestCount(), 5u);
    NotifyCounters(port, 1, {}, {});
    EXPECT_EQ(ResultsOf(port)->GetTxArpRequestCount(), 0u);
    EXPECT_THAT(Peer(port).GetRequestNames(), ElementsAre(kStatsRequest, kResetStats));
}

}  // namespace
}  // namespace zel::arp::test
