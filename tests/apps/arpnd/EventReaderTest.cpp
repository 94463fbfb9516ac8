// The "events" of a scenario: read with their times, kinds, ports and neighbours; refused at their place.
#include "arpnd/CScenarioError.h"
#include "arpnd/CScenarioReader.h"

#include <gtest/gtest.h>

#include <string>

namespace zel::arpnd {
namespace {

const std::string kPorts = R"({"ports": [{"name": "p1", "neighbours": [{"address": "10.0.0.1", "mac": "00:00:5e:00:00:01"},
                                                            {"address": "2001:db8::1", "mac": "00:00:5e:00:00:02",
                                                             "vlan": 7}]},
                               {"name": "p2"}], "events": )";

Scenario ReadEvents(const std::string& events) { return CScenarioReader::Read(kPorts + events + "}", "s.json"); }

TEST(EventReader, ReadsEachKindWithItsPortAndNeighbour) {
    const Scenario scenario = ReadEvents(R"([{"atMs": 0, "kind": "portOffline", "port": "p2"},
        {"atMs": 10, "kind": "portOnline", "port": "p2"}, {"atMs": 20, "kind": "linkDown", "port": "p1"},
        {"atMs": 30, "kind": "linkUp", "port": "p1"},
        {"atMs": 40, "kind": "neighbourSilent", "port": "p1", "neighbour": "10.0.0.1"},
        {"atMs": 50, "kind": "arpNdStop", "port": "p2"},
        {"atMs": 4294967295, "kind": "neighbourAnswers", "port": "p1", "neighbour": "2001:db8::1", "vlan": 7}])");
    ASSERT_EQ(scenario.events.size(), 7u);
    const EventKind kinds[] = {EventKind::PortOffline,     EventKind::PortOnline, EventKind::LinkDown,
                               EventKind::LinkUp,          EventKind::NeighbourSilent, EventKind::ArpNdStop,
                               EventKind::NeighbourAnswers};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(scenario.events[i].kind, kinds[i]) << i;
    EXPECT_EQ(scenario.events[0].port, "p2");
    EXPECT_FALSE(scenario.events[0].neighbour);
    EXPECT_FALSE(scenario.events[5].neighbour);
    const Event& last = scenario.events[6];
    EXPECT_EQ(last.atMs, 4294967295u);
    EXPECT_EQ(last.vlan, 7);
    EXPECT_EQ(last.neighbour, chassis::AnyIpAddress(common::CIpv6Address(std::string_view("2001:db8::1"))));
    EXPECT_EQ(last.place, "/events/6");
}

TEST(EventReader, RefusesABadEventAtItsPlace) {
    const struct {
        const char* label;
        const char* events;
        const char* place;
        const char* message;
    } cases[] = {
        {"negative_time", R"([{"atMs": -5, "kind": "linkUp", "port": "p1"}])", "/events/0/atMs",
         "expected an unsigned integer, found -5"},
        {"fractional_time", R"([{"atMs": 1.5, "kind": "linkUp", "port": "p1"}])", "/events/0/atMs",
         "expected an unsigned integer, found 1.5"},
        {"missing_time", R"([{"kind": "linkUp", "port": "p1"}])", "/events/0", "missing key \"atMs\""},
        {"unknown_kind", R"([{"atMs": 0, "kind": "reboot", "port": "p1"}])", "/events/0/kind",
         "unknown event kind \"reboot\""},
        {"unknown_port", R"([{"atMs": 0, "kind": "linkUp", "port": "p9"}])", "/events/0/port", "unknown port \"p9\""},
        {"unknown_neighbour", R"([{"atMs": 0, "kind": "neighbourSilent", "port": "p2", "neighbour": "10.0.0.1"}])",
         "/events/0/neighbour", "port \"p2\" has no neighbour 10.0.0.1 on VLAN 0"},
        {"neighbour_on_another_vlan",
         R"([{"atMs": 0, "kind": "neighbourAnswers", "port": "p1", "neighbour": "2001:db8::1"}])", "/events/0/neighbour",
         "port \"p1\" has no neighbour 2001:db8::1 on VLAN 0"},
        {"missing_neighbour", R"([{"atMs": 0, "kind": "neighbourSilent", "port": "p1"}])", "/events/0",
         "missing key \"neighbour\""},
        {"bad_neighbour_address", R"([{"atMs": 0, "kind": "neighbourSilent", "port": "p1", "neighbour": "x"}])",
         "/events/0/neighbour", "\"x\" is not an IPv4 or IPv6 address"},
        {"neighbour_on_a_port_event",
         R"([{"atMs": 0, "kind": "portOffline", "port": "p1", "neighbour": "10.0.0.1"}])", "/events/0/neighbour",
         "a port's event names no neighbour"},
        {"unknown_key", R"([{"atMs": 0, "kind": "linkUp", "port": "p1", "when": 1}])", "/events/0/when",
         "unknown key \"when\""},
        {"not_a_list", R"({"atMs": 0})", "/events", "expected an array, found object"},
    };
    for (const auto& c : cases) {
        try {
            ReadEvents(c.events);
            ADD_FAILURE() << c.label << ": read";
        } catch (const CScenarioError& error) {
            EXPECT_EQ(error.Place(), c.place) << c.label;
            EXPECT_EQ(error.Message(), c.message) << c.label;
        }
    }
}

}  // namespace
}  // namespace zel::arpnd
