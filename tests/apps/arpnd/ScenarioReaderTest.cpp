// The scenario reader: what it refuses (file, place, reason), how it expands blocks, and its defaults.
#include "arpnd/CLearningRoutineRunner.h"
#include "arpnd/CRoutineReader.h"
#include "arpnd/CScenarioError.h"
#include "arpnd/CScenarioReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>

namespace zel::arpnd {
namespace {

const std::string kFile = "scenario.json";

// A port, a device and a command around the part a case changes.
std::string WithPorts(const std::string& rest) {
    return R"({"ports": [{"name": "p1"}, {"name": "p2"}])" + rest + "}";
}

// A scenario of tests/apps/arpnd/refused, which the reader's fuzzer also starts from.
std::string Refused(const std::string& name) {
    std::ifstream in(std::string(ARPND_REFUSED_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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

const std::string kDevice = R"(, "devices": [{"name": "h", "port": "p1", "mac": "02:10:92:00:00:01",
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
        RefusedCase{"UnknownArpFault",
                    R"({"ports": [{"name": "p1", "neighbours": [{"address": "10.0.0.1", "arpFault": "checksum",
                        "mac": "00:00:00:00:00:01"}]}]})",
                    "/ports/0/neighbours/0/arpFault", "unknown arpFault \"checksum\""},
        RefusedCase{"BadGateway",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "mac": "02:10:92:00:00:01",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0"}}])"),
                    "/devices/0/ipv4/gateway", "\"10.0.0\" is not an IPv4 address"},
        RefusedCase{"IPv4AddressInIpv6Layer",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "mac": "02:10:92:00:00:01",
                        "ipv6": {"address": "10.0.0.2", "gateway": "::1"}}])"),
                    "/devices/0/ipv6/address", "is not an IPv6 address"},
        RefusedCase{"BadMac",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "mac": "02:10:92:00:00",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/mac", "is not a MAC address"},
        RefusedCase{"DeviceWithoutIpLayer",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "mac": "02:10:92:00:00:01"}])"),
                    "/devices/0", "needs an \"ipv4\" or an \"ipv6\" layer"},
        RefusedCase{"DeviceOnUnknownPort",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p9", "mac": "02:10:92:00:00:01",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/port", "unknown port \"p9\""},
        RefusedCase{"ZeroCount",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "count": 0, "mac": "02:10:92:00:00:01",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/count", "at least 1"},
        RefusedCase{"HugeCount",
                    WithPorts(R"(, "devices": [{"name": "h", "port": "p1", "count": 4294967296,
                        "mac": "02:10:92:00:00:01", "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/count", "is more than 262144"},
        RefusedCase{"DeviceNameTakenByPort",
                    WithPorts(R"(, "devices": [{"name": "p2", "port": "p1", "mac": "02:10:92:00:00:01",
                        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                    "/devices/0/name", "duplicate name \"p2\""},
        RefusedCase{"BlockMemberCollidesWithDevice",
                    WithPorts(R"(, "devices": [
                        {"name": "h-2", "port": "p1", "mac": "02:10:92:00:00:01",
                         "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}},
                        {"name": "h", "port": "p1", "count": 2, "mac": "02:10:92:00:01:01",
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
                    "/arpNdConfig/a~1b", "expected a string, number or boolean"},
        RefusedCase{"L2LearningConfigNotAnObject", WithPorts(R"(, "l2LearningConfig": ["Rate", 100])"),
                    "/l2LearningConfig", "expected an object, found "},
        RefusedCase{"L2LearningSettingObject", WithPorts(R"(, "l2LearningConfig": {"Rate": {"fps": 100}})"),
                    "/l2LearningConfig/Rate", "expected a string, number or boolean"},
        RefusedCase{"Ipv4AddressBlockPastTheTop", Refused("ipv4_address_past_top.json"), "/devices/0/ipv4/address",
                    "member 3 runs past the top of the range: 255.255.255.254 + 2 x 0.0.0.1"},
        RefusedCase{"Ipv4GatewayBlockPastTheTop", Refused("ipv4_gateway_past_top.json"), "/devices/0/ipv4/gateway",
                    "member 2 runs past the top of the range: 255.255.255.1 + 1 x 0.0.1.0"},
        RefusedCase{"Ipv6AddressBlockPastTheTop", Refused("ipv6_address_past_top.json"), "/devices/0/ipv6/address",
                    "member 3 runs past the top of the range: ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe + 2 x ::1"},
        RefusedCase{"DeviceMacBlockPastTheTop", Refused("device_mac_past_top.json"), "/devices/0/mac",
                    "member 2 runs past the top of the range: fe:ff:ff:ff:ff:ff + 1 x 02:00:00:00:00:00"},
        RefusedCase{"NeighbourIpv4BlockPastTheTop", Refused("neighbour_ipv4_past_top.json"),
                    "/ports/0/neighbours/0/address",
                    "member 2 runs past the top of the range: 255.255.255.255 + 1 x 0.0.0.1"},
        RefusedCase{"NeighbourIpv6BlockPastTheTop", Refused("neighbour_ipv6_past_top.json"),
                    "/ports/0/neighbours/0/address", "member 2 runs past the top of the range: ffff::1 + 1 x 8000::"},
        RefusedCase{"NeighbourMacBlockPastTheTop", Refused("neighbour_mac_past_top.json"), "/ports/0/neighbours/0/mac",
                    "member 2 runs past the top of the range: fe:ff:ff:ff:ff:ff + 1 x 01:00:00:00:00:01"},
        RefusedCase{"DeviceMulticastMac", Refused("device_multicast_mac.json"), "/devices/0/mac",
                    "device \"h\" has 01:00:5e:00:00:01, a multicast MAC: it must be unicast"},
        RefusedCase{"DeviceZeroMac", Refused("device_zero_mac.json"), "/devices/0/mac",
                    "device \"h\" has 00:00:00:00:00:00, the zero MAC: it must be unicast"},
        RefusedCase{"DeviceBlockMemberMulticastMac", Refused("device_block_member_multicast_mac.json"),
                    "/devices/0/mac",
                    "device \"h-2\" has 03:10:92:00:00:01, a multicast MAC"},
        RefusedCase{"NeighbourBroadcastMac", Refused("neighbour_broadcast_mac.json"), "/ports/0/neighbours/0/mac",
                    "neighbour 10.0.0.1 has ff:ff:ff:ff:ff:ff, the broadcast MAC: it must be unicast"},
        RefusedCase{"NeighbourBlockMemberMulticastMac", Refused("neighbour_block_member_multicast_mac.json"),
                    "/ports/0/neighbours/0/mac", "neighbour 2001:db8::2 has 01:00:5e:00:00:01, a multicast MAC"},
        RefusedCase{"NeighbourMulticastSecondMac", Refused("neighbour_multicast_second_mac.json"),
                    "/ports/0/neighbours/0/secondMac", "the second answer has 33:33:00:00:00:01, a multicast MAC"},
        RefusedCase{"Ipv4AddressIsItsGateway", Refused("ipv4_address_is_gateway.json"), "/devices/0/ipv4/gateway",
                    "device \"h\" has 10.0.0.1 as both its address and its gateway"},
        RefusedCase{"Ipv6BlockMemberAddressIsItsGateway", Refused("ipv6_block_member_address_is_gateway.json"),
                    "/devices/0/ipv6/gateway", "device \"h-3\" has 2001:db8::3 as both its address and its gateway"},
        RefusedCase{"NumberOverflow", Refused("number_overflow.json"), "1:15", "number overflow parsing '1e999'"},
        RefusedCase{"NestedNumberOverflow", Refused("nested_number_overflow.json"), "2:78",
                    "number overflow parsing '-1e999'"},
        RefusedCase{"CountNotAnInteger", Refused("count_not_an_integer.json"), "/ports/0/neighbours/0/count",
                    "expected an unsigned integer, found 2.0"},
        RefusedCase{"DelayOutOfRange", Refused("delay_out_of_range.json"), "/ports/0/neighbours/0/answerDelayMs",
                    "4294967296 is more than 4294967295"},
        RefusedCase{"NoPorts", Refused("no_ports.json"), "/ports", "a scenario needs at least one port"},
        RefusedCase{"SixteenHugeBlocksBeforeExpanding", Refused("sixteen_huge_blocks.json"), "/devices/1/count",
                    "the scenario expands to more than 262144 interfaces in all"},
        RefusedCase{"DualStackBlockCountsBothLayers", Refused("dual_stack_over_interface_limit.json"),
                    "/devices/0/count", "the scenario expands to more than 262144 interfaces in all"},
        RefusedCase{"NeighboursOverTheLimit", Refused("neighbours_over_limit.json"), "/ports/1/neighbours/1",
                    "the scenario expands to more than 262144 neighbours in all"},
        RefusedCase{"StreamBlockSourceIsADeviceBlock", Refused("stream_block_source_is_device_block.json"),
                    "/streamBlocks/0/source",
                    "\"h\" is a device block: a stream block's source must name one device, e.g. \"h-1\""},
        RefusedCase{"GeneratorNotAnObject", R"({"ports": [{"name": "p1", "generator": "on"}]})",
                    "/ports/0/generator", "expected an object, found string"},
        RefusedCase{"UnknownGeneratorKey", R"({"ports": [{"name": "p1", "generator": {"rate": 5}}]})",
                    "/ports/0/generator/rate", "unknown key \"rate\""},
        RefusedCase{"UnknownDurationMode", R"({"ports": [{"name": "p1", "generator": {"durationMode": "forever"}}]})",
                    "/ports/0/generator/durationMode", "unknown durationMode \"forever\""},
        RefusedCase{"UnknownSchedulingMode",
                    R"({"ports": [{"name": "p1", "generator": {"schedulingMode": "PORT_BASED"}}]})",
                    "/ports/0/generator/schedulingMode", "unknown schedulingMode \"PORT_BASED\""},
        RefusedCase{"GeneratorLoadNotANumber", R"({"ports": [{"name": "p1", "generator": {"load": "10"}}]})",
                    "/ports/0/generator/load", "expected a number, found string"},
        RefusedCase{"NegativeGeneratorLoad",
                    R"({"ports": [{"name": "p1", "generator": {"load": -0.5, "loadUnit": "framesPerSecond"}}]})",
                    "/ports/0/generator/load", "load must not be negative"},
        RefusedCase{"GeneratorLoadOverTheLineRate",
                    R"({"ports": [{"name": "p1", "generator": {"load": 101, "loadUnit": "percentLineRate"}}]})",
                    "/ports/0/generator/load", "a load in percent of the line rate is at most 100"},
        RefusedCase{"NegativeDuration", R"({"ports": [{"name": "p1", "generator": {"duration": -1}}]})",
                    "/ports/0/generator/duration", "duration must not be negative"},
        RefusedCase{"FractionalBursts", Refused("generator_fractional_bursts.json"), "/ports/0/generator/duration",
                    "a duration in bursts is a whole number of bursts"},
        RefusedCase{"GeneratorBurstOfNothing", R"({"ports": [{"name": "p1", "generator": {"burstSize": 0}}]})",
                    "/ports/0/generator/burstSize", "a burst needs at least 1 frame"},
        RefusedCase{"NegativeStartDelay", R"({"ports": [{"name": "p1", "generator": {"startDelayMs": -1}}]})",
                    "/ports/0/generator/startDelayMs", "expected an unsigned integer"},
        RefusedCase{"StreamBlockFrameTooShort", Refused("stream_block_frame_too_short.json"),
                    "/streamBlocks/0/fixedFrameLength", "a frame is at least 64 bytes long"},
        RefusedCase{"StreamBlockFrameTooLong",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["10.0.0.1"], "fixedFrameLength": 65536}])"),
                    "/streamBlocks/0/fixedFrameLength", "65536 is more than 65535"},
        RefusedCase{"StreamBlockLoadOverTheLineRate", Refused("stream_block_load_over_line_rate.json"),
                    "/streamBlocks/0/load", "a load in percent of the line rate is at most 100"},
        RefusedCase{"UnknownStreamBlockLoadUnit",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["10.0.0.1"], "loadUnit": "bitsPerSecond"}])"),
                    "/streamBlocks/0/loadUnit", "unknown loadUnit \"bitsPerSecond\""},
        RefusedCase{"StreamBlockBurstTooLarge",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["10.0.0.1"], "burstSize": 65536}])"),
                    "/streamBlocks/0/burstSize", "65536 is more than 65535"},
        RefusedCase{"StreamBlockBurstOfNothing",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["10.0.0.1"], "burstSize": 0}])"),
                    "/streamBlocks/0/burstSize", "a burst needs at least 1 frame"}),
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
        "count": 3, "mac": "02:10:92:00:00:ff", "macStep": "00:00:00:00:01:01", "vlan": 7,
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
        {"h-1", "02:10:92:00:00:ff", "10.0.0.254", "10.0.0.1", "2001:db8::ffff"},
        {"h-2", "02:10:92:00:02:00", "10.0.0.255", "10.0.1.1", "2001:db8::1:0"},
        {"h-3", "02:10:92:00:03:01", "10.0.1.0", "10.0.2.1", "2001:db8::1:1"},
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

TEST(ScenarioReader, MacStepCarriesAcrossEveryByte) {
    const Scenario scenario = CScenarioReader::Read(WithPorts(R"(, "devices": [{"name": "h", "port": "p1",
        "count": 2, "mac": "02:ff:ff:ff:ff:ff", "macStep": "01:00:00:00:00:01",
        "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}])"),
                                                    kFile);
    ASSERT_EQ(scenario.devices.size(), 2u);
    EXPECT_EQ(scenario.devices[1].mac.ToString(), "04:00:00:00:00:00");
}

// The limits leave room for the large example, 64 ports of 2,048 devices.
TEST(ScenarioReader, LargeExampleIsWithinTheLimits) {
    const Scenario scenario = CScenarioReader::ReadFile(std::string(ARPND_EXAMPLES_DIR) + "/large.json");
    EXPECT_EQ(scenario.ports.size(), 64u);
    EXPECT_EQ(scenario.devices.size(), 64u * 2048u);
}

// Lower limits refuse at the block that takes a total over them, as the default ones do, and read up to
// them: the fuzzer relies on that to keep its inputs small.
TEST(ScenarioReader, LimitsSetByTheCallerHoldForEachTotal) {
    const ScenarioLimits limits{3, 2, 2};
    const std::string neighbours = R"({"ports": [{"name": "p1", "neighbours": [
        {"address": "10.0.0.9", "mac": "02:10:92:00:00:09"},
        {"address": "10.0.1.1", "count": COUNT, "mac": "02:10:92:00:01:01"}]}])";
    const std::string devices = R"(, "devices": [{"name": "h", "port": "p1", "count": COUNT,
        "mac": "02:10:92:00:00:01", "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"},
        "ipv6": {"address": "2001:db8::2", "gateway": "2001:db8::1"}}])";
    const auto withCount = [](std::string text, const char* count) {
        return text.replace(text.find("COUNT"), 5, count);
    };
    const struct {
        std::string text;
        std::string place;  // empty: read
        std::string message;
    } cases[] = {
        {withCount(neighbours, "1") + "}", "", ""},
        {withCount(neighbours, "2") + "}", "/ports/0/neighbours/1/count",
         "the scenario expands to more than 2 neighbours in all"},
        {withCount(neighbours, "3") + "}", "/ports/0/neighbours/1/count", "3 is more than 2"},
        {R"({"ports": [{"name": "p1"}])" + withCount(devices, "1") + "}", "", ""},
        {R"({"ports": [{"name": "p1"}])" + withCount(devices, "2") + "}", "/devices/0/count",
         "the scenario expands to more than 3 interfaces in all"},
        {R"({"ports": [{"name": "p1"}, {"name": "p2"}]})", "", ""},
        {R"({"ports": [{"name": "p1"}, {"name": "p2"}, {"name": "p3"}]})", "/ports/2",
         "the scenario holds more than 2 ports"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            CScenarioReader::Read(c.text, kFile, limits);
            EXPECT_EQ(c.place, "") << "read";
        } catch (const CScenarioError& error) {
            EXPECT_EQ(error.Place(), c.place);
            EXPECT_EQ(error.Message(), c.message);
        }
    }
    EXPECT_EQ(CScenarioReader::Read(withCount(neighbours, "2") + "}", kFile).ports.at(0).neighbours.size(), 3u);
}

// The last member of a block may be the top address itself: only going past it is refused.
TEST(ScenarioReader, BlocksReachTheTopOfTheirRange) {
    const Scenario scenario = CScenarioReader::Read(R"({"ports": [{"name": "p1", "neighbours": [
        {"address": "255.255.255.253", "count": 2, "addressStep": "0.0.0.2", "mac": "fe:ff:ff:ff:ff:fe"}]}],
      "devices": [{"name": "h", "port": "p1", "count": 2, "mac": "fe:ff:ff:ff:ff:fe",
        "ipv6": {"address": "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", "gateway": "2001:db8::1"}}]})",
                                                    kFile);
    EXPECT_EQ(chassis::ToString(scenario.ports.at(0).neighbours.at(1).address), "255.255.255.255");
    EXPECT_EQ(scenario.ports[0].neighbours[1].script.mac.ToString(), "fe:ff:ff:ff:ff:ff");
    EXPECT_EQ(scenario.devices.at(1).mac.ToString(), "fe:ff:ff:ff:ff:ff");
    EXPECT_EQ(scenario.devices[1].ipv6->address.ToString(), "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff");
}

TEST(ScenarioReader, NeighbourBlockExpandsAndKeepsItsScript) {
    const Scenario scenario = CScenarioReader::Read(R"({"ports": [{"name": "p1", "neighbours": [
        {"address": "2001:db8::1", "count": 2, "mac": "00:00:5e:00:00:01", "vlan": 30, "answers": false,
         "answerDelayMs": 1500, "loseEveryNth": 3, "secondMac": "00:00:5e:00:00:99", "ndFault": "checksum",
         "arpFault": "senderAddress"}]}]})",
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
        EXPECT_EQ(neighbour.script.arpFault, chassis::ArpFault::SenderAddress);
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

// Loads above 100 are frames per second only; the edges of every range are taken; what is left out stays
// unset, for the host's default.
TEST(ScenarioReader, TrafficSettingsAreReadAsGiven) {
    const Scenario scenario = CScenarioReader::Read(R"({"ports": [
        {"name": "p1", "generator": {"durationMode": "bursts", "duration": 3, "burstSize": 4294967295, "load": 0,
                                     "loadUnit": "framesPerSecond", "schedulingMode": "rateBased",
                                     "startDelayMs": 4294967295}},
        {"name": "p2", "generator": {"durationMode": "seconds", "duration": 2.5, "load": 100}},
        {"name": "p3"}],
      "devices": [{"name": "h", "port": "p1", "mac": "02:10:92:00:00:01",
                   "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"}}],
      "streamBlocks": [{"name": "fast", "port": "p1", "source": "h", "destinations": ["10.0.0.1"], "load": 250000.5,
                        "loadUnit": "framesPerSecond", "fixedFrameLength": 64, "burstSize": 65535},
                       {"name": "plain", "port": "p1", "source": "h", "destinations": ["10.0.0.1"]}]})",
                                                    kFile);
    const GeneratorSettings& bursts = scenario.ports.at(0).generator;
    EXPECT_EQ(bursts.durationMode, DurationMode::Bursts);
    EXPECT_EQ(bursts.duration, 3.0);
    EXPECT_EQ(bursts.burstSize, 4294967295u);
    EXPECT_EQ(bursts.load, 0.0);
    EXPECT_EQ(bursts.loadUnit, LoadUnit::FramesPerSecond);
    EXPECT_EQ(bursts.schedulingMode, SchedulingMode::RateBased);
    EXPECT_EQ(bursts.startDelayMs, 4294967295u);
    const GeneratorSettings& timed = scenario.ports.at(1).generator;
    EXPECT_EQ(timed.durationMode, DurationMode::Seconds);
    EXPECT_EQ(timed.duration, 2.5);
    EXPECT_EQ(timed.load, 100.0);
    EXPECT_FALSE(timed.loadUnit || timed.burstSize || timed.schedulingMode || timed.startDelayMs);
    const GeneratorSettings& none = scenario.ports.at(2).generator;
    EXPECT_FALSE(none.durationMode || none.duration || none.load);
    const StreamTraffic& fast = scenario.streamBlocks.at(0).traffic;
    EXPECT_EQ(fast.load, 250000.5);
    EXPECT_EQ(fast.loadUnit, LoadUnit::FramesPerSecond);
    EXPECT_EQ(fast.fixedFrameLength, 64);
    EXPECT_EQ(fast.burstSize, 65535);
    const StreamTraffic& plain = scenario.streamBlocks.at(1).traffic;
    EXPECT_FALSE(plain.load || plain.loadUnit || plain.fixedFrameLength || plain.burstSize);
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

// The L2 learning configuration is read as the ARP/ND one, and each keeps to its own list.
TEST(ScenarioReader, L2LearningConfigSettingsKeepTheirOwnPlaces) {
    const Scenario scenario = CScenarioReader::Read(WithPorts(R"(, "arpNdConfig": {"RetryCount": 2},
        "l2LearningConfig": {"Rate": 250, "EnableVerification": true, "L2FrameSize": "FIXED",
                             "VerificationFrameRate": [1, 2]})"),
                                                    kFile);
    ASSERT_EQ(scenario.arpNdConfig.size(), 1u);
    std::map<std::string, std::pair<std::string, std::string>> config;
    for (const Setting& setting : scenario.l2LearningConfig) config[setting.name] = {setting.text, setting.place};
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"Rate", {"250", "/l2LearningConfig/Rate"}},
        {"EnableVerification", {"true", "/l2LearningConfig/EnableVerification"}},
        {"L2FrameSize", {"FIXED", "/l2LearningConfig/L2FrameSize"}},
        {"VerificationFrameRate", {"1 2", "/l2LearningConfig/VerificationFrameRate"}}};
    EXPECT_EQ(config, expected);
    EXPECT_TRUE(CScenarioReader::Read(WithPorts(""), kFile).l2LearningConfig.empty());
}

// A dual-stack device on p1 and an IPv4 one on p2.
const std::string kTwoDevices = R"(, "devices": [
    {"name": "h", "port": "p1", "mac": "02:10:92:00:00:01", "ipv4": {"address": "10.0.0.2", "gateway": "10.0.0.1"},
     "ipv6": {"address": "2001:db8::2", "gateway": "2001:db8::1"}},
    {"name": "g", "port": "p2", "mac": "02:10:92:00:00:02", "ipv4": {"address": "10.0.1.2", "gateway": "10.0.1.1"}}])";

// The two devices, a raw IPv4 block and a bound IPv6 one, then the commands a case gives.
std::string WithRoutines(const std::string& commands) {
    return WithPorts(kTwoDevices + R"(, "streamBlocks": [
        {"name": "sb4", "port": "p1", "source": "h", "destinations": ["10.0.1.2"], "raw": true},
        {"name": "sb6", "port": "p1", "source": "h", "destinations": ["2001:db8::9"]}],
      "commands": [)" + commands + "]");
}

INSTANTIATE_TEST_SUITE_P(
    Routines, ScenarioRefused,
    ::testing::Values(
        RefusedCase{"UnknownRoutine", WithRoutines(R"({"routine": "StartL4Learning"})"), "/commands/0/routine",
                    "unknown routine \"StartL4Learning\""},
        RefusedCase{"RoutineNameNotAString", WithRoutines(R"({"routine": 5})"), "/commands/0/routine",
                    "expected a string"},
        RefusedCase{"ArgumentOfAnotherRoutine",
                    WithRoutines(R"({"routine": "GetBaseModifier", "streamBlock": "sb4", "port": "p1"})"),
                    "/commands/0/port", "routine \"GetBaseModifier\" takes no \"port\"; it takes streamBlock"},
        RefusedCase{"CommandKeyInARoutineCall",
                    WithRoutines(R"({"routine": "ConfigILInterface", "port": "p1", "command": "ArpNdStartCommand"})"),
                    "/commands/0/command", "routine \"ConfigILInterface\" takes no \"command\""},
        RefusedCase{"RequiredArgumentMissing", WithRoutines(R"({"routine": "DoVerification", "port": "p1"})"),
                    "/commands/0", "routine \"DoVerification\" needs \"streamBlocks\""},
        RefusedCase{"UnknownPort", WithRoutines(R"({"routine": "DeleteILInterface", "port": "p9"})"),
                    "/commands/0/port", "unknown port \"p9\""},
        RefusedCase{"DeviceWherePortWanted", WithRoutines(R"({"routine": "DeleteILInterface", "port": "h"})"),
                    "/commands/0/port", "unknown port \"h\""},
        RefusedCase{"PortWhereStreamBlockWanted",
                    WithRoutines(R"({"routine": "ConvertStreamBlockIndexList", "streamBlock": "p1"})"),
                    "/commands/0/streamBlock", "unknown stream block \"p1\""},
        RefusedCase{"EmptyStreamBlockList",
                    WithRoutines(R"({"routine": "CloneStreamBlockSet", "streamBlocks": []})"),
                    "/commands/0/streamBlocks", "expected at least one stream block"},
        RefusedCase{"StreamBlockNamedTwice",
                    WithRoutines(R"({"routine": "CloneStreamBlockSet", "streamBlocks": ["sb4", "sb4"]})"),
                    "/commands/0/streamBlocks/1", "stream block \"sb4\" is named twice"},
        RefusedCase{"UnknownReceivePort",
                    WithRoutines(R"({"routine": "GetResults", "port": "p1", "rxPorts": ["p2", "p3"]})"),
                    "/commands/0/rxPorts/1", "unknown port \"p3\""},
        RefusedCase{"CountPastTheBurstSize",
                    WithRoutines(R"({"routine": "StartL3StreamBlockLearningOnTxSide", "port": "p1",
                                     "streamBlocks": ["sb4"], "count": 65535})"),
                    "/commands/0/count", "65535 is more than 65534"},
        RefusedCase{"NegativeRate",
                    WithRoutines(R"({"routine": "GetResults", "port": "p1", "rate": -1})"),
                    "/commands/0/rate", "expected an unsigned integer, found -1"},
        RefusedCase{"UnknownSides",
                    WithRoutines(R"({"routine": "DoVerification", "port": "p1", "streamBlocks": ["sb4"],
                                     "sides": "left"})"),
                    "/commands/0/sides", "unknown sides \"left\""},
        RefusedCase{"CreateOnRxNotABoolean",
                    WithRoutines(R"({"routine": "StartL3StreamBlockLearningOnRxSide", "port": "p1",
                                     "streamBlocks": ["sb4"], "createOnRx": 1})"),
                    "/commands/0/createOnRx", "expected true or false"},
        RefusedCase{"UnknownDevice", WithRoutines(R"({"routine": "ProcessNetworkInterface", "device": "x"})"),
                    "/commands/0/device", "unknown device \"x\""},
        RefusedCase{"DeviceLacksTheFamily",
                    WithRoutines(R"({"routine": "ProcessNetworkInterface", "device": "g", "family": "ipv6"})"),
                    "/commands/0/device", "device \"g\" has no ipv6 layer"},
        RefusedCase{"UnknownFamily",
                    WithRoutines(R"({"routine": "ProcessNetworkInterface", "device": "g", "family": "ipx"})"),
                    "/commands/0/family", "unknown family \"ipx\""},
        RefusedCase{"SequenceNumberPastTheHostsRange",
                    WithRoutines(R"({"routine": "WaitForErrors", "port": "p1", "sequenceNumbers": [1, 2147483648]})"),
                    "/commands/0/sequenceNumbers/1", "2147483648 is more than 2147483647"},
        RefusedCase{"ReturnedNameTaken",
                    WithRoutines(R"({"routine": "CreateArpNdStrmBlkOnRxPort", "port": "p2", "streamBlock": "sb4",
                                     "as": "g"})"),
                    "/commands/0/as", "duplicate name \"g\""},
        RefusedCase{"ReturnedNameUsedByItsOwnCall",
                    WithRoutines(R"({"routine": "CreateStreamBlockOnRxPort", "port": "p2", "streamBlock": "back",
                                     "as": "back"})"),
                    "/commands/0/streamBlock", "unknown stream block \"back\""},
        RefusedCase{"ReturnedNameBeforeItsCall",
                    WithRoutines(R"({"routine": "GetBaseModifier", "streamBlock": "back"},
                                    {"routine": "CreateArpNdStrmBlkOnRxPort", "port": "p2", "streamBlock": "sb4",
                                     "as": "back"})"),
                    "/commands/0/streamBlock", "unknown stream block \"back\""},
        RefusedCase{"RawBlockWithATrafficPath",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["10.0.0.9"], "raw": true, "destination": "h"}])"),
                    "/streamBlocks/0/destination", "a raw stream block has no traffic path"},
        RefusedCase{"PathEndWithoutTheFamily",
                    WithPorts(kTwoDevices + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["2001:db8::9"], "destination": "g"}])"),
                    "/streamBlocks/0/destination", "device \"g\" has no ipv6 layer"},
        RefusedCase{"UnknownExpectedReceivePort",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["10.0.0.9"], "expectedRxPorts": ["p7"]}])"),
                    "/streamBlocks/0/expectedRxPorts/0", "unknown port \"p7\""},
        RefusedCase{"ModifierWithoutData",
                    WithPorts(kDevice + R"(, "streamBlocks": [{"name": "s", "port": "p1", "source": "h",
                        "destinations": ["10.0.0.9"], "modifiers": [{"field": "eth1.dstMac"}]}])"),
                    "/streamBlocks/0/modifiers/0", "missing key \"data\""}));

// A call keeps its arguments, the defaults of those it leaves out, how many commands come before it,
// and a name it gives that later calls use.
TEST(ScenarioReader, RoutineCallsKeepTheirArgumentsPlaceAndOrder) {
    const Scenario scenario = CScenarioReader::Read(
        WithRoutines(R"({"routine": "DoVerification", "port": "p1", "streamBlocks": ["sb4", "sb6"], "rate": 50,
                         "count": 7, "sides": "receive", "createOnRx": false},
                        {"command": "ArpNdStartCommand"},
                        {"routine": "CreateArpNdStrmBlkOnRxPort", "port": "p2", "streamBlock": "sb4", "as": "back"},
                        {"routine": "GetBaseModifier", "streamBlock": "back"},
                        {"routine": "ProcessNetworkInterface", "device": "h", "family": "ipv6"},
                        {"routine": "WaitForErrors", "port": "p1", "sequenceNumbers": [3, 4], "text": "late"})"),
        kFile);
    ASSERT_EQ(scenario.routines.size(), 5u);
    ASSERT_EQ(scenario.commands.size(), 1u);
    const RoutineCall& verification = scenario.routines[0];
    EXPECT_EQ(verification.routine, "DoVerification");
    EXPECT_EQ(verification.streamBlocks, (std::vector<std::string>{"sb4", "sb6"}));
    EXPECT_EQ(verification.rate, 50u);
    EXPECT_EQ(verification.count, 7u);
    EXPECT_EQ(verification.sides, LearningSides::Receive);
    EXPECT_FALSE(verification.createOnRx);
    EXPECT_EQ(verification.afterCommands, 0u);
    EXPECT_EQ(verification.place, "/commands/0");
    EXPECT_EQ(scenario.routines[1].as, "back");
    EXPECT_EQ(scenario.routines[1].afterCommands, 1u);
    EXPECT_EQ(scenario.routines[2].streamBlock, "back");
    EXPECT_TRUE(scenario.routines[3].ipv6);
    EXPECT_EQ(scenario.routines[4].sequenceNumbers, (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(scenario.routines[4].text, "late");

    const RoutineCall defaults =
        CScenarioReader::Read(WithRoutines(R"({"routine": "GetResults", "port": "p1"})"), kFile).routines.at(0);
    EXPECT_EQ(defaults.rate, 1000u);
    EXPECT_EQ(defaults.count, 1u);
    EXPECT_TRUE(defaults.checkRx && defaults.checkTx);
    EXPECT_TRUE(defaults.rxPorts.empty());
}

// Every routine a call may name has its runner.
TEST(ScenarioReader, EveryRoutineACallNamesCanBeCalled) {
    const std::vector<std::string> routines = CRoutineReader::Routines();
    EXPECT_EQ(routines, (std::vector<std::string>{
                            "CloneStreamBlockSet", "ConfigILInterface", "ConvertStreamBlockIndexList",
                            "CopyAndApplyModifierOnNewStreamBlock", "CreateArpNdStrmBlkOnRxPort",
                            "CreateStreamBlockOnRxPort", "CreateStreamBlockonRxSide", "DeleteILInterface",
                            "DeleteStateNotifierFromBLLAndIL", "DoVerification", "GetBaseModifier",
                            "GetChainingModifier", "GetDestinationPortWithTrafficPath", "GetResults",
                            "GetSourcePortWithTrafficPath", "ProcessNetworkInterface", "SetModifierOnStreamBlock",
                            "StartL3StreamBlockLearningOnRxSide", "StartL3StreamBlockLearningOnTxSide",
                            "StartLearningOnStreamBlock", "WaitForErrors"}));
    for (const std::string& routine : routines) EXPECT_TRUE(CLearningRoutineRunner::Knows(routine)) << routine;
    EXPECT_FALSE(CLearningRoutineRunner::Knows("GetL3LearningGeneratorConfig"));
}

// A stream block's traffic options: a raw block, its expected receive ports, its path's far end and its
// range modifiers.
TEST(ScenarioReader, StreamBlockLearningOptions) {
    const Scenario scenario = CScenarioReader::Read(WithRoutines(R"({"command": "ArpNdStartCommand"})"), kFile);
    EXPECT_TRUE(scenario.streamBlocks[0].raw);
    EXPECT_FALSE(scenario.streamBlocks[1].raw);
    const Scenario withPath = CScenarioReader::Read(WithPorts(kTwoDevices + R"(,
      "streamBlocks": [{"name": "s", "port": "p1", "source": "h", "destinations": ["10.0.1.2"], "destination": "g",
        "expectedRxPorts": ["p2"], "modifiers": [{"field": "ip_1.destAddr", "data": "10.0.1.2", "recycleCount": 4}]}])"),
                                                    kFile);
    const StreamBlock& block = withPath.streamBlocks.at(0);
    EXPECT_EQ(block.destination, "g");
    EXPECT_EQ(block.expectedRxPorts, (std::vector<std::string>{"p2"}));
    ASSERT_EQ(block.modifiers.size(), 1u);
    EXPECT_EQ(block.modifiers[0].field, "ip_1.destAddr");
    EXPECT_EQ(block.modifiers[0].data, "10.0.1.2");
    EXPECT_EQ(block.modifiers[0].recycleCount, 4u);
    EXPECT_EQ(block.modifiers[0].place, "/streamBlocks/0/modifiers/0");
}

}  // namespace
}  // namespace zel::arpnd
