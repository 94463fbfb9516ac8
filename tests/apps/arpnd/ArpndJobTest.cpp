// The main job end to end: the plug-in loaded into the host, the scenario built on the simulated
// chassis, the commands run on the virtual clock, and the report, progress and exit status checked.
#include "arpnd/CArpndJob.h"

#include <framework/CPluginLoader.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zel::arpnd {
namespace {

// Loaded as the host loads it, before any project exists, so that the project gets its ArpNdConfig.
[[maybe_unused]] const std::int32_t g_registered = framework::CPluginLoader::Instance().Load(ARP_PLUGIN_PATH);

const std::string kDefaultScenario = std::string(ARPND_EXAMPLES_DIR) + "/default.json";

struct JobRun {
    int status;
    std::string out;
    std::string err;
};

JobRun RunJob(const std::string& scenario, bool json = false, const std::string& pcap = "") {
    std::ostringstream out, err;
    const int status = CArpndJob::Run({scenario, ARP_PLUGIN_PATH, json, pcap}, out, err);
    return {status, out.str(), err.str()};
}

std::string WriteScenario(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "/" + name + ".json";
    std::ofstream(path) << text;
    return path;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One port whose two devices' gateways both answer.
const std::string kTwoHosts = R"({
  "ports": [{"name": "p1", "neighbours": [{"address": "10.1.0.1", "mac": "00:00:5e:00:00:01", "count": 2,
                                           "addressStep": "0.0.1.0"}]}],
  "devices": [{"name": "h", "port": "p1", "count": 2, "mac": "00:10:94:00:00:01",
               "ipv4": {"address": "10.1.0.10", "addressStep": "0.0.1.0", "gateway": "10.1.0.1",
                        "gatewayStep": "0.0.1.0"}}])";

TEST(ArpndJob, DefaultScenarioResolvesAllButTheSilentGateway) {
    const JobRun run = RunJob(kDefaultScenario);
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    for (const char* row : {
             "host-1  IPv4    192.168.1.10    192.168.1.1    00:00:5e:00:01:01  resolved",
             "host-3  IPv4    192.168.1.12    192.168.1.1    00:00:5e:00:01:01  resolved",
             "tagged  IPv4    192.168.10.10   192.168.10.1   00:00:5e:00:01:0a  resolved",
             "v6host  IPv6    2001:db8:1::10  2001:db8:1::1  00:00:5e:00:02:01  resolved",
             "branch  IPv4    10.2.0.10       10.2.0.1       00:00:5e:00:03:01  resolved",
             "silent  IPv4    10.2.0.20       10.2.0.254     -                  failed",
             "port1  //10.0.0.1/1/1  SUCCESSFUL   6          6           0",
             "port2  //10.0.0.1/1/2  FAILURE      2          1           1",
         })
        EXPECT_TRUE(Contains(run.out, row)) << row << "\n" << run.out;
    EXPECT_TRUE(Contains(run.err, "INFO user.arpnd.ArpNdStartCommand: Starting ARP/ND...")) << run.err;
    EXPECT_TRUE(Contains(run.err, "arpnd: ArpNdStartCommand failed: ")) << run.err;
    // Only the user loggers reach the progress stream.
    EXPECT_FALSE(Contains(run.err, "content.")) << run.err;
}

TEST(ArpndJob, JsonReportParsesAndSaysTheSame) {
    const JobRun run = RunJob(kDefaultScenario, true);
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_FALSE(report.at("succeeded").get<bool>());
    ASSERT_EQ(report.at("commands").size(), 1u);
    EXPECT_EQ(report["commands"][0]["command"], "ArpNdStartCommand");
    EXPECT_FALSE(report["commands"][0]["succeeded"].get<bool>());
    ASSERT_EQ(report.at("ports").size(), 2u);
    EXPECT_EQ(report["ports"][1]["status"], "FAILURE");
    EXPECT_EQ(report["ports"][1]["failed"], 1);
    std::map<std::string, nlohmann::json> interfaces;
    for (const auto& entry : report.at("interfaces")) interfaces[entry.at("device").get<std::string>()] = entry;
    ASSERT_EQ(interfaces.size(), 7u);
    EXPECT_EQ(interfaces["tagged"]["gatewayMac"], "00:00:5e:00:01:0a");
    EXPECT_EQ(interfaces["v6host"]["family"], "IPv6");
    EXPECT_EQ(interfaces["silent"]["resolution"], "failed");
    EXPECT_EQ(interfaces["silent"]["gatewayMac"], "-");
}

TEST(ArpndJob, StreamBlocksShowTheirResolutionAndAlarm) {
    const std::string scenario = WriteScenario("stream_blocks", R"({
      "ports": [{"name": "p1", "neighbours": [{"address": "10.1.0.1", "mac": "00:00:5e:00:00:01"},
                                              {"address": "10.1.0.9", "mac": "00:00:5e:00:00:09", "answers": false}]}],
      "devices": [{"name": "h", "port": "p1", "mac": "00:10:94:00:00:01",
                   "ipv4": {"address": "10.1.0.10", "gateway": "10.1.0.1"}}],
      "streamBlocks": [{"name": "answered", "port": "p1", "source": "h", "destinations": ["10.1.0.1"]},
                       {"name": "unanswered", "port": "p1", "source": "h", "destinations": ["10.1.0.9"]}]})");
    const JobRun table = RunJob(scenario);
    EXPECT_TRUE(Contains(table.out, "answered      p1    resolved      -")) << table.out;
    EXPECT_TRUE(Contains(table.out, "unanswered    p1    not resolved  raised")) << table.out;
    const nlohmann::json report = nlohmann::json::parse(RunJob(scenario, true).out);
    ASSERT_EQ(report.at("streamBlocks").size(), 2u);
    EXPECT_EQ(report["streamBlocks"][0],
              nlohmann::json({{"name", "answered"}, {"port", "p1"}, {"resolved", true}, {"arpAlarm", false}}));
    EXPECT_EQ(report["streamBlocks"][1],
              nlohmann::json({{"name", "unanswered"}, {"port", "p1"}, {"resolved", false}, {"arpAlarm", true}}));
}

TEST(ArpndJob, EverythingResolvedExitsZero) {
    const JobRun run = RunJob(WriteScenario("two_hosts", kTwoHosts + "}"));
    EXPECT_EQ(run.status, CArpndJob::EXIT_SUCCEEDED) << run.err;
    EXPECT_TRUE(Contains(run.out, "h-2     IPv4    10.1.1.10  10.1.1.1  00:00:5e:00:00:02  resolved")) << run.out;
    EXPECT_FALSE(Contains(run.err, "failed")) << run.err;
}

TEST(ArpndJob, HandleListLimitsTheRunToTheNamedDevices) {
    const JobRun run = RunJob(WriteScenario(
        "one_handle", kTwoHosts + R"(, "commands": [{"command": "ArpNdStartCommand", "handles": ["h-2"]}]})"));
    EXPECT_EQ(run.status, CArpndJob::EXIT_SUCCEEDED) << run.err;
    EXPECT_TRUE(Contains(run.out, "h-1     IPv4    10.1.0.10  10.1.0.1  -                  not resolved")) << run.out;
    EXPECT_TRUE(Contains(run.out, "h-2     IPv4    10.1.1.10  10.1.1.1  00:00:5e:00:00:02  resolved")) << run.out;
}

TEST(ArpndJob, FailureNotIgnoredCarriesTheCommandsText) {
    const std::string scenario = WriteScenario("not_ignored", R"({
      "ports": [{"name": "p1", "neighbours": [{"address": "10.1.0.1", "mac": "00:00:5e:00:00:01", "answers": false}]}],
      "devices": [{"name": "h", "port": "p1", "mac": "00:10:94:00:00:01",
                   "ipv4": {"address": "10.1.0.10", "gateway": "10.1.0.1"}}],
      "arpNdConfig": {"IgnoreFailures": false}})");
    const JobRun run = RunJob(scenario);
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    EXPECT_TRUE(Contains(run.err, "arpnd: ArpNdStartCommand failed: Some Arps failed to resolve.")) << run.err;
    // The setting was put back with the project: the default scenario's failure is ignored again.
    EXPECT_TRUE(Contains(RunJob(kDefaultScenario).err, "arpnd: ArpNdStartCommand failed: ArpNdState is FAILURE"));
}

TEST(ArpndJob, RunsAgainInTheSameProcessWithTheSameResult) {
    const JobRun first = RunJob(kDefaultScenario);
    const JobRun second = RunJob(kDefaultScenario);
    EXPECT_EQ(first.status, second.status);
    EXPECT_EQ(first.out, second.out);
}

struct HostRefusalCase {
    const char* label;
    std::string addition;
    std::string place;
    std::string message;

    friend void PrintTo(const HostRefusalCase& c, std::ostream* os) { *os << c.label; }
};

class ArpndJobRefusesScenario : public ::testing::TestWithParam<HostRefusalCase> {};

TEST_P(ArpndJobRefusesScenario, BeforeAnythingRuns) {
    const HostRefusalCase& c = GetParam();
    const std::string path = WriteScenario(c.label, kTwoHosts + c.addition + "}");
    const JobRun run = RunJob(path);
    EXPECT_EQ(run.status, CArpndJob::EXIT_BAD_SCENARIO);
    EXPECT_TRUE(Contains(run.err, "arpnd: " + path + ": " + c.place + ": " + c.message)) << run.err;
    EXPECT_FALSE(Contains(run.err, "Starting ARP/ND")) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArpndJobRefusesScenario,
    ::testing::Values(
        HostRefusalCase{"UnknownCommandClass", R"(, "commands": [{"command": "NoSuchCommand"}])", "/commands/0/command",
                        "unknown command class \"NoSuchCommand\""},
        HostRefusalCase{"NotACommandClass", R"(, "commands": [{"command": "ArpNdReport"}])", "/commands/0/command",
                        "\"ArpNdReport\" is not a command class"},
        HostRefusalCase{"UnknownCommandProperty",
                        R"(, "commands": [{"command": "ArpNdStartCommand", "properties": {"Bogus": 1}}])",
                        "/commands/0/properties/Bogus", ""},
        HostRefusalCase{"BadCommandPropertyValue",
                        R"(, "commands": [{"command": "ArpNdStartCommand", "properties": {"ForceArp": "maybe"}}])",
                        "/commands/0/properties/ForceArp", ""},
        HostRefusalCase{"UnknownConfigSetting", R"(, "arpNdConfig": {"Bogus": 1})", "/arpNdConfig/Bogus", ""},
        HostRefusalCase{"ConfigValueOutOfRange", R"(, "arpNdConfig": {"RetryCount": 101})", "/arpNdConfig/RetryCount",
                        ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ArpndJob, UnreadableScenarioExitsTwo) {
    const std::string broken = WriteScenario("broken", "{\"ports\": [}");
    const struct {
        std::string path;
        std::string err;
    } cases[] = {
        {"/nonexistent/scenario.json",
         "INFO user.arpnd.job: Reading /nonexistent/scenario.json\n"
         "arpnd: /nonexistent/scenario.json: cannot be read\n"},
        {broken, "INFO user.arpnd.job: Reading " + broken + "\narpnd: " + broken + ": 1:12: syntax error while parsing value - unexpected '}'; expected '[', '{', "
                 "or a literal\n"},
    };
    for (const auto& c : cases) {
        const JobRun run = RunJob(c.path);
        EXPECT_EQ(run.status, CArpndJob::EXIT_BAD_SCENARIO);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(ArpndJob, LinkDownFailsTheRun) {
    std::string scenario = kTwoHosts + "}";
    scenario.replace(scenario.find(R"("name": "p1")"), 12, R"("name": "p1", "linkUp": false)");
    const JobRun run = RunJob(WriteScenario("link_down", scenario));
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    EXPECT_TRUE(Contains(run.err, "arpnd: ArpNdStartCommand failed: ")) << run.err;
}

TEST(ArpndJob, PcapDirectoryGetsOneCapturePerPort) {
    const std::string directory = ::testing::TempDir() + "/arpnd_pcap";
    std::filesystem::remove_all(directory);
    RunJob(kDefaultScenario, false, directory);
    for (const char* port : {"port1.pcap", "port2.pcap"}) {
        const std::filesystem::path file = std::filesystem::path(directory) / port;
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        // More than the file header: the run's frames are in it.
        EXPECT_GT(std::filesystem::file_size(file), 24u) << file;
    }
}

}  // namespace
}  // namespace zel::arpnd
