#include "arpnd/CInterfaceOutcomes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zel::arpnd {
namespace {

bool Same(const InterfaceView& view, const InterfaceOutcome& outcome) {
    return view.device == outcome.device && view.family == outcome.family && view.address == outcome.address &&
           view.gateway == outcome.gateway && view.gatewayMac == outcome.gatewayMac && view.state == outcome.state &&
           view.reason == outcome.reason;
}

// Enough outcomes to fill several blocks, of texts of every length, empty ones and one longer than a
// block among them: each reads back as it was added, in its place.
TEST(InterfaceOutcomesTest, EachOutcomeReadsBackAsAddedAcrossBlocks) {
    std::vector<InterfaceOutcome> added;
    for (std::size_t i = 0; i < 3000; ++i)
        added.push_back({"host" + std::to_string(i), i % 2 ? "IPv6" : "IPv4", "10.0." + std::to_string(i % 256) + ".2",
                         i % 3 ? "10.0.0.1" : "", i % 5 ? "-" : "00:00:5e:00:01:0a", i % 7 ? "resolved" : "failed",
                         std::string(i % 40, 'r')});
    added[1500].device = std::string(100 * 1024, 'd');
    added[1501] = {};
    CInterfaceOutcomes outcomes;
    for (const InterfaceOutcome& outcome : added) outcomes.push_back(outcome);

    ASSERT_EQ(outcomes.size(), added.size());
    std::size_t index = 0;
    for (const InterfaceView& view : outcomes.Views()) {
        EXPECT_TRUE(Same(view, added[index])) << "outcome " << index;
        ++index;
    }
    EXPECT_EQ(index, added.size());
    EXPECT_EQ(outcomes[2999].device, "host2999");
    EXPECT_EQ(outcomes[1502].reason, std::string(1502 % 40, 'r'));
}

}  // namespace
}  // namespace zel::arpnd
