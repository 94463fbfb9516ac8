#include "arpnd/Scenario.h"

#include <gtest/gtest.h>

namespace zel::arpnd {
namespace {

Scenario Hosts() {
    Scenario scenario;
    scenario.ports.resize(1);
    scenario.ports[0].name = "p1";
    scenario.ports[0].neighbours.resize(3);
    scenario.devices.resize(4);
    scenario.deviceBlocks["block"] = {"block-1", "block-2"};
    scenario.commands.resize(1);
    scenario.commands[0].className = "ArpNdStartCommand";
    return scenario;
}

// Released, the hosts give their storage back; kept for station names, the devices and neighbours stay
// as they were. The ports and commands stay either way.
TEST(ScenarioTest, ReleasedHostsGiveBackTheirStorageUnlessKeptForStations) {
    for (const bool keepStations : {false, true}) {
        Scenario scenario = Hosts();
        scenario.ReleaseHosts(keepStations);
        EXPECT_TRUE(scenario.deviceBlocks.empty()) << keepStations;
        EXPECT_EQ(scenario.devices.capacity(), keepStations ? 4u : 0u) << keepStations;
        EXPECT_EQ(scenario.devices.size(), keepStations ? 4u : 0u) << keepStations;
        ASSERT_EQ(scenario.ports.size(), 1u);
        EXPECT_EQ(scenario.ports[0].neighbours.capacity(), keepStations ? 3u : 0u) << keepStations;
        EXPECT_EQ(scenario.ports[0].neighbours.size(), keepStations ? 3u : 0u) << keepStations;
        EXPECT_EQ(scenario.ports[0].name, "p1");
        ASSERT_EQ(scenario.commands.size(), 1u);
        EXPECT_EQ(scenario.commands[0].className, "ArpNdStartCommand");
    }
}

}  // namespace
}  // namespace zel::arpnd
