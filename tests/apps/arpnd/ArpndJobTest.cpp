// The main job end to end: the plug-in loaded into the host, the scenario built on the simulated
// chassis, the commands run on the virtual clock, and the report, progress and exit status checked.
#include "support/ProcessTempDir.h"
#include "arpnd/CArpndJob.h"

#include <framework/CPluginLoader.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace zel::arpnd {
namespace {

// Loaded as the host loads it, before any project exists, so that the project gets its ArpNdConfig.
[[maybe_unused]] const std::int32_t g_registered = framework::CPluginLoader::Instance().Load(ARP_PLUGIN_PATH);

// Used by many tests below. One gateway on its second port stays silent, so a run of it ends with
// EXIT_FAILED even when everything works as intended.
const std::string kDefaultScenario = std::string(ARPND_EXAMPLES_DIR) + "/default.json";

// What one run leaves: the exit status, the report in out, and the progress and error lines in
// err.
struct JobRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the job inside the test's process with fresh streams, so a test can call it repeatedly. An
// empty pcap asks for no captures.
JobRun RunJob(const std::string& scenario, bool json = false, const std::string& pcap = "") {
    std::ostringstream out, err;
    const int status = CArpndJob::Run({scenario, ARP_PLUGIN_PATH, json, pcap}, out, err);
    return {status, out.str(), err.str()};
}

// The name becomes the file name, so a second scenario written under the same name replaces the
// first.
std::string WriteScenario(const std::string& name, const std::string& text) {
    const std::string path = (testsupport::ProcessTempDir() / (name + ".json")).string();
    // The temporary stream closes here, which puts the whole text on disk before the path is used.
    std::ofstream(path) << text;
    return path;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One port whose two devices' gateways both answer.
const std::string kTwoHosts = R"({
  "ports": [{"name": "p1", "neighbours": [{"address": "10.1.0.1", "mac": "00:00:5e:00:00:01", "count": 2,
                                           "addressStep": "0.0.1.0"}]}],
  "devices": [{"name": "h", "port": "p1", "count": 2, "mac": "02:10:92:00:00:01",
               "ipv4": {"address": "10.1.0.10", "addressStep": "0.0.1.0", "gateway": "10.1.0.1",
                        "gatewayStep": "0.0.1.0"}}])";

TEST(ArpndJob, DefaultScenarioResolvesAllButTheSilentGateway) {
    const JobRun run = RunJob(kDefaultScenario);
    // A single unresolved gateway decides the status of the whole run, although the other
    // interfaces resolve.
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    // The last three columns of a port row are its total, resolved and failed counts: port2 has 2,
    // of which "branch" resolved and "silent" failed, giving 2, 1 and 1. An unresolved gateway
    // shows "-" for its MAC.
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
    // The sizes are asserted before the indexed reads, so a short list stops the test and not the
    // process.
    ASSERT_EQ(report.at("commands").size(), 1u);
    EXPECT_EQ(report["commands"][0]["command"], "ArpNdStartCommand");
    EXPECT_FALSE(report["commands"][0]["succeeded"].get<bool>());
    ASSERT_EQ(report.at("ports").size(), 2u);
    EXPECT_EQ(report["ports"][1]["status"], "FAILURE");
    // Index 1 is port2, the port with the silent gateway.
    EXPECT_EQ(report["ports"][1]["failed"], 1);
    // Keyed by device name so that the checks do not depend on the order of the report. Two
    // entries with the same device would collapse into one and show up in the size check below.
    std::map<std::string, nlohmann::json> interfaces;
    for (const auto& entry : report.at("interfaces")) interfaces[entry.at("device").get<std::string>()] = entry;
    ASSERT_EQ(interfaces.size(), 7u);
    EXPECT_EQ(interfaces["tagged"]["gatewayMac"], "00:00:5e:00:01:0a");
    EXPECT_EQ(interfaces["v6host"]["family"], "IPv6");
    EXPECT_EQ(interfaces["silent"]["resolution"], "failed");
    // The JSON uses the table's "-" for a gateway without a MAC, not a null or a missing key.
    EXPECT_EQ(interfaces["silent"]["gatewayMac"], "-");
}

TEST(ArpndJob, StreamBlocksShowTheirResolutionAndAlarm) {
    const std::string scenario = WriteScenario("stream_blocks", R"({
      "ports": [{"name": "p1", "neighbours": [{"address": "10.1.0.1", "mac": "00:00:5e:00:00:01"},
                                              {"address": "10.1.0.9", "mac": "00:00:5e:00:00:09", "answers": false}]}],
      "devices": [{"name": "h", "port": "p1", "mac": "02:10:92:00:00:01",
                   "ipv4": {"address": "10.1.0.10", "gateway": "10.1.0.1"}}],
      "streamBlocks": [{"name": "answered", "port": "p1", "source": "h", "destinations": ["10.1.0.1"]},
                       {"name": "unanswered", "port": "p1", "source": "h", "destinations": ["10.1.0.9"]}]})");
    const JobRun table = RunJob(scenario);
    // An answered block has no alarm, shown as "-"; the unanswered one below has it raised. The
    // JSON gives the same as false and true.
    EXPECT_TRUE(Contains(table.out, "answered      p1    resolved      -")) << table.out;
    EXPECT_TRUE(Contains(table.out, "unanswered    p1    not resolved  raised")) << table.out;
    // A second run of the same file, this time for the JSON form.
    const nlohmann::json report = nlohmann::json::parse(RunJob(scenario, true).out);
    ASSERT_EQ(report.at("streamBlocks").size(), 2u);
    // Nothing was sent: no traffic command ran.
    const auto entry = [](const char* name, bool resolved, bool alarm) {
        // Builds the whole expected entry, so the comparisons below also fail on a key that is
        // added, missing or renamed.
        return nlohmann::json({{"name", name},
                               {"port", "p1"},
                               {"resolved", resolved},
                               {"arpAlarm", alarm},
                               {"txFrames", 0},
                               {"rxFrames", nlohmann::json::array()}});
    };
    EXPECT_EQ(report["streamBlocks"][0], entry("answered", true, false));
    EXPECT_EQ(report["streamBlocks"][1], entry("unanswered", false, true));
}

TEST(ArpndJob, EverythingResolvedExitsZero) {
    // kTwoHosts ends without its closing brace so that tests can add keys at the top level; this
    // one adds nothing but the brace.
    const JobRun run = RunJob(WriteScenario("two_hosts", kTwoHosts + "}"));
    EXPECT_EQ(run.status, CArpndJob::EXIT_SUCCEEDED) << run.err;
    EXPECT_TRUE(Contains(run.out, "h-2     IPv4    10.1.1.10  10.1.1.1  00:00:5e:00:00:02  resolved")) << run.out;
    EXPECT_FALSE(Contains(run.err, "failed")) << run.err;
}

TEST(ArpndJob, HandleListLimitsTheRunToTheNamedDevices) {
    // Devices made by a count are named with a number from 1, so "h" gives "h-1" and "h-2", and a
    // handle names one of them.
    const JobRun run = RunJob(WriteScenario(
        "one_handle", kTwoHosts + R"(, "commands": [{"command": "ArpNdStartCommand", "handles": ["h-2"]}]})"));
    // The device left out does not count against the run, although its gateway stays unresolved.
    EXPECT_EQ(run.status, CArpndJob::EXIT_SUCCEEDED) << run.err;
    // "not resolved" means that no start asked for it; an interface whose requests went unanswered
    // reads "failed".
    EXPECT_TRUE(Contains(run.out, "h-1     IPv4    10.1.0.10  10.1.0.1  -                  not resolved")) << run.out;
    EXPECT_TRUE(Contains(run.out, "h-2     IPv4    10.1.1.10  10.1.1.1  00:00:5e:00:00:02  resolved")) << run.out;
}

TEST(ArpndJob, FailureNotIgnoredCarriesTheCommandsText) {
    // With IgnoreFailures false the command itself fails, with its own text. Otherwise the job
    // reports the port's state, "ArpNdState is FAILURE", so the text tells the two cases apart
    // where the exit status cannot.
    const std::string scenario = WriteScenario("not_ignored", R"({
      "ports": [{"name": "p1", "neighbours": [{"address": "10.1.0.1", "mac": "00:00:5e:00:00:01", "answers": false}]}],
      "devices": [{"name": "h", "port": "p1", "mac": "02:10:92:00:00:01",
                   "ipv4": {"address": "10.1.0.10", "gateway": "10.1.0.1"}}],
      "arpNdConfig": {"IgnoreFailures": false}})");
    const JobRun run = RunJob(scenario);
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    EXPECT_TRUE(Contains(run.err, "arpnd: ArpNdStartCommand failed: Some Arps failed to resolve.")) << run.err;
    // The setting was put back with the project: the default scenario's failure is ignored again.
    EXPECT_TRUE(Contains(RunJob(kDefaultScenario).err, "arpnd: ArpNdStartCommand failed: ArpNdState is FAILURE"));
}

// Guards against state that outlives a run, such as settings, learned addresses or handles kept in
// the host's singletons.
TEST(ArpndJob, RunsAgainInTheSameProcessWithTheSameResult) {
    const JobRun first = RunJob(kDefaultScenario);
    const JobRun second = RunJob(kDefaultScenario);
    EXPECT_EQ(first.status, second.status);
    // The reports must match to the byte, so nothing in them may depend on how often the job ran
    // before.
    EXPECT_EQ(first.out, second.out);
}

TEST(ArpndJob, EachPhaseStartsWithAProgressLine) {
    const JobRun run = RunJob(kDefaultScenario);
    std::size_t from = 0;
    // The first entry is already a std::string, and a braced list in a range-based for deduces one
    // element type, so the literals are wrapped to match it.
    for (const std::string& line : {
             "INFO user.arpnd.job: Reading " + kDefaultScenario + "\n",
             std::string("INFO user.arpnd.job: Building 7 interfaces on 2 ports\n"),
             std::string("INFO user.arpnd.job: Applying the configuration\n"),
             std::string("INFO user.arpnd.job: Running command 1 of 1: ArpNdStartCommand\n"),
             std::string("INFO user.arpnd.ArpNdStartCommand: Starting ARP/ND...\n"),
         }) {
        // Each search starts where the last match ended, so the lines must come in this order;
        // other lines may stand between them.
        const std::size_t at = run.err.find(line, from);
        // Has to stop the test: adding a length to npos would wrap round and send the next search
        // to a wrong place.
        ASSERT_NE(at, std::string::npos) << "in order: " << line << run.err;
        from = at + line.size();
    }
}

// A start that leaves its wait in the background is followed to its end before the report.
TEST(ArpndJob, BackgroundWaitEndsBeforeTheReport) {
    // The same scenario with answering and with silent gateways. The job waits for the background
    // work in both, and the final state of the port becomes the verdict of the command.
    const struct {
        const char* label;
        const char* answers;
        int status;
        const char* portRow;
        const char* commandRow;
    } cases[] = {
        {"answered", "true", CArpndJob::EXIT_SUCCEEDED, "p1    //10.0.0.1/1/1  SUCCESSFUL   2          2           0",
         "ArpNdStartCommand  succeeded  the background wait ended SUCCESSFUL"},
        {"silent", "false", CArpndJob::EXIT_FAILED, "p1    //10.0.0.1/1/1  FAILURE      2          0           2",
         "ArpNdStartCommand  failed  the background wait ended in FAILURE on p1"},
    };
    for (const auto& c : cases) {
        // WaitForArpToFinish set to false is what lets the command return while its requests are
        // still open.
        std::string text = kTwoHosts + R"(, "commands": [{"command": "ArpNdStartCommand",
                                                         "properties": {"WaitForArpToFinish": false}}]})";
        // The 11 characters replaced are exactly "count": 2, with its comma. The first match is in
        // the neighbour block, because the ports come before the devices, so the devices keep
        // their count. For the silent case the result is "count": 2, "answers": false, and so on.
        text.replace(text.find(R"("count": 2,)"), 11, std::string(R"("count": 2, "answers": )") + c.answers + ",");
        const std::string path = WriteScenario(std::string("background_") + c.label, text);
        const JobRun run = RunJob(path);
        // The silent case must fail here although the start command itself had returned earlier;
        // its outcome is taken from the end of the wait.
        EXPECT_EQ(run.status, c.status) << c.label << "\n" << run.err;
        EXPECT_TRUE(Contains(run.out, c.portRow)) << c.label << "\n" << run.out;
        EXPECT_TRUE(Contains(run.out, c.commandRow)) << c.label << "\n" << run.out;
        // Expected in both cases, since the wait is still open when the last command returns.
        EXPECT_TRUE(Contains(run.err, "INFO user.arpnd.job: Waiting for background work to end\n")) << run.err;
        const nlohmann::json report = nlohmann::json::parse(RunJob(path, true).out);
        EXPECT_EQ(report.at("succeeded").get<bool>(), c.status == CArpndJob::EXIT_SUCCEEDED) << c.label;
        // Index 1 is "h-2", so the second gateway's outcome is checked as well as the port's
        // totals.
        EXPECT_EQ(report["interfaces"][1]["resolution"], c.status == CArpndJob::EXIT_SUCCEEDED ? "resolved" : "failed");
    }
}

// Each failure and skip says why: what the device under test saw of the gateway, or what the port is.
const std::string kFaultyNeighbours = R"({
  "ports": [{"name": "p1", "neighbours": [
               {"address": "10.1.0.1", "mac": "00:00:5e:00:00:01", "secondMac": "00:00:5e:00:00:99"},
               {"address": "10.1.1.1", "mac": "00:00:5e:00:00:02", "answerDelayMs": 2000},
               {"address": "2001:db8::1", "mac": "00:00:5e:00:00:03", "ndFault": "checksum"},
               {"address": "10.1.2.1", "mac": "00:00:5e:00:00:04", "answers": false},
               {"address": "2001:db8::4", "mac": "00:00:5e:00:00:05", "answers": false},
               {"address": "10.1.4.1", "mac": "00:00:5e:00:00:06", "arpFault": "operation"}]},
            {"name": "p2", "online": false}, {"name": "p3", "phy": "serial"}],
  "devices": [
    {"name": "dup", "port": "p1", "mac": "02:10:92:00:00:01", "ipv4": {"address": "10.1.0.10", "gateway": "10.1.0.1"}},
    {"name": "late", "port": "p1", "mac": "02:10:92:00:00:02", "ipv4": {"address": "10.1.1.10", "gateway": "10.1.1.1"}},
    {"name": "faulty", "port": "p1", "mac": "02:10:92:00:00:03",
     "ipv6": {"address": "2001:db8::10", "gateway": "2001:db8::1"}},
    {"name": "silent", "port": "p1", "mac": "02:10:92:00:00:04", "ipv4": {"address": "10.1.2.10", "gateway": "10.1.2.1"}},
    {"name": "silent6", "port": "p1", "mac": "02:10:92:00:00:05",
     "ipv6": {"address": "2001:db8::14", "gateway": "2001:db8::4"}},
    {"name": "nobody", "port": "p1", "mac": "02:10:92:00:00:06", "ipv4": {"address": "10.1.3.10", "gateway": "10.1.3.1"}},
    {"name": "off", "port": "p2", "mac": "02:10:92:00:00:07", "ipv4": {"address": "10.2.0.10", "gateway": "10.2.0.1"}},
    {"name": "serial", "port": "p3", "mac": "02:10:92:00:00:08", "ipv4": {"address": "10.3.0.10", "gateway": "10.3.0.1"}},
    {"name": "badarp", "port": "p1", "mac": "02:10:92:00:00:09", "ipv4": {"address": "10.1.4.10", "gateway": "10.1.4.1"}}],
  "arpNdConfig": {"DuplicateGatewayDetection": true, "TimeOut": 500, "RetryCount": 1})";

// One port holds a neighbour for each kind of fault, plus a gateway that no neighbour owns. Two
// more ports cannot resolve at all, one offline and one serial.
TEST(ArpndJob, EachInterfaceSaysWhyItFailedOrWasSkipped) {
    const std::string path = WriteScenario("faulty_neighbours", kFaultyNeighbours + "}");
    const JobRun run = RunJob(path);
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    // A RetryCount of 1 adds one repeat to the first request, hence "2 requests" for the silent
    // gateways. The answer after 2000 ms comes too late for a TimeOut of 500. "nobody" differs
    // from "silent" because no neighbour has the address 10.1.3.1. The skipped interfaces are held
    // apart from the failed ones, since their ports were not asked.
    for (const char* row : {
             "dup      IPv4    10.1.0.10     10.1.0.1     -            failed      answered with two MACs",
             "late     IPv4    10.1.1.10     10.1.1.1     -            failed      answered after 2000 ms",
             "faulty   IPv6    2001:db8::10  2001:db8::1  -            failed      faulty advertisement",
             "badarp   IPv4    10.1.4.10     10.1.4.1     -            failed      faulty ARP reply",
             "silent   IPv4    10.1.2.10     10.1.2.1     -            failed      never answered 2 requests",
             "silent6  IPv6    2001:db8::14  2001:db8::4  -            failed      never answered 2 requests",
             "nobody   IPv4    10.1.3.10     10.1.3.1     -            failed      never answered: no neighbour owns 10.1.3.1",
             "off      IPv4    10.2.0.10     10.2.0.1     -            skipped     port offline",
             "serial   IPv4    10.3.0.10     10.3.0.1     -            skipped     not a learning port",
         })
        EXPECT_TRUE(Contains(run.out, row)) << row << "\n" << run.out;
    // The progress stream names the port and counts its skipped interfaces, so the reason is
    // visible without the report.
    EXPECT_TRUE(Contains(run.err, "INFO user.arpnd.job: Skipped 1 interfaces on port p2: port offline\n")) << run.err;
    EXPECT_TRUE(Contains(run.err, "INFO user.arpnd.job: Skipped 1 interfaces on port p3: not a learning port\n"))
        << run.err;
    // The scenario is run again for the JSON, where state and reason are separate keys and not
    // neighbouring columns.
    const nlohmann::json report = nlohmann::json::parse(RunJob(path, true).out);
    std::map<std::string, nlohmann::json> interfaces;
    for (const auto& entry : report.at("interfaces")) interfaces[entry.at("device").get<std::string>()] = entry;
    EXPECT_EQ(interfaces["dup"]["reason"], "answered with two MACs");
    EXPECT_EQ(interfaces["off"]["resolution"], "skipped");
    EXPECT_EQ(interfaces["off"]["reason"], "port offline");
}

TEST(ArpndJob, LinkDownShowsOnItsInterfaces) {
    std::string scenario = kTwoHosts + "}";
    // The 12 characters are the text "name": "p1" itself; it is put back with the link state after
    // it.
    scenario.replace(scenario.find(R"("name": "p1")"), 12, R"("name": "p1", "linkUp": false)");
    const JobRun run = RunJob(WriteScenario("link_down_reason", scenario));
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    // A link that is down leaves the interface "not resolved" with a reason, while a port that is
    // offline from the beginning has its interfaces "skipped". The run fails all the same.
    EXPECT_TRUE(Contains(run.out, "h-1     IPv4    10.1.0.10  10.1.0.1  -            not resolved  link down")) << run.out;
}

// Timed events happen on the virtual clock inside the commands' waits; the second start asks again.
TEST(ArpndJob, TimedEventsChangeTheRun) {
    // Each row changes the two-host scenario by keys and timed events and gives the outcome after
    // two starts. In the first, "answered 1 of 5 requests" counts over both starts: the gateway
    // answered once and then fell silent. In the third, the link comes up at 3000 ms, in time for
    // the start that is waiting for it.
    const struct {
        const char* label;
        std::string portKeys;       // after the port's name
        std::string neighbourKeys;  // at the start of the neighbour block
        std::string events;
        int status;
        std::string row;      // the first interface's row, from its address on
        std::string errLine;  // the event's progress line
    } cases[] = {
        {"gateway_goes_silent", "", "",
         R"([{"atMs": 0, "kind": "neighbourSilent", "port": "p1", "neighbour": "10.1.0.1"}])", CArpndJob::EXIT_FAILED,
         "10.1.0.10  10.1.0.1  -                  failed      answered 1 of 5 requests",
         "INFO user.arpnd.job: At 0 ms: port p1: neighbour 10.1.0.1 on VLAN 0 stops answering\n"},
        {"gateways_start_answering", "", R"("answers": false, )",
         R"([{"atMs": 0, "kind": "neighbourAnswers", "port": "p1", "neighbour": "10.1.0.1"},
             {"atMs": 0, "kind": "neighbourAnswers", "port": "p1", "neighbour": "10.1.1.1", "vlan": 0}])",
         CArpndJob::EXIT_SUCCEEDED, "10.1.0.10  10.1.0.1  00:00:5e:00:00:01  resolved",
         "INFO user.arpnd.job: At 0 ms: port p1: neighbour 10.1.1.1 on VLAN 0 starts answering\n"},
        {"link_comes_up_during_the_link_check", R"(, "linkUp": false)", "",
         R"([{"atMs": 3000, "kind": "linkUp", "port": "p1"}])", CArpndJob::EXIT_SUCCEEDED,
         "10.1.0.10  10.1.0.1  00:00:5e:00:00:01  resolved", "INFO user.arpnd.job: At 3000 ms: port p1: link comes up\n"},
        {"link_goes_down_before_the_second_start", "", "", R"([{"atMs": 0, "kind": "linkDown", "port": "p1"}])",
         CArpndJob::EXIT_FAILED, "10.1.0.10  10.1.0.1  00:00:5e:00:00:01  resolved",
         "INFO user.arpnd.job: At 0 ms: port p1: link goes down\n"},
    };
    for (const auto& c : cases) {
        std::string text = kTwoHosts;
        // Goes in front of the neighbour's address, so the added keys must end with a comma. The
        // closing quote in the search text keeps it from matching 10.1.0.10.
        text.insert(text.find(R"("address": "10.1.0.1")"), c.neighbourKeys);
        // Adding 12 steps over the text "name": "p1", so the added keys must begin with a comma.
        text.insert(text.find(R"("name": "p1")") + 12, c.portKeys);
        // ForceArp makes the second start ask again for gateways that the first one resolved;
        // without it, an event between the two could go unnoticed.
        text += R"(, "commands": [{"command": "ArpNdStartCommand"},
                                  {"command": "ArpNdStartCommand", "properties": {"ForceArp": true}}],
                     "events": )" + c.events + "}";
        const JobRun run = RunJob(WriteScenario(std::string("events_") + c.label, text));
        // The link-down case fails the run although its row below still reads "resolved": the
        // second start fails, but the address found by the first stays with the interface.
        EXPECT_EQ(run.status, c.status) << c.label << "\n" << run.err;
        EXPECT_TRUE(Contains(run.out, c.row)) << c.label << "\n" << run.out;
        EXPECT_TRUE(Contains(run.err, c.errLine)) << c.label << "\n" << run.err;
    }
}

// The stop example: a start left in the background on port1 is stopped at 2500 ms, while the
// start-on-all commands run on port2 (named in their port lists).
TEST(ArpndJob, AStopEventEndsWhatIsUnresolvedMidRun) {
    // Uses the example file itself, so a change to that example has to be matched here.
    const JobRun run = RunJob(std::string(ARPND_EXAMPLES_DIR) + "/stop.json");
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED) << run.err;
    // The stop leaves what is resolved alone: "near" keeps its MAC, and "far", still waiting,
    // becomes failed after the 3 requests sent by then. That gives port1 the counts 2, 1 and 1,
    // and its background wait ends in FAILURE. The commands on port2 are not affected and succeed.
    for (const char* row : {
             "port1  //10.0.0.1/1/1  FAILURE      2          1           1",
             "near      IPv4    192.168.1.10  192.168.1.1  00:00:5e:00:01:01  resolved",
             "far       IPv4    192.168.2.10  192.168.2.1  -                  failed      never answered 3 requests",
             "branch-2  IPv4    10.2.0.11     10.2.0.1     00:00:5e:00:03:01  resolved",
             "toServer      port2  resolved    -",
             "ArpNdStartCommand                   failed     the background wait ended in FAILURE on port1",
             "ArpNdStartOnAllDevicesCommand       succeeded",
             "ArpNdStartOnAllStreamBlocksCommand  succeeded",
         })
        EXPECT_TRUE(Contains(run.out, row)) << row << "\n" << run.out;
    // Each line is looked for in the whole stream, so their order is not checked.
    for (const char* line : {
             "INFO user.arpnd.job: At 2500 ms: port port1: ARP/ND is stopped\n",
             "INFO user.arpnd.ArpNdStopCommand: Attempting to Stop ARP/ND on requested items...\n",
             "INFO user.arpnd.ArpNdStopCommand: StopArpNd completed successfully\n",
         })
        EXPECT_TRUE(Contains(run.err, line)) << line << "\n" << run.err;
}

// A port that goes offline while its start waits for late answers ends the run: both interfaces fail
// and say why.
TEST(ArpndJob, APortGoingOfflineWhileAStartRunsEndsTheRun) {
    std::string text = kTwoHosts;
    // The neighbour block has a count of 2, so both gateways answer 2500 ms late, which is 1000 ms
    // after the port goes offline.
    text.insert(text.find(R"("address": "10.1.0.1")"), R"("answerDelayMs": 2500, )");
    // No commands are given, so the job runs its single default start, and the event falls inside
    // that start's wait.
    text += R"(, "events": [{"atMs": 1500, "kind": "portOffline", "port": "p1"}]})";
    const JobRun run = RunJob(WriteScenario("offline_during_start", text));
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED) << run.err;
    // The interfaces are "failed" and not "skipped", because the port was online when the start
    // took them up. Both count as failed in the port's row.
    for (const char* row : {
             "h-1     IPv4    10.1.0.10  10.1.0.1  -            failed      port offline",
             "h-2     IPv4    10.1.1.10  10.1.1.1  -            failed      port offline",
             "p1    //10.0.0.1/1/1  FAILURE      2          0           2",
         })
        EXPECT_TRUE(Contains(run.out, row)) << row << "\n" << run.out;
    EXPECT_TRUE(Contains(run.err, "INFO user.arpnd.job: At 1500 ms: port p1 goes offline\n")) << run.err;
}

// One scenario the job must refuse. The addition is text placed after kTwoHosts, the place is the
// path to the offending value inside the scenario, and the message is the start of the reason. An
// empty message leaves the reason open.
struct HostRefusalCase {
    const char* label;
    std::string addition;
    std::string place;
    std::string message;

    // GoogleTest finds this by argument lookup and prints the label; without it a failure would
    // show the raw bytes of the struct.
    friend void PrintTo(const HostRefusalCase& c, std::ostream* os) { *os << c.label; }
};

class ArpndJobRefusesScenario : public ::testing::TestWithParam<HostRefusalCase> {};

TEST_P(ArpndJobRefusesScenario, BeforeAnythingRuns) {
    const HostRefusalCase& c = GetParam();
    // The label also names the file, so each case writes its own.
    const std::string path = WriteScenario(c.label, kTwoHosts + c.addition + "}");
    const JobRun run = RunJob(path);
    EXPECT_EQ(run.status, CArpndJob::EXIT_BAD_SCENARIO);
    // The file, the place and the reason stand in one line. For a case with an empty message the
    // match ends after the place and its colon.
    EXPECT_TRUE(Contains(run.err, "arpnd: " + path + ": " + c.place + ": " + c.message)) << run.err;
    EXPECT_FALSE(Contains(run.err, "Starting ARP/ND")) << run.err;
    // A refusal leaves the report stream empty, so a reader of the output does not get half a
    // report.
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// The labels become part of the test names, so they must be unique and made of letters and digits.
// The cases cover classes, properties, settings, handles and events. An unknown class and a known
// class that is no command have different messages, and a place such as /commands/0/handles/1
// counts from 0, so it points at "h-1", the second handle.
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
                        ""},
        HostRefusalCase{"UnknownL2LearningSetting", R"(, "l2LearningConfig": {"RetryCount": 1})",
                        "/l2LearningConfig/RetryCount", ""},
        HostRefusalCase{"L2LearningValueNotInItsEnumeration", R"(, "l2LearningConfig": {"L2FrameSize": "HUGE"})",
                        "/l2LearningConfig/L2FrameSize", ""},
        HostRefusalCase{"UnknownL2LearningStopProperty",
                        R"(, "commands": [{"command": "L2LearningStopCommand",
                                           "properties": {"L2LearningOption": 0}}])",
                        "/commands/0/properties/L2LearningOption", ""},
        HostRefusalCase{"GeneratorOfADevice",
                        R"(, "commands": [{"command": "GeneratorStartCommand", "handles": ["p1", "h-1"]}])",
                        "/commands/0/handles/1", "GeneratorList takes ports' generators: \"h-1\" is not a port"},
        HostRefusalCase{"EventOnAnUnknownNeighbour",
                        R"(, "events": [{"atMs": 10, "kind": "neighbourSilent", "port": "p1", "neighbour": "10.1.9.1"}])",
                        "/events/0/neighbour", "port \"p1\" has no neighbour 10.1.9.1 on VLAN 0"}),
    [](const auto& info) { return std::string(info.param.label); });

// Two ports whose devices resolve their gateways (the device under test learns them from their ARP), a
// stream block on p1, then an L2 learning stop on the names given.
std::string L2LearningStop(const std::string& handles) {
    // The handles are spliced in as JSON text, so the caller passes a whole array with its
    // brackets. The closing text after them ends the command, the command list and the scenario.
    return R"({
      "ports": [{"name": "p1", "neighbours": [{"address": "10.3.0.1", "mac": "02:10:92:00:02:a1"}]},
                {"name": "p2", "neighbours": [{"address": "10.4.0.1", "mac": "02:10:92:00:02:a2"}]}],
      "devices": [{"name": "near", "port": "p1", "mac": "02:10:92:00:02:01",
                   "ipv4": {"address": "10.3.0.10", "gateway": "10.3.0.1"}},
                  {"name": "far", "port": "p2", "mac": "02:10:92:00:02:02",
                   "ipv4": {"address": "10.4.0.10", "gateway": "10.4.0.1"}}],
      "streamBlocks": [{"name": "toFar", "port": "p1", "source": "near", "destinations": ["10.3.0.1"]}],
      "commands": [{"command": "ArpNdStartCommand"},
                   {"command": "L2LearningStopCommand", "handles": )" +
           handles + "}]}";
}

// Both cases run the same start first, so the tables are the same and the stop's verdict is what
// differs.
TEST(ArpndJob, L2LearningStopRunsFromTheScenarioAndItsFailureExitsOne) {
    const struct {
        const char* label;
        const char* handles;
        int status;
        const char* commandRow;
        const char* err;
    } cases[] = {
        {"ports_and_blocks", R"(["p1", "toFar"])", CArpndJob::EXIT_SUCCEEDED, "L2LearningStopCommand  succeeded\n", ""},
        {"a_device", R"(["far"])", CArpndJob::EXIT_FAILED,
         "L2LearningStopCommand  failed     Invalid type of handle - Only support on Stream Block or Port,  hnd(",
         "arpnd: L2LearningStopCommand failed: Invalid type of handle - Only support on Stream Block or Port"},
    };
    for (const auto& c : cases) {
        const JobRun run = RunJob(WriteScenario(std::string("l2_stop_") + c.label, L2LearningStop(c.handles)));
        EXPECT_EQ(run.status, c.status) << c.label << "\n" << run.err;
        // Expected for the failing case too: a refused handle costs the command its success, but
        // the learned addresses and the restored objects are still reported. The long literal
        // fixes the order of the rows and the blank line between the tables.
        EXPECT_TRUE(Contains(run.out, "Learned MACs\n"
                                      "VLAN  MAC                Port  Station\n"
                                      "0     02:10:92:00:02:01  p1    near\n"
                                      "0     02:10:92:00:02:02  p2    far\n\n"
                                      "Restored\n"
                                      "Object        Name   Settings\n"
                                      "stream block  toFar  restored\n"
                                      "generator     p1     restored\n"
                                      "generator     p2     restored\n"))
            << c.label << "\n" << run.out;
        // The expected text of the failing case ends at "hnd(", so the handle's number is left
        // open.
        EXPECT_TRUE(Contains(run.out, c.commandRow)) << c.label << "\n" << run.out;
        // The succeeding case has an empty text here, which is found in any stream, so this checks
        // the failing case alone.
        EXPECT_TRUE(Contains(run.err, c.err)) << c.label << "\n" << run.err;
    }
}

TEST(ArpndJob, UnreadableScenarioExitsTwo) {
    const std::string broken = WriteScenario("broken", "{\"ports\": [}");
    // One path that does not exist and one file that is not valid JSON. Both are announced with
    // the "Reading" line before the fault is known.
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
        // Equality, not a search: after the fault nothing more may be written to the stream.
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(ArpndJob, LinkDownFailsTheRun) {
    std::string scenario = kTwoHosts + "}";
    // Replaces the 12 characters of "name": "p1" with the same text and the link state, which
    // leaves the rest of the port as it was.
    scenario.replace(scenario.find(R"("name": "p1")"), 12, R"("name": "p1", "linkUp": false)");
    const JobRun run = RunJob(WriteScenario("link_down", scenario));
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    // The reason is left open after the colon; that the command is named as failed is what counts
    // here.
    EXPECT_TRUE(Contains(run.err, "arpnd: ArpNdStartCommand failed: ")) << run.err;
}

TEST(ArpndJob, PcapDirectoryGetsOneCapturePerPort) {
    const std::string directory = (testsupport::ProcessTempDir() / "arpnd_pcap").string();
    // Removes captures of an earlier run, so the files found below were written by this one.
    std::filesystem::remove_all(directory);
    RunJob(kDefaultScenario, false, directory);
    for (const char* port : {"port1.pcap", "port2.pcap"}) {
        const std::filesystem::path file = std::filesystem::path(directory) / port;
        // Asserted first because file_size throws for a file that does not exist.
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        // More than the file header: the run's frames are in it.
        EXPECT_GT(std::filesystem::file_size(file), 24u) << file;
    }
}

// Opened in binary mode and read through stream buffer iterators, so that every byte is kept,
// white space included; the captures are compared with it as well as the texts.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A run that ends the process leaves nothing behind in a buffer: its report, progress, exit status
// and captures are those of a run that returns.
TEST(ArpndJob, EndingTheProcessWritesWhatAReturningRunWrites) {
    const std::filesystem::path directory = testsupport::ProcessTempDir() / "arpnd_end";
    std::filesystem::remove_all(directory);
    // An output stream does not create directories, so this one must exist before the files in it
    // are opened.
    std::filesystem::create_directories(directory);
    // Opens its streams inside the lambda, so they belong to the process that is going to end.
    // What is still in their buffers at that moment is lost unless the job flushes it first.
    const auto endProcess = [&directory] {
        std::ofstream out(directory / "out.txt"), err(directory / "err.txt");
        // The last field, true here and left out in the other tests, makes Run end the process and
        // not return.
        CArpndJob::Run({kDefaultScenario, ARP_PLUGIN_PATH, false, (directory / "ended").string(), false, true}, out, err);
    };
    // The lambda runs in a child process, so ending it leaves this test running. A Run that
    // returned would fail the expectation, as would another exit code. The empty pattern accepts
    // whatever the child writes to its standard error.
    EXPECT_EXIT(endProcess(), ::testing::ExitedWithCode(CArpndJob::EXIT_FAILED), "");
    // After the ended run, from the same state of the host's clock: the ended one ran in a copy of this process.
    const JobRun returned = RunJob(kDefaultScenario, false, (directory / "returned").string());
    EXPECT_EQ(returned.status, CArpndJob::EXIT_FAILED);
    // A report cut short by a missing flush would show as a difference here, as would progress
    // text in the next comparison.
    EXPECT_EQ(FileText(directory / "out.txt"), returned.out);
    EXPECT_EQ(FileText(directory / "err.txt"), returned.err);
    // Compared byte for byte, so the packets' time stamps must agree too, which the virtual clock
    // makes possible.
    for (const char* port : {"port1.pcap", "port2.pcap"})
        EXPECT_EQ(FileText(directory / "ended" / port), FileText(directory / "returned" / port)) << port;
}

}  // namespace
}  // namespace zel::arpnd
