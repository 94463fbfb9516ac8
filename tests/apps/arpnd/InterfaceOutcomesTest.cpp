// The report's interface outcomes: what the run ended with, kept per interface, read back beside the
// project's own texts of each interface.
#include "arpnd/CHostProject.h"
#include "arpnd/CInterfaceOutcomes.h"
#include "arpnd/CScenarioReader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zel::arpnd {
namespace {

// The plug-in is loaded once for the whole binary, by the main job's test unit.

// Six IPv4 devices and a tagged IPv6 one: seven interfaces, in this order.
const std::string kHosts = R"({
  "ports": [{"name": "p1"}],
  "devices": [{"name": "h", "port": "p1", "count": 6, "mac": "02:10:92:00:00:01",
               "ipv4": {"address": "10.0.0.10", "addressStep": "0.0.0.1", "gateway": "10.0.0.1"}},
              {"name": "six", "port": "p1", "vlan": 7, "mac": "02:10:92:00:01:01",
               "ipv6": {"address": "2001:db8::10", "gateway": "2001:db8::1"}}]})";

const common::CMacAddress kGatewayMac("00:00:5e:00:01:0a");

// What a view should show.
struct Row {
    std::string device, family, address, gateway, gatewayMac, state, reason;
};

struct Case {
    InterfaceOutcome added;
    Row expected;
};

// Each state the report names, a reason far longer than the others before a short one, and a MAC kept
// with a state that does not show it.
const std::vector<Case> kCases = {
    {{0, false, kGatewayMac, ""},
     {"h-1", "IPv4", "10.0.0.10", "10.0.0.1", "00:00:5e:00:01:0a", "resolved", ""}},
    {{2, false, kGatewayMac, "never asked"}, {"h-2", "IPv4", "10.0.0.11", "10.0.0.1", "-", "failed", "never asked"}},
    {{1, true, {}, "port offline"}, {"h-3", "IPv4", "10.0.0.12", "10.0.0.1", "-", "skipped", "port offline"}},
    {{1, false, {}, std::string(300, 'r')},
     {"h-4", "IPv4", "10.0.0.13", "10.0.0.1", "-", "not resolved", std::string(300, 'r')}},
    {{3, false, {}, "link down"}, {"h-5", "IPv4", "10.0.0.14", "10.0.0.1", "-", "in progress", "link down"}},
    {{9, false, {}, ""}, {"h-6", "IPv4", "10.0.0.15", "10.0.0.1", "-", "state 9", ""}},
    {{0, false, kGatewayMac, ""}, {"six", "IPv6", "2001:db8::10", "2001:db8::1", "00:00:5e:00:01:0a", "resolved", ""}},
};

void ExpectSame(const InterfaceView& view, const Row& expected, std::size_t index) {
    EXPECT_EQ(view.device, expected.device) << index;
    EXPECT_EQ(view.family, expected.family) << index;
    EXPECT_EQ(view.address, expected.address) << index;
    EXPECT_EQ(view.gateway, expected.gateway) << index;
    EXPECT_EQ(view.gatewayMac, expected.gatewayMac) << index;
    EXPECT_EQ(view.state, expected.state) << index;
    EXPECT_EQ(view.reason, expected.reason) << index;
}

TEST(InterfaceOutcomesTest, EachOutcomeReadsBackBesideItsInterface) {
    const Scenario scenario = CScenarioReader::Read(kHosts, "hosts.json");
    const CHostProject project(scenario);
    ASSERT_EQ(project.Interfaces().size(), kCases.size());
    CInterfaceOutcomes outcomes(project);
    for (const Case& c : kCases) outcomes.push_back(c.added);

    ASSERT_EQ(outcomes.size(), kCases.size());
    std::size_t index = 0;
    for (const InterfaceView& view : outcomes.Views()) {
        ExpectSame(view, kCases[index].expected, index);
        EXPECT_EQ(outcomes.Skipped(index), kCases[index].added.skipped) << index;
        EXPECT_EQ(outcomes.Reason(index), kCases[index].expected.reason) << index;
        ++index;
    }
    EXPECT_EQ(index, kCases.size());
    ExpectSame(outcomes[4], kCases[4].expected, 4);
}

}  // namespace
}  // namespace zel::arpnd
