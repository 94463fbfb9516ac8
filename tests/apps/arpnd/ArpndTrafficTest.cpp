// The main job's traffic: a scenario's generator and stream-block settings and frame text on the host
// objects, the generator and stream-block commands' lists filled from names, and each stream block's
// transmitted and received frame counts read from its results into the table and the JSON.
#include "ExampleRun.h"
#include "HostObjects.h"
#include "arpnd/CArpndJob.h"
#include "arpnd/CCommandHandles.h"
#include "arpnd/CHostProject.h"
#include "arpnd/CReportPrinter.h"
#include "arpnd/CScenarioError.h"
#include "arpnd/CScenarioReader.h"
#include "arpnd/CScenarioRunner.h"

#include <framework/CScriptableCreator.h>
#include <framework/CScriptableHolder.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CRxStreamBlockResults.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CTxStreamBlockResults.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zel::arpnd {
namespace {

using ::testing::HasSubstr;

// The plug-in is loaded once for the whole binary, by the main job's test unit.

// A dual-stack device on each port, the one on p1 tagged, and a stream block of each family each way.
const std::string kTraffic = R"({
  "ports": [{"name": "p1", "generator": {"durationMode": "bursts", "duration": 3, "burstSize": 5, "load": 2000,
                                         "loadUnit": "framesPerSecond", "schedulingMode": "rateBased",
                                         "startDelayMs": 250}},
            {"name": "p2"}],
  "devices": [{"name": "near", "port": "p1", "mac": "02:10:92:00:00:01", "vlan": 100,
               "ipv4": {"address": "10.0.0.10", "gateway": "10.0.0.1"},
               "ipv6": {"address": "2001:db8::10", "gateway": "2001:db8::1"}},
              {"name": "far", "port": "p2", "mac": "02:10:92:00:00:02",
               "ipv4": {"address": "10.0.0.20", "gateway": "10.0.0.2"},
               "ipv6": {"address": "2001:db8::20", "gateway": "2001:db8::2"}}],
  "streamBlocks": [{"name": "out4", "port": "p1", "source": "near", "destinations": ["10.0.0.20", "10.0.0.21"],
                    "load": 1000, "loadUnit": "framesPerSecond", "fixedFrameLength": 256, "burstSize": 8},
                   {"name": "out6", "port": "p1", "source": "near", "destinations": ["2001:db8::20"]},
                   {"name": "back4", "port": "p2", "source": "far", "destinations": ["10.0.0.10"]},
                   {"name": "back6", "port": "p2", "source": "far", "destinations": ["2001:db8::10"]}],
  "commands": []})";

// Reads the shared scenario and builds its host objects anew for each test, so a test may change
// them without touching the next one. No command runs here, since the scenario's list is empty;
// tests look up blocks and generators by the scenario's names and compare them with what the
// scenario asked for.
class ArpndTraffic : public ::testing::Test {
protected:
    l2l3::CStreamBlock& Block(const std::string& name) const { return StreamBlockNamed(m_project, name); }
    l2l3::CGenerator& Generator(const std::string& port) const { return GeneratorOf(m_project, port); }
    // Handles are turned into decimal text because that is the form the commands' list properties
    // take.
    std::string GeneratorHandle(const std::string& port) const {
        return std::to_string(Generator(port).GetObjectHandle());
    }
    std::string BlockHandle(const std::string& name) const { return std::to_string(Block(name).GetObjectHandle()); }

    // Has to stay declared before the project: members are initialised in the order of their
    // declaration, and the project is built from this scenario.
    const Scenario m_scenario = CScenarioReader::Read(kTraffic, "traffic.json");
    CHostProject m_project{m_scenario};
};

// A plain test without the fixture, as the refusal comes from building the project itself. The
// source is changed after reading, so it is the project's own lookup that meets the unknown name
// and not the reader.
TEST(ArpndTrafficProject, AStreamBlockWhoseSourceIsNoDeviceIsRefused) {
    Scenario scenario = CScenarioReader::Read(kTraffic, "traffic.json");
    scenario.streamBlocks.front().source = "nowhere";
    EXPECT_THROW(CHostProject{scenario}, std::out_of_range);
}

TEST_F(ArpndTraffic, GeneratorSettingsReachThePortsConfigurationAndOnlyThere) {
    // These values are the ones given for p1 in the scenario text, so both have to be changed
    // together. Each differs in kind, be it mode, unit, count or delay, so a setting written to
    // the wrong property shows up.
    const l2l3::CGeneratorConfig& set = *Generator("p1").GetGeneratorConfig();
    EXPECT_EQ(set.GetDurationMode(), l2l3::CGeneratorConfig::DURATION_BURSTS);
    EXPECT_EQ(set.GetDuration(), 3.0);
    EXPECT_EQ(set.GetBurstSize(), 5u);
    EXPECT_EQ(set.GetFixedLoad(), 2000.0);
    EXPECT_EQ(set.GetLoadUnit(), l2l3::CGeneratorConfig::LOAD_FRAMES_PER_SECOND);
    EXPECT_EQ(set.GetSchedulingMode(), l2l3::CGeneratorConfig::SCHEDULING_RATE_BASED);
    EXPECT_EQ(set.GetStartDelay(), 250u);
    // A port without settings keeps what a new configuration has.
    const auto fresh = framework::CScriptableCreator::CreateOwned<l2l3::CGeneratorConfig>();
    // The comparison is with a newly created configuration and not with fixed numbers, so the test
    // holds whatever the host's defaults are. It also shows that p1's settings did not spill over
    // to p2.
    const l2l3::CGeneratorConfig& kept = *Generator("p2").GetGeneratorConfig();
    EXPECT_EQ(kept.GetDurationMode(), fresh->GetDurationMode());
    EXPECT_EQ(kept.GetDuration(), fresh->GetDuration());
    EXPECT_EQ(kept.GetBurstSize(), fresh->GetBurstSize());
    EXPECT_EQ(kept.GetFixedLoad(), fresh->GetFixedLoad());
    EXPECT_EQ(kept.GetLoadUnit(), fresh->GetLoadUnit());
    EXPECT_EQ(kept.GetSchedulingMode(), fresh->GetSchedulingMode());
    EXPECT_EQ(kept.GetStartDelay(), fresh->GetStartDelay());
}

TEST_F(ArpndTraffic, StreamBlockSettingsReachTheBlockAndOthersKeepTheHostsDefaults) {
    // The only block of the scenario with settings of its own.
    const l2l3::CStreamBlock& set = Block("out4");
    EXPECT_EQ(set.GetLoad(), 1000.0);
    EXPECT_EQ(set.GetLoadUnit(), l2l3::CStreamBlock::LOAD_FRAMES_PER_SECOND);
    // The scenario gives a frame length but no mode; giving the length has to select the fixed
    // mode as well.
    EXPECT_EQ(set.GetFrameLengthMode(), l2l3::CStreamBlock::FRAME_LENGTH_FIXED);
    EXPECT_EQ(set.GetFixedFrameLength(), 256);
    EXPECT_EQ(set.GetBurstSize(), 8);
    const auto fresh = framework::CScriptableCreator::CreateOwned<l2l3::CStreamBlock>();
    // This block names only its port, source and destination, so its load, frame length and burst
    // size must equal those of a block just created.
    const l2l3::CStreamBlock& kept = Block("back6");
    EXPECT_EQ(kept.GetLoad(), fresh->GetLoad());
    EXPECT_EQ(kept.GetLoadUnit(), fresh->GetLoadUnit());
    EXPECT_EQ(kept.GetFixedFrameLength(), fresh->GetFixedFrameLength());
    EXPECT_EQ(kept.GetBurstSize(), fresh->GetBurstSize());
    // Raw blocks: still bound to their source, with no traffic path.
    for (const char* name : {"out4", "back6"}) {
        // One block with settings and one without, of different families and ports, so neither
        // case loses its binding to the source device.
        EXPECT_TRUE(Block(name).IsBound()) << name;
        EXPECT_TRUE(Block(name).GetTrafficPaths().empty()) << name;
    }
}

// Reads a block's frame text back into PDUs, so that tests compare its structure and not the
// spelling of its XML. The result holds copies and stays valid after the builder has released its
// own.
std::vector<l2l3::ConfigPdu> ParsedFrame(const l2l3::CStreamBlock& block) {
    std::vector<l2l3::ConfigPdu*> parsed;
    common::ConfigModifierSet modifiers;
    bool strict = true;
    std::ostringstream errors;
    // A non-fatal check, because the fatal kind cannot be used in a function that returns a value.
    // After a failed parse the caller's comparison still runs on whatever was parsed.
    EXPECT_TRUE(common::XmlFrameBuilder::Instance().ParseFrame(block.GetFrameConfig(), parsed, modifiers, strict,
                                                                &errors))
        << errors.str();
    std::vector<l2l3::ConfigPdu> pdus;
    // The PDUs have to be copied before the release below, after which the pointers must not be
    // used.
    for (const l2l3::ConfigPdu* pdu : parsed) pdus.push_back(*pdu);
    common::XmlFrameBuilder::Instance().ReleasePdus(parsed);
    return pdus;
}

// The expected Ethernet header. The destination is fixed at the zero MAC, as no address has been
// resolved when the project is built.
l2l3::ConfigPdu Ethernet(const char* source, const char* etherType, std::optional<const char*> vlan) {
    l2l3::ConfigPdu ethernet{
        "eth1", "ethernet:EthernetII", {{"dstMac", "00:00:00:00:00:00"}, {"srcMac", source}, {"etherType", etherType}},
        {}};
    // A tag adds one "vlans" child holding a single "vlan1"; without a tag there is no such child
    // at all, not an empty one.
    if (vlan)
        ethernet.children.push_back(
            {"", "vlans", {}, {{"vlan1", "Vlan", {{"id", *vlan}, {"pri", "0"}, {"cfi", "0"}, {"type", "8100"}}, {}}}});
    return ethernet;
}

// The destination comes before the source here. Both are plain strings, so swapped arguments
// compile and only show as a failed comparison.
l2l3::ConfigPdu Ip(const char* name, const char* type, const char* destination, const char* source,
                   const char* gateway) {
    return {name, type, {{"destAddr", destination}, {"sourceAddr", source}, {"gateway", gateway}}, {}};
}

// The frame goes from the source device to the block's first destination, to the zero MAC, which the IL
// fills in once resolved; a tagged device's frames carry its tag.
TEST_F(ArpndTraffic, EachBlocksFrameTextIsItsSourceDevicesHeaders) {
    const struct {
        const char* block;
        std::vector<l2l3::ConfigPdu> pdus;
    } frames[] = {
        {"out4",
         {Ethernet("02:10:92:00:00:01", "0800", "100"), Ip("ip_1", "ipv4:IPv4", "10.0.0.20", "10.0.0.10", "10.0.0.1")}},
        {"out6",
         {Ethernet("02:10:92:00:00:01", "86DD", "100"),
          Ip("ip6_1", "ipv6:IPv6", "2001:db8::20", "2001:db8::10", "2001:db8::1")}},
        {"back4",
         {Ethernet("02:10:92:00:00:02", "0800", std::nullopt),
          Ip("ip_1", "ipv4:IPv4", "10.0.0.10", "10.0.0.20", "10.0.0.2")}},
        {"back6",
         {Ethernet("02:10:92:00:00:02", "86DD", std::nullopt),
          Ip("ip6_1", "ipv6:IPv6", "2001:db8::10", "2001:db8::20", "2001:db8::2")}},
    };
    // The block's name is added to the message, since all four comparisons share this line.
    for (const auto& frame : frames) EXPECT_EQ(ParsedFrame(Block(frame.block)), frame.pdus) << frame.block;
}

// The list the command takes and its text; none when the command keeps its own default.
std::optional<CCommandHandles::HandleList> ListFor(const char* className,
                                                   const std::optional<std::vector<std::string>>& handles,
                                                   const CHostProject& project) {
    // The list is chosen from a real command object of the class, not just from its name, so the
    // command has to exist while the list is worked out.
    framework::CScriptableHolder<> command(framework::CScriptableCreator::Create(className));
    return CCommandHandles::For(*command, {className, handles, {}, "/commands/0"}, project, "traffic.json");
}

TEST_F(ArpndTraffic, CommandListsAreFilledFromTheNames) {
    const std::string p1 = GeneratorHandle("p1");
    const std::string p2 = GeneratorHandle("p2");
    // The names' order is kept: "p2", "p1" gives p2's handle first. An empty list is not the same
    // as no list: it gives an empty text, while no list at all selects a default, as checked
    // further down.
    const struct {
        const char* className;
        std::vector<std::string> handles;
        const char* property;
        std::string text;
    } cases[] = {
        {"GeneratorStartCommand", {"p2"}, "GeneratorList", p2},
        {"GeneratorStopCommand", {"p2", "p1"}, "GeneratorList", p2 + " " + p1},
        {"GeneratorWaitForStopCommand", {}, "GeneratorList", ""},
        {"StreamBlockStartCommand", {"back6", "out4"}, "StreamBlockList",
         BlockHandle("back6") + " " + BlockHandle("out4")},
    };
    for (const auto& c : cases) {
        const auto list = ListFor(c.className, c.handles, m_project);
        // The list is read through the optional below, so the test stops here when there is none.
        ASSERT_TRUE(list.has_value()) << c.className;
        EXPECT_EQ(list->property, c.property) << c.className;
        EXPECT_EQ(list->text, c.text) << c.className;
    }
    // No names: a generator command takes every port's generator, the stream-block start its own default.
    const auto every = ListFor("GeneratorWaitForStopCommand", std::nullopt, m_project);
    ASSERT_TRUE(every.has_value());
    // Without names the generators come in the order of the scenario's ports.
    EXPECT_EQ(every->text, p1 + " " + p2);
    // No list here means that nothing is to be set on the command, which then keeps its own
    // default.
    EXPECT_FALSE(ListFor("StreamBlockStartCommand", std::nullopt, m_project).has_value());
}

TEST_F(ArpndTraffic, ANameTheListCannotTakeIsRefusedAtItsPlace) {
    // The place is the command's own place followed by the index of the first name that does not
    // fit: with "p1", "near" the port at index 0 passes and the device at index 1 is refused,
    // giving /commands/3/handles/1. The names exist in the scenario but belong to another kind of
    // object, so knowing a name is not enough.
    const struct {
        const char* className;
        std::vector<std::string> handles;
        const char* place;
        const char* message;
    } cases[] = {
        {"GeneratorStartCommand", {"p1", "near"}, "/commands/3/handles/1",
         "GeneratorList takes ports' generators: \"near\" is not a port"},
        {"GeneratorStopCommand", {"out4"}, "/commands/3/handles/0",
         "GeneratorList takes ports' generators: \"out4\" is not a port"},
        {"StreamBlockStartCommand", {"out4", "p2"}, "/commands/3/handles/1",
         "StreamBlockList takes stream blocks: \"p2\" is not one"},
    };
    for (const auto& c : cases) {
        framework::CScriptableHolder<> command(framework::CScriptableCreator::Create(c.className));
        // The error is caught by hand because both its place and its message are compared.
        // Reaching the line after the call means that the name was accepted, which is recorded as
        // a failure.
        try {
            CCommandHandles::For(*command, {c.className, c.handles, {}, "/commands/3"}, m_project, "traffic.json");
            ADD_FAILURE() << c.className << " accepted";
        } catch (const CScenarioError& error) {
            EXPECT_EQ(error.Place(), c.place);
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

// Results as the IL leaves them: out4 sent 12 frames, of which p2 received 11 and p1 one flooded back;
// one receive result names no port of the scenario; the other blocks never transmitted.
class ArpndTrafficCounts : public ArpndTraffic {
protected:
    // The results are made by hand in place of a run and must be complete before the runner reads
    // them. As the scenario has no commands, Run only gathers the report.
    void SetUp() override {
        // The object is created by class id and handed back as a more general type; the cast is
        // right because the id and the target type name the same class.
        auto& sent = static_cast<l2l3::CTxStreamBlockResults&>(
            *framework::CScriptableCreator::Create(l2l3::CTxStreamBlockResults::CLASS_ID, &Block("out4")));
        sent.SetFrameCount(12);
        // The order of these three calls is the order in which the table and the JSON list the
        // receive results.
        Receive(sent, "p2", m_project.PortNamed("p2").GetObjectHandle(), 11);
        Receive(sent, "p1", m_project.PortNamed("p1").GetObjectHandle(), 1);
        // A receive result with the null handle matches no port, although it is created under p1.
        // The report then shows "handle 0" in place of a port name.
        Receive(sent, "p1", framework::NULL_STCHANDLE, 0);
        CScenarioRunner runner(m_scenario, m_project);
        m_report = runner.Run();
    }

    // The parent port and the recorded port handle are separate arguments, since one result has to
    // live under a real port while naming none. Adding it to the transmit results is what ties the
    // received frames to the block.
    void Receive(l2l3::CTxStreamBlockResults& sent, const std::string& under, framework::StcHandle port,
                 std::uint64_t frames) {
        auto& received = static_cast<l2l3::CRxStreamBlockResults&>(*framework::CScriptableCreator::Create(
            l2l3::CRxStreamBlockResults::CLASS_ID, &m_project.PortNamed(under)));
        received.SetPortHandle(port);
        received.SetFrameCount(frames);
        sent.AddRxResults(received);
    }

    // Kept as a member so that a test can add the commands it wants the report to show before
    // printing it.
    RunReport m_report;
};

TEST_F(ArpndTrafficCounts, TheTableShowsEachBlocksSentAndEachPortsReceivedFrames) {
    // The scenario runs no command, and the traffic table is only printed when a traffic command
    // is in the report, so one is added by hand.
    m_report.commands.push_back({"GeneratorStartCommand", true, ""});
    std::ostringstream out;
    CReportPrinter::PrintTables(m_report, out);
    // A block takes one row for each receive result, with its sent count repeated, so the 12 in
    // three rows is one count and not a sum of 36. A block without receive results takes a single
    // row with a dash and 0. The receive port column is widened by its longest entry: "handle 0"
    // has 8 characters and two spaces follow, so "Rx port" is padded to 10.
    EXPECT_THAT(out.str(), HasSubstr("Traffic\n"
                                     "Stream block  Port  Tx frames  Rx port   Rx frames\n"
                                     "out4          p1    12         p2        11\n"
                                     "out4          p1    12         p1        1\n"
                                     "out4          p1    12         handle 0  0\n"
                                     "out6          p1    0          -         0\n"
                                     "back4         p2    0          -         0\n"
                                     "back6         p2    0          -         0\n\n"));
}

TEST_F(ArpndTrafficCounts, TheTableIsLeftOutWhenNoTrafficCommandRan) {
    // The frame counts are the same as in the test before; only the command differs, so it is the
    // kind of command that decides about the table and not the counts.
    m_report.commands.push_back({"ArpNdStartCommand", true, ""});
    std::ostringstream out;
    CReportPrinter::PrintTables(m_report, out);
    EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("Tx frames")));
}

TEST_F(ArpndTrafficCounts, TheJsonGivesEachBlocksFrameCounts) {
    std::ostringstream out;
    // No command is added here: unlike the table, the JSON lists the stream blocks whether or not
    // a traffic command ran.
    CReportPrinter::PrintJson(m_report, out);
    const nlohmann::json blocks = nlohmann::json::parse(out.str()).at("streamBlocks");
    // Stops the test on a wrong size, since indexing a constant JSON array past its end is
    // undefined.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0]["name"], "out4");
    EXPECT_EQ(blocks[0]["txFrames"], 12);
    EXPECT_EQ(blocks[0]["rxFrames"], nlohmann::json::parse(R"([{"port": "p2", "frames": 11},
        {"port": "p1", "frames": 1}, {"port": "handle 0", "frames": 0}])"));
    EXPECT_EQ(blocks[3]["name"], "back6");
    EXPECT_EQ(blocks[3]["txFrames"], 0);
    // A block that never transmitted has an empty array, which does not compare equal to null.
    EXPECT_EQ(blocks[3]["rxFrames"], nlohmann::json::array());
}

// examples/traffic.json with its commands replaced by these, and its ArpNdConfig settings when given.
JobOutput RunTrafficExample(const std::string& name, const nlohmann::json& commands,
                            const nlohmann::json& arpNdConfig = nullptr) {
    return RunEditedExample("traffic.json", name, [&](nlohmann::json& scenario) {
        scenario["commands"] = commands;
        // Null leaves the example's own settings in place. The default argument gives it, and so
        // does the text "null" once parsed.
        if (!arpNdConfig.is_null()) scenario["arpNdConfig"] = arpNdConfig;
    });
}

// The commands run from the scenario on the plug-in's host with every port's generator or the named
// block; what the frames counted is the chassis's, so only the table's start is checked here.
TEST(ArpndTrafficJob, GeneratorAndStreamBlockCommandsRunFromTheScenario) {
    // The stop without names acts on both ports' generators, while the start and stop after it
    // name port2 only, so both forms of the list go through a whole run.
    const JobOutput run = RunTrafficExample("traffic_commands", nlohmann::json::parse(R"([
        {"command": "ArpNdStartCommand"},
        {"command": "StreamBlockStartCommand", "handles": ["eastToWest"]},
        {"command": "GeneratorStopCommand"},
        {"command": "GeneratorStartCommand", "handles": ["port2"]},
        {"command": "GeneratorStopCommand", "handles": ["port2"]}])"));
    EXPECT_EQ(run.status, CArpndJob::EXIT_SUCCEEDED) << run.out;
    // The expected text ends right after the port column, before the first count.
    EXPECT_THAT(run.out, HasSubstr("Traffic\n"
                                   "Stream block  Port   Tx frames  Rx port  Rx frames\n"
                                   "eastToWest    port1  "));
    // The four rows have to follow each other in the order of the commands. The ARP/ND command ran
    // before them and is not part of the compared text.
    EXPECT_THAT(run.out, HasSubstr("StreamBlockStartCommand  succeeded\n"
                                   "GeneratorStopCommand     succeeded\n"
                                   "GeneratorStartCommand    succeeded\n"
                                   "GeneratorStopCommand     succeeded\n"));
}

// One burst of 10 frames each way: each block's frames reach only the other port, since the device under
// test learned both devices from their ARP traffic. Without a start command of its own, the run resolves
// only when the generator start runs ARP/ND first.
struct CountedRun {
    // Used both as the name of the edited example and as the suffix of the test's name, so it has
    // to be unique and made of letters, digits and underscores.
    const char* name;
    const char* commands;
    // JSON text like the commands; "null" means that the example's settings stay as they are.
    const char* arpNdConfig;
};

// Empty because each run needs nothing but its parameter.
class ArpndTrafficCountedRun : public ::testing::TestWithParam<CountedRun> {};

TEST_P(ArpndTrafficCountedRun, EachBlockSendsItsBurstToTheOtherPort) {
    const JobOutput run = RunTrafficExample(GetParam().name, nlohmann::json::parse(GetParam().commands),
                                            nlohmann::json::parse(GetParam().arpNdConfig));
    EXPECT_EQ(run.status, CArpndJob::EXIT_SUCCEEDED) << run.out;
    // Each device's row has to show the other device's MAC as resolved. In the second run no
    // command asks for this, so these rows prove that the generator start did it.
    EXPECT_THAT(run.out, HasSubstr("east    IPv4    10.0.0.10  10.0.0.20  02:10:92:00:00:02  resolved\n"
                                   "west    IPv4    10.0.0.20  10.0.0.10  02:10:92:00:00:01  resolved\n"));
    // Just one row for each block also rules out flooding: a frame that came back to the sending
    // port would add a second row, as p1 does for out4 in the hand-made results above.
    EXPECT_THAT(run.out, HasSubstr("Traffic\n"
                                   "Stream block  Port   Tx frames  Rx port  Rx frames\n"
                                   "eastToWest    port1  10         port2    10\n"
                                   "westToEast    port2  10         port1    10\n"));
}

// Both command lists end with the wait for the generators, so the bursts are over before the
// counts are read. They differ only in where ARP/ND comes from: the first starts it by command,
// the second leaves that out and sets EnableAutoArp.
INSTANTIATE_TEST_SUITE_P(
    StartedOrAutomatic, ArpndTrafficCountedRun,
    ::testing::Values(CountedRun{"ArpNdFirst",
                                 R"([{"command": "ArpNdStartCommand"}, {"command": "GeneratorStartCommand"},
                                     {"command": "GeneratorWaitForStopCommand"}])",
                                 "null"},
                      CountedRun{"AutomaticArpNd",
                                 R"([{"command": "GeneratorStartCommand"}, {"command": "GeneratorWaitForStopCommand"}])",
                                 R"({"EnableAutoArp": true})"}),
    [](const ::testing::TestParamInfo<CountedRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel::arpnd
