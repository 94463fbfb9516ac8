// The main job's pings: examples/ping.json run end to end (a verify connectivity, a waited ping start
// over IPv4 and IPv6 with loss, and a ping left running to a gateway that never answers); the "Ping"
// table and each port's "ping" in the JSON, and each device's program output on request.
#include "arpnd/CArpndJob.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <sstream>
#include <string>

namespace zel::arpnd {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The plug-in is loaded once for the whole binary, by the main job's test unit.
const std::string kPingExample = std::string(ARPND_EXAMPLES_DIR) + "/ping.json";

struct Output {
    int status;
    std::string out;
};

Output RunPings(bool json, bool pingOutput) {
    std::ostringstream out, err;
    const int status = CArpndJob::Run({kPingExample, ARP_PLUGIN_PATH, json, "", pingOutput}, out, err);
    return {status, out.str()};
}

TEST(ArpndPing, TheTableShowsEachPortsLastPingAndTheCommandsSucceed) {
    const Output run = RunPings(false, false);
    EXPECT_EQ(run.status, CArpndJob::EXIT_SUCCEEDED);
    EXPECT_THAT(run.out, HasSubstr("Ping\n"
                                   "Port   PingStatus  Attempted  Successful  Failed\n"
                                   "port1  IDLE        4          2           2\n"
                                   "port2  IDLE        2          0           2\n"));
    EXPECT_THAT(run.out, HasSubstr("PingVerifyConnectivityCommand  succeeded\n"
                                   "PingStartCommand               succeeded\n"
                                   "PingStartCommand               succeeded\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("Ping output of"))) << "the output only on request";
}

// Each program's lines stay with the device that ran it, although both devices of port1 ping at once.
TEST(ArpndPing, EachDevicesOutputFollowsTheReportOnRequest) {
    const Output run = RunPings(false, true);
    EXPECT_THAT(run.out, HasSubstr("\nPing output of host6 on port1\n"
                                   "PING 2001:db8:1::1(2001:db8:1::1) from 2001:db8:1::10 eth4: 56 data bytes\n"
                                   "64 bytes from 2001:db8:1::1: icmp_seq=2 ttl=64 time=0.000 ms\n"
                                   "64 bytes from 2001:db8:1::1: icmp_seq=4 ttl=64 time=0.000 ms\n"
                                   "\n"
                                   "--- 2001:db8:1::1 ping statistics ---\n"
                                   "4 packets transmitted, 2 received, 50% packet loss, time 3000ms\n"
                                   "rtt min/avg/max/mdev = 0.000/0.000/0.000/0.000 ms\n"));
    EXPECT_THAT(run.out, HasSubstr("\nPing output of silent on port2\n"
                                   "PING 10.2.0.1 (10.2.0.1) from 10.2.0.20 eth1: 56(84) bytes of data.\n"
                                   "\n"
                                   "--- 10.2.0.1 ping statistics ---\n"
                                   "2 packets transmitted, 0 received, 100% packet loss, time 1000ms\n"));
}

TEST(ArpndPing, EachPortsJsonEntryCarriesItsPingReport) {
    const nlohmann::json report = nlohmann::json::parse(RunPings(true, false).out);
    ASSERT_EQ(report.at("ports").size(), 2u);
    EXPECT_EQ(report["ports"][0].at("ping"),
              nlohmann::json::parse(R"({"status": "IDLE", "attempted": 4, "successful": 2, "failed": 2})"));
    EXPECT_EQ(report["ports"][1].at("ping"),
              nlohmann::json::parse(R"({"status": "IDLE", "attempted": 2, "successful": 0, "failed": 2})"));
    EXPECT_FALSE(report.contains("pingOutput"));
}

TEST(ArpndPing, TheJsonEndsWithEachProgramsOutputOnRequest) {
    const nlohmann::json report = nlohmann::json::parse(RunPings(true, true).out);
    const nlohmann::json& outputs = report.at("pingOutput");
    ASSERT_EQ(outputs.size(), 5u) << "two verified, two waited, one left running";
    const char* const devices[] = {"host4", "host6", "host4", "host6", "silent"};
    for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i].at("device"), devices[i]) << i;
    EXPECT_EQ(outputs[4].at("port"), "port2");
    EXPECT_THAT(outputs[2].at("output").get<std::string>(),
                HasSubstr("4 packets transmitted, 4 received, 0% packet loss, time 3000ms\n"));
}

}  // namespace
}  // namespace zel::arpnd
