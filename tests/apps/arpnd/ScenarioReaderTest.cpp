// The scenario reader: what it refuses (file, place, reason), how it expands blocks, and its defaults.
#include "arpnd/CScenarioError.h"
#include "arpnd/CScenarioReader.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace zel::arpnd {
namespace {

const std::string kFile = "scenario.json";

// A port, a device and a command around the part a case changes.
std::string WithPorts(const std::string& rest) {
    return R"({"ports": [{"name": "p1"}, {"name": "p2"}])" + rest + "}";
}

struct RefusedCase {
    const char* label;
    std::string text;
    std::string place;
    std::string message;  // a part of the message

    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }
};

class ScenarioRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ScenarioRefused, NamesFilePlaceAndReason) {
    const RefusedCase& c = GetParam();
    try {
        CScenarioReader::Read(c.text, kFile);
        FAIL() << "accepted";
    } catch (const CScenarioError& error) {
        EXPECT_EQ(error.File(), kFile);
        EXPECT_EQ(error.Place(), c.place);
        EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
        const std::string prefix = kFile + ": " + (c.place.empty() ? "" : c.place + ": ");
        EXPECT_EQ(std::string(error.what()).rfind(prefix, 0), 0u) << error.what();
    }
}

const std::string kDevice = R"(, "devices": [{"name": "h", "port": "p1", "mac": "00:10:94:00:00:01",
    "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])";

INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioRefused,
    ::testing::Values(
        RefusedCase{"SyntaxErrorGivesLineAndColumn", "{\n  \"ports\": [\n    {\"name\": \"p1\",}\n  ]\n}", "3:19",
                    "syntax error"},
        RefusedCase{"TruncatedFile", "{\"ports\": [", "1:11", "syntax error"},
        RefusedCase{"TopIsNotAnObject", "[1]", "", "expected an object"},
        RefusedCase{"PortsMissing", "{}", "", "missing key \"ports\""},
        RefusedCase{"UnknownTopKey", WithPorts(R"(, "port": [])"), "/port", "unknown key \"port\""},
        RefusedCase{"UnknownPortKey", R"({"ports": [{"name": "p1", "speed": 10}]})", "/ports/0/speed",
                    "unknown key \"speed\""},
        RefusedCase{"PortNameNotAString", R"({"ports": [{"name": 7}]})", "/ports/0/name", "expected a string"},
        RefusedCase{"PortNameLeavesTheCaptureDirectory", R"({"ports": [{"name": "../p1"}]})", "/ports/0/name",
                    "it names the port's capture file"},
        RefusedCase{"PortNameIsTheParentDirectory", R"({"ports": [{"name": ".."}]})", "/ports/0/name",
                    "it names the port's capture file"},
        RefusedCase{"OnlineNotABoolean", R"({"ports": [{"name": "p1", "online": "yes"}]})", "/ports/0/online",
                    "expected true or false"},
        RefusedCase{"UnknownPhy", R"({"ports": [{"name": "p1", "phy": "fibre"}]})", "/ports/0/phy",
                    "expected \"ethernet\" or \"serial\""},
        RefusedCase{"DuplicatePortName", R"({"ports": [{"name": "p1"}, {"name": "p1"}]})", "/ports/1/name",
                    "duplicate name \"p1\""},
        RefusedCase{"BadNeighbourAddress",
                    R"({"ports": [{"name": "p1", "neighbours": [{"address": "10.0.0.256", "mac": "00:00:00:00:00:01"}]}]})",
                    "/ports/0/neighbours/0/address", "is not an IPv4 or IPv6 address"},
        RefusedCase{"NeighbourStepOfOtherFamily",
                    R"({"ports": [{"name": "p1", "neighbours": [{"address": "10.0.0.1", "addressStep": "::1",
                        "mac": "00:00:00:00:00:01"}]}]})",
                    "/ports/0/neighbours/0/addressStep", "expected an IPv4 address"},
        RefusedCase{"VlanOutOfRange",
                    R"({"ports": [{"name": "p1", "neighbours": [{"address": "10.0.0.1", "vlan": 4096,
                        "mac": "00:00:00:00:00:01"}]}]})",
                    "/ports/0/neighbours/0/vlan", "4096 is more than 4095"},
        RefusedCase{"NegativeDelay",
                    R"({"ports": [{"name": "p1", "neighbours": [{"address": "10.0.0.1", "answerDelayMs": -5,
                        "mac": "00:00:00:00:00:01"}]}]})",
                    "/ports/0/neighbours/0/answerDelayMs", "expected an unsigned integer"},
        RefusedCase{"UnknownNdFault",
                    R"({"ports": [{"name": "p1", "neighbours": [{"address": "::1", "ndFault": "late",
                        "mac": "00:00:00:00:00:01"}]}]})",
                    "/ports/0/neighbours/0/ndFault", "unknown ndFault \"late\""},
        RefusedCase{"BadGateway",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "mac": "00:10:94:00:00:01",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0"}}])"),
                    "/devices/0/ipv4/gateway", "\"10.0.0\" is not an IPv4 address"},
        RefusedCase{"IPv4AddressInIpv6Layer",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "mac": "00:10:94:00:00:01",
                        "ipv6": {"address": "10.0.0.2", "gateway": "::1"}}])"),
                    "/devices/0/ipv6/address", "is not an IPv6 address"},
        RefusedCase{"BadMac",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "mac": "00:10:94:00:00",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/mac", "is not a MAC address"},
        RefusedCase{"DeviceWithoutIpLayer",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "mac": "00:10:94:00:00:01"}])"),
                    "/devices/0", "needs an \"ipv4\" or an \"ipv6\" layer"},
        RefusedCase{"DeviceOnUnknownPort",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p9", "mac": "00:10:94:00:00:01",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/port", "unknown port \"p9\""},
        RefusedCase{"ZeroCount",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "count": 0, "mac": "00:10:94:00:00:01",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/count", "at least 1"},
        RefusedCase{"HugeCount",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "count": 4294967296,
                        "mac": "00:10:94:00:00:01", "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/count", "is more than 1048576"},
        RefusedCase{"DeviceNameTakenByPort",
                    WithPorts(R"(, "devices": [{"name": "p2", "port": "p1", "mac": "00:10:94:00:00:01",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/name", "duplicate name \"p2\""},
        RefusedCase{"BlockMemberCollidesWithDevice",
                    WithPorts(R"(, "devices": [
                        {"name": "h-2", "port": "p1", "mac": "00:10:94:00:00:01",
                         "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}},
                        {"name": "h", "port": "p1", "count": 2, "mac": "00:10:94:00:01:01",
                         "ipv4": {"address": "10.0.1.2", "gateway": "10.0.1.1"}}])"),
                    "/devices/1/name", "duplicate name \"h-2\""},
        RefusedCase{"StreamBlockSourceUnknown",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "x",
                        "destinations": ["10.0.0.1"]}])"),
                    "/streamBlocks/0/source", "unknown device \"x\""},
        RefusedCase{"StreamBlockSourceOnOtherPort",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p2", "source": "h",
                        "destinations": ["10.0.0.1"]}])"),
                    "/streamBlocks/0/source", "is on port \"p1\", not \"p2\""},
        RefusedCase{"StreamBlockWithoutDestination",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": []}])"),
                    "/streamBlocks/0/destinations", "at least one destination"},
        RefusedCase{"StreamBlockMixedFamilies",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["10.0.0.1", "2001:db8::1"]}])"),
                    "/streamBlocks/0/destinations/1", "expected an IPv4 address"},
        RefusedCase{"StreamBlockSourceLacksFamily",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["2001:db8::1"]}])"),
                    "/streamBlocks/0/source", "has no ipv6 layer"},
        RefusedCase{"UnknownHandleName",
                    WithPorts(kDevice + R"(, "commands": [{"command": "ArpNdStartCommand", "handles": ["h", "q"]}])"),
                    "/commands/0/handles/1", "unknown handle name \"q\""},
        RefusedCase{"CommandPropertyObject",
                    WithPorts(R"(, "commands": [{"command": "ArpNdStartCommand", "properties": {"ForceArp": {}}}])"),
                    "/commands/0/properties/ForceArp", "expected a string, number or boolean"},
        RefusedCase{"ConfigKeyEscapedInPointer", WithPorts(R"(, "arpNdConfig": {"a/b": null})"),
                    "/arpNdConfig/a~1b", "expected a string, number or boolean"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ScenarioReader, MissingFileIsRefusedWithItsName) {
    try {
        CScenarioReader::ReadFile("/nonexistent/scenario.json");
        FAIL() << "accepted";
    } catch (const CScenarioError& error) {
        EXPECT_EQ(error.File(), "/nonexistent/scenario.json");
        EXPECT_EQ(error.Message(), "cannot be read");
    }
}

TEST(ScenarioReader, DeviceBlockExpandsWithSteps) {
    const Scenario scenario = CScenarioReader::Read(WithPorts(R"(, "devices": [{"name": "h", "port": "p2",
        "count": 3, "mac": "00:10:94:00:00:ff", "macStep": "00:00:00:00:01:01", "vlan": 7,
        "ipv4": {"address": "10.0.0.254", "addressStep": "0.0.0.1", "gateway": "10.0.0.1", "gatewayStep": "0.0.1.0"},
        "ipv6": {"address": "2001:db8::ffff", "gateway": "2001:db8::1"}}])"),
                                                    kFile);
    struct Expected {
        const char* name;
        const char* mac;
        const char* ipv4;
        const char* gateway4;
        const char* ipv6;
    };
    const Expected expected[] = {
        {"h-1", "00:10:94:00:00:ff", "10.0.0.254", "10.0.0.1", "2001:db8::ffff"},
        {"h-2", "00:10:94:00:02:00", "10.0.0.255", "10.0.1.1", "2001:db8::1:0"},
        {"h-3", "00:10:94:00:03:01", "10.0.1.0", "10.0.2.1", "2001:db8::1:1"},
    };
    ASSERT_EQ(scenario.devices.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Device& device = scenario.devices[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(device.name, expected[i].name);
        EXPECT_EQ(device.port, "p2");
        EXPECT_EQ(device.vlan, 7);
        EXPECT_EQ(device.mac.ToString(), expected[i].mac);
        ASSERT_TRUE(device.ipv4 && device.ipv6);
        EXPECT_EQ(device.ipv4->address.ToString(), expected[i].ipv4);
        EXPECT_EQ(device.ipv4->gateway.ToString(), expected[i].gateway4);
        EXPECT_EQ(device.ipv6->address.ToString(), expected[i].ipv6);
        EXPECT_EQ(device.ipv6->gateway.ToString(), "2001:db8::1");  // no gateway step: one gateway
        EXPECT_EQ(device.place, "/devices/0");
    }
    const std::vector<std::string> members = {"h-1", "h-2", "h-3"};
    EXPECT_EQ(scenario.deviceBlocks.at("h"), members);
}

TEST(ScenarioReader, MacStepCarriesAcrossBytesAndWraps) {
    const Scenario scenario = CScenarioReader::Read(WithPorts(R"(, "devices": [{"name": "h", "port": "p1",
        "count": 2, "mac": "ff:ff:ff:ff:ff:ff", "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                                                    kFile);
    ASSERT_EQ(scenario.devices.size(), 2u);
    EXPECT_EQ(scenario.devices[1].mac.ToString(), "00:00:00:00:00:00");
}

TEST(ScenarioReader, NeighbourBlockExpandsAndKeepsItsScript) {
    const Scenario scenario = CScenarioReader::Read(R"({"ports": [{"name": "p1", "neighbours": [
        {"address": "2001:db8::1", "count": 2, "mac": "00:00:5e:00:00:01", "vlan": 30, "answers": false,
         "answerDelayMs": 1500, "loseEveryNth": 3, "secondMac": "00:00:5e:00:00:99", "ndFault": "checksum"}]}]})",
                                                    kFile);
    const auto& neighbours = scenario.ports.at(0).neighbours;
    ASSERT_EQ(neighbours.size(), 2u);
    EXPECT_EQ(chassis::ToString(neighbours[1].address), "2001:db8::2");
    EXPECT_EQ(neighbours[1].script.mac.ToString(), "00:00:5e:00:00:02");
    for (const Neighbour& neighbour : neighbours) {
        EXPECT_EQ(neighbour.vlan, 30);
        EXPECT_FALSE(neighbour.script.answers);
        EXPECT_EQ(neighbour.script.answerDelayMs, 1500u);
        EXPECT_EQ(neighbour.script.loseEveryNth, 3u);
        EXPECT_EQ(neighbour.script.secondMac->ToString(), "00:00:5e:00:00:99");
        EXPECT_EQ(neighbour.script.ndFault, chassis::NdFault::Checksum);
    }
}

TEST(ScenarioReader, DefaultsOfPortsAndCommands) {
    const Scenario scenario = CScenarioReader::Read(WithPorts(""), kFile);
    ASSERT_EQ(scenario.ports.size(), 2u);
    const Port& second = scenario.ports[1];
    EXPECT_EQ(second.location, "//10.0.0.1/1/2");
    EXPECT_TRUE(second.learningPhy);
    EXPECT_TRUE(second.online);
    EXPECT_TRUE(second.linkUp);
    // No "commands": one ARP/ND start on the command's own default handles.
    ASSERT_EQ(scenario.commands.size(), 1u);
    EXPECT_EQ(scenario.commands[0].className, "ArpNdStartCommand");
    EXPECT_FALSE(scenario.commands[0].handles.has_value());
}

TEST(ScenarioReader, SettingsBecomeHostTextWithTheirPlaces) {
    const Scenario scenario = CScenarioReader::Read(WithPorts(kDevice + R"(, "arpNdConfig": {"RetryCount": 2,
        "IgnoreFailures": false, "ArpMode": "ARP_MODE_STREAM"}, "commands": [{"command": "X", "handles": ["h", "p2"],
        "properties": {"EncapList": [1, 2], "Name": "a b", "Report": ["x y", true]}}])"),
                                                    kFile);
    ASSERT_EQ(scenario.arpNdConfig.size(), 3u);
    std::map<std::string, std::pair<std::string, std::string>> config;
    for (const Setting& setting : scenario.arpNdConfig) config[setting.name] = {setting.text, setting.place};
    EXPECT_EQ(config["RetryCount"], std::make_pair(std::string("2"), std::string("/arpNdConfig/RetryCount")));
    EXPECT_EQ(config["IgnoreFailures"].first, "false");
    EXPECT_EQ(config["ArpMode"].first, "ARP_MODE_STREAM");
    const Command& command = scenario.commands.at(0);
    EXPECT_EQ(command.handles, (std::vector<std::string>{"h", "p2"}));
    ASSERT_EQ(command.properties.size(), 3u);
    EXPECT_EQ(command.properties[0].text, "1 2");
    EXPECT_EQ(command.properties[1].text, "a b");
    // A list element with a space keeps together as the host's list text.
    EXPECT_EQ(command.properties[2].text, "{x y} true");
    EXPECT_EQ(command.properties[2].place, "/commands/0/properties/Report");
}

}  // namespace
}  // namespace zel::arpnd
