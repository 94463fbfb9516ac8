// The main job's L2 learning side: the scenario's L2LearningConfig settings on the project's object, and
// what the report shows once an L2 learning command ran: the device under test's MAC table by station,
// and whether each stream block and port generator got its settings back.
#include "ExampleRun.h"
#include "HostObjects.h"
#include "arpnd/CHostProject.h"
#include "arpnd/CReportPrinter.h"
#include "arpnd/CRestoredCheck.h"
#include "arpnd/CScenarioReader.h"
#include "arpnd/CScenarioRunner.h"

#include <framework/CClock.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zel::arpnd {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The plug-in is loaded once for the whole binary, by the main job's test unit.

// Two ports, a device on each (the one on p2 tagged), a neighbour behind p1 and a stream block each way.
const std::string kScene = R"({
  "ports": [{"name": "p1", "neighbours": [{"address": "10.0.0.1", "mac": "02:10:92:00:0a:01"}],
             "generator": {"durationMode": "bursts", "duration": 2, "burstSize": 4, "load": 50,
                           "loadUnit": "framesPerSecond", "schedulingMode": "rateBased"}},
            {"name": "p2"}],
  "devices": [{"name": "east", "port": "p1", "mac": "02:10:92:00:01:01",
               "ipv4": {"address": "10.0.0.10", "gateway": "10.0.0.1"}},
              {"name": "west", "port": "p2", "mac": "02:10:92:00:01:02", "vlan": 20,
               "ipv4": {"address": "10.0.0.20", "gateway": "10.0.0.1"}}],
  "streamBlocks": [{"name": "eastToWest", "port": "p1", "source": "east", "destinations": ["10.0.0.20"],
                    "load": 100, "loadUnit": "framesPerSecond", "fixedFrameLength": 128, "burstSize": 10},
                   {"name": "westToEast", "port": "p2", "source": "west", "destinations": ["10.0.0.10"]}],
  "arpNdConfig": {"RetryCount": 2},
  "l2LearningConfig": {"Rate": 250, "RepeatCount": 5, "L2FrameSize": "FIXED", "EncapOption": "NONE"},
  "commands": [{"command": "L2LearningStopCommand", "handles": ["p1", "eastToWest"]}]})";

// Looks the object up by class name on the active project, the same object a CHostProject writes
// the scenario's settings to. The result is dereferenced at once, so the project must already hold
// an object of that class.
framework::CScriptable& ProjectConfig(const char* className) {
    return *framework::CProject::GetCurrentActiveInstance().GetObject(className);
}

TEST(ArpndL2LearningConfig, SettingsReachTheProjectsObjectAndGoBackWithTheProject) {
    framework::CScriptable& config = ProjectConfig("L2LearningConfig");
    const std::vector<std::string> names = {"Rate", "RepeatCount", "L2FrameSize", "EncapOption"};
    // Read before any scenario is applied, so the comparison at the end holds whatever values the
    // object starts with.
    std::vector<std::string> before;
    for (const std::string& name : names) before.push_back(config.Get(name));
    {
        const Scenario scenario = CScenarioReader::Read(kScene, "scene.json");
        // Constructing the project applies the settings, and its destructor at the end of this
        // block puts the old ones back. The block is therefore part of the test: without it, the
        // second reading would still see the scenario's values.
        const CHostProject project(scenario);
        std::vector<std::string> set;
        for (const std::string& name : names) set.push_back(config.Get(name));
        // Get returns text, so the JSON number 250 is compared as "250" and the enumerations by
        // their names.
        EXPECT_EQ(set, (std::vector<std::string>{"250", "5", "FIXED", "NONE"}));
        EXPECT_EQ(ProjectConfig("ArpNdConfig").Get("RetryCount"), "2");
    }
    // Read through the reference taken at the start, which must stay valid after the host project
    // is gone.
    std::vector<std::string> after;
    for (const std::string& name : names) after.push_back(config.Get(name));
    EXPECT_EQ(after, before);
}

// An Ethernet header from source, tagged when vlan is not 0.
std::vector<std::uint8_t> FrameFrom(const char* source, std::uint16_t vlan) {
    // The destination is broadcast, six bytes of 0xff; the source address that the fabric learns
    // follows it.
    std::vector<std::uint8_t> frame(6, 0xff);
    const common::CMacAddress mac{std::string_view(source)};
    frame.insert(frame.end(), mac.GetBytes().begin(), mac.GetBytes().end());
    // The tag is 0x8100 and then the VLAN in network byte order: 20 gives 81 00 00 14. A VLAN
    // below 4096 leaves the priority bits in the upper byte zero.
    if (vlan != 0)
        frame.insert(frame.end(), {0x81, 0x00, static_cast<std::uint8_t>(vlan >> 8), static_cast<std::uint8_t>(vlan)});
    // EtherType 0x0800, IPv4, comes after the tag when there is one, so the header is 14 bytes
    // untagged and 18 tagged.
    frame.insert(frame.end(), {0x08, 0x00});
    // Fills up with zeros to 64 bytes either way; there is no real IPv4 packet behind the header.
    frame.resize(64);
    return frame;
}

// The accessors and m_project that the table's lambdas use are public, because those lambdas stand
// outside the class. They get the fixture as const, yet can change the scene, since the const
// accessors return non-const references.
class ArpndL2LearningScene : public ::testing::Test {
public:
    l2l3::CStreamBlock& Block(const std::string& name) const { return StreamBlockNamed(m_project, name); }
    l2l3::CGeneratorConfig& Generator(const std::string& port) const {
        return *GeneratorOf(m_project, port).GetGeneratorConfig();
    }

protected:
    framework::StcHandle PortHandle(const std::string& port) const {
        return m_project.PortNamed(port).GetObjectHandle();
    }
    // The device under test learns the two devices and the neighbour from frames through its fabric, and
    // a station of no scenario directly.
    void LearnStations() const {
        chassis::CSwitchFabric& fabric = m_project.Fabric();
        // One time for all four entries, so they do not differ in age.
        const std::uint64_t now = framework::CClock::NowMs();
        fabric.Learn(PortHandle("p1"), FrameFrom("02:10:92:00:01:01", 0), now);
        // The tag puts this station under VLAN 20 in the table; the untagged frames land under
        // VLAN 0.
        fabric.Learn(PortHandle("p2"), FrameFrom("02:10:92:00:01:02", 20), now);
        // The scene has this neighbour behind p1, but its frame comes in on p2. The expected table
        // shows p2, so the Port column follows where the frame arrived and the station is still
        // found by its MAC.
        fabric.Learn(PortHandle("p2"), FrameFrom("02:10:92:00:0a:01", 0), now);
        // Goes past the frame parsing, with the VLAN given directly. No device or neighbour has
        // this MAC, which gives the report an entry without a station.
        fabric.MacTable().Learn(7, common::CMacAddress(std::string_view("02:10:92:00:00:99")), PortHandle("p1"), now);
    }
    std::string Tables(const RunReport& report) const {
        std::ostringstream out;
        CReportPrinter::PrintTables(report, out);
        return out.str();
    }
    // Parsing the printed text also checks that it is valid JSON: parse throws on anything else
    // and the test fails.
    nlohmann::json Json(const RunReport& report) const {
        std::ostringstream out;
        CReportPrinter::PrintJson(report, out);
        return nlohmann::json::parse(out.str());
    }

    // Must stay declared above m_project, which is constructed from it: members are initialised in
    // the order of their declaration.
    const Scenario m_scenario = CScenarioReader::Read(kScene, "scene.json");

public:
    CHostProject m_project{m_scenario};
};

TEST_F(ArpndL2LearningScene, AfterAnL2LearningCommandTheTablesShowTheMacTableAndTheRestoredSettings) {
    LearnStations();
    CScenarioRunner runner(m_scenario, m_project);
    // Made before the first L2 learning command: the run has this to give back, not what was before.
    Block("eastToWest").SetLoad(55);
    // The load is now 55 where the scenario says 100. The block is still expected as restored, so
    // the comparison must start from the state just before the command and not from the scenario.
    // The scene's single command is a stop, which is enough to bring both tables into the report.
    const RunReport report = runner.Run();
    // An assertion that ends the test here, because the next line reads the first element.
    ASSERT_EQ(report.commands.size(), 1u);
    EXPECT_TRUE(report.commands[0].succeeded) << report.commands[0].status;
    // Rows are ordered by VLAN as a number, 7 before 20, and then by MAC. The text runs on to the
    // heading of the command table, so an extra row in either table would break the match.
    EXPECT_THAT(Tables(report), HasSubstr("Learned MACs\n"
                                          "VLAN  MAC                Port  Station\n"
                                          "0     02:10:92:00:01:01  p1    east\n"
                                          "0     02:10:92:00:0a:01  p2    neighbour 10.0.0.1\n"
                                          "7     02:10:92:00:00:99  p1    -\n"
                                          "20    02:10:92:00:01:02  p2    west\n\n"
                                          "Restored\n"
                                          "Object        Name        Settings\n"
                                          "stream block  eastToWest  restored\n"
                                          "stream block  westToEast  restored\n"
                                          "generator     p1          restored\n"
                                          "generator     p2          restored\n\n"
                                          "Command"));
    const nlohmann::json document = Json(report);
    // The same four rows in the same order. The unknown station is an empty string here, where the
    // printed table has a dash.
    EXPECT_EQ(document.at("learnedMacs"), nlohmann::json::parse(R"([
        {"vlan": 0, "mac": "02:10:92:00:01:01", "port": "p1", "station": "east"},
        {"vlan": 0, "mac": "02:10:92:00:0a:01", "port": "p2", "station": "neighbour 10.0.0.1"},
        {"vlan": 7, "mac": "02:10:92:00:00:99", "port": "p1", "station": ""},
        {"vlan": 20, "mac": "02:10:92:00:01:02", "port": "p2", "station": "west"}])"));
    // Two blocks and two generators. The count is asserted first because index 2, the first
    // generator after the blocks, is read next.
    ASSERT_EQ(document.at("restored").size(), 4u);
    EXPECT_EQ(document.at("restored")[2],
              nlohmann::json::parse(R"({"object": "generator", "name": "p1", "restored": true, "changed": ""})"));
}

TEST_F(ArpndL2LearningScene, WithoutAnL2LearningCommandNeitherTableNorJsonShowsThem) {
    LearnStations();
    // The fixture's scenario is const, so the commands are cleared in a copy. The project still
    // comes from the original and has the same ports, devices and blocks.
    Scenario scenario = m_scenario;
    scenario.commands.clear();
    CScenarioRunner runner(scenario, m_project);
    const RunReport report = runner.Run();
    // The fabric does hold learned stations at this point, so an empty list shows that the report
    // depends on the command and not on the MAC table having entries.
    EXPECT_TRUE(report.learnedMacs.empty());
    EXPECT_TRUE(report.restored.empty());
    EXPECT_THAT(Tables(report), Not(HasSubstr("Learned MACs")));
    EXPECT_THAT(Tables(report), Not(HasSubstr("Restored")));
    const nlohmann::json document = Json(report);
    // The keys are left out altogether, not written as empty arrays.
    EXPECT_FALSE(document.contains("learnedMacs"));
    EXPECT_FALSE(document.contains("restored"));
}

// A change of the scene made after the check was taken, and the one object it shows on (none: none).
struct ChangeCase {
    // Also becomes the last part of the test's name, so it has to be unique in the table and made
    // of letters and digits.
    const char* label;
    std::function<void(const ArpndL2LearningScene&)> change;
    // An empty name matches no outcome, so such a case expects every object to be unchanged.
    const char* name;
    const char* changed;

    // Found by GoogleTest through argument-dependent lookup, so a failure prints the label instead
    // of the raw bytes of the struct.
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.label; }
};

// Takes WithParamInterface and not TestWithParam, because the fixture already derives from
// ::testing::Test and a second such base would be ambiguous.
class ArpndRestoredCheck : public ArpndL2LearningScene, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ArpndRestoredCheck, NamesEachSettingThatDiffersWithBothValues) {
    // Taken before the change: the check holds the values that Compare later sets against the
    // current ones.
    const CRestoredCheck check(m_project);
    GetParam().change(*this);
    const std::vector<RestoredOutcome> outcomes = check.Compare();
    std::vector<std::string> names;
    for (const RestoredOutcome& outcome : outcomes) {
        names.push_back(outcome.name);
        // Checks the untouched objects too: a change to one must leave the text of the other three
        // empty.
        EXPECT_EQ(outcome.changed, outcome.name == GetParam().name ? GetParam().changed : "") << outcome.name;
    }
    // The list is the same in every case, blocks first and then generators. A deleted block keeps
    // its place and reads "gone", while a block created later gets no entry.
    EXPECT_EQ(names, (std::vector<std::string>{"eastToWest", "westToEast", "p1", "p2"}));
}

using Scene = ArpndL2LearningScene;

// The expected texts give enumerations as numbers and the old value first. Old values come from
// the scene where it sets them, such as burst size 10 for eastToWest, and otherwise from the
// object's defaults.
INSTANTIATE_TEST_SUITE_P(
    Table, ArpndRestoredCheck,
    ::testing::Values(
        ChangeCase{"Active", [](const Scene& s) { s.Block("eastToWest").SetActive(false); }, "eastToWest",
                   "Active true -> false"},
        ChangeCase{"FrameLengthMode",
                   [](const Scene& s) {
                       s.Block("westToEast").SetFrameLengthMode(l2l3::CStreamBlock::FRAME_LENGTH_INCR);
                   },
                   "westToEast", "FrameLengthMode 1 -> 2"},
        ChangeCase{"FixedFrameLength", [](const Scene& s) { s.Block("eastToWest").SetFixedFrameLength(256); },
                   "eastToWest", "FixedFrameLength 128 -> 256"},
        ChangeCase{"LoadAndUnit",
                   [](const Scene& s) {
                       // Two settings of one block change, and the differences are joined by a
                       // comma in one text, Load before LoadUnit. The load prints without trailing
                       // zeros: 100 and 12.5.
                       s.Block("eastToWest").SetLoad(12.5);
                       s.Block("eastToWest").SetLoadUnit(l2l3::CStreamBlock::LOAD_PERCENT_LINE_RATE);
                   },
                   "eastToWest", "Load 100 -> 12.5, LoadUnit 1 -> 0"},
        ChangeCase{"BlockBurst", [](const Scene& s) { s.Block("eastToWest").SetBurstSize(11); }, "eastToWest",
                   "BurstSize 10 -> 11"},
        ChangeCase{"BlockDeleted", [](const Scene& s) { s.Block("westToEast").MarkDelete(true, true); }, "westToEast",
                   "gone"},
        // A block the learning makes is none of the user's: it does not show.
        ChangeCase{"BlockCreated",
                   [](const Scene& s) {
                       core::CPort& port = s.m_project.PortNamed("p1");
                       // Created under p1 next to eastToWest, after the check was taken. The names
                       // compared in the test still come to four.
                       framework::CScriptableCreator::Create(l2l3::CStreamBlock::CLASS_ID, &port);
                   },
                   "", ""},
        ChangeCase{"DurationMode",
                   [](const Scene& s) {
                       s.Generator("p1").SetDurationMode(l2l3::CGeneratorConfig::DURATION_CONTINUOUS);
                   },
                   "p1", "DurationMode 1 -> 0"},
        ChangeCase{"Duration", [](const Scene& s) { s.Generator("p1").SetDuration(3); }, "p1", "Duration 2 -> 3"},
        ChangeCase{"GeneratorLoad", [](const Scene& s) { s.Generator("p1").SetFixedLoad(1000); }, "p1",
                   "FixedLoad 50 -> 1000"},
        ChangeCase{"GeneratorLoadUnit",
                   [](const Scene& s) {
                       // The scene gives p2 no generator settings, so the old unit 0 is the
                       // default.
                       s.Generator("p2").SetLoadUnit(l2l3::CGeneratorConfig::LOAD_FRAMES_PER_SECOND);
                   },
                   "p2", "LoadUnit 0 -> 1"},
        ChangeCase{"GeneratorBurst", [](const Scene& s) { s.Generator("p1").SetBurstSize(6); }, "p1",
                   "BurstSize 4 -> 6"},
        ChangeCase{"SchedulingMode",
                   [](const Scene& s) {
                       s.Generator("p1").SetSchedulingMode(l2l3::CGeneratorConfig::SCHEDULING_PORT_BASED);
                   },
                   "p1", "SchedulingMode 1 -> 0"}),
    [](const auto& info) { return std::string(info.param.label); });

// examples/l2learning.json run by the main job, with its ports' PHYs replaced when given.
JobOutput RunL2LearningExample(const std::string& name, const nlohmann::json& phys = nullptr) {
    // The PHYs are matched to the ports by position, so the array must not be longer than the
    // example's port list: indexing past its end would add ports to the scenario. Without the
    // argument the value is null and the example runs unedited.
    return RunEditedExample("l2learning.json", name, [&](nlohmann::json& scenario) {
        if (!phys.is_null())
            for (std::size_t i = 0; i < phys.size(); ++i) scenario["ports"][i]["phy"] = phys[i];
    });
}

TEST(ArpndL2LearningJob, TheExampleLearnsBothBlocksAndPutsEverySettingBack) {
    const JobOutput run = RunL2LearningExample("l2learning_example");
    EXPECT_EQ(run.status, CArpndJob::EXIT_SUCCEEDED) << run.out;
    // Ends after the second row without the blank line that closes the table, so further rows
    // would not fail this match. The Port column is wider than in the scene above because the
    // names are longer.
    EXPECT_THAT(run.out, HasSubstr("Learned MACs\n"
                                   "VLAN  MAC                Port   Station\n"
                                   "0     02:10:92:00:00:01  port1  east\n"
                                   "0     02:10:92:00:00:02  port2  west\n"));
    EXPECT_THAT(run.out, HasSubstr("Restored\n"
                                   "Object        Name        Settings\n"
                                   "stream block  eastToWest  restored\n"
                                   "stream block  westToEast  restored\n"
                                   "generator     port1       restored\n"
                                   "generator     port2       restored\n"));
    EXPECT_THAT(run.out, HasSubstr("L2LearningStartCommand  succeeded\n"));
}

TEST(ArpndL2LearningJob, APortThatCannotLearnIsLeftOutAndTheOtherLearns) {
    const JobOutput run = RunL2LearningExample("l2learning_serial", nlohmann::json::array({"ethernet", "serial"}));
    // The job still succeeds: a port that is left out is logged as an error but does not fail the
    // command.
    EXPECT_EQ(run.status, CArpndJob::EXIT_SUCCEEDED) << run.out;
    // The text stops before the handle, whose value is not fixed by the test.
    EXPECT_THAT(run.out, HasSubstr("ERROR user.arpnd.CommonLearningUtils: Unsuitable port active phy for L2 Learning "
                                   "- ignored, port handle "));
    // The blank line right after the first row is what shows that nothing was learned on port2.
    EXPECT_THAT(run.out, HasSubstr("Learned MACs\n"
                                   "VLAN  MAC                Port   Station\n"
                                   "0     02:10:92:00:00:01  port1  east\n\n"));
    // The generator of the port left out is still compared and listed, as restored.
    EXPECT_THAT(run.out, HasSubstr("generator     port1       restored\n"
                                   "generator     port2       restored\n"));
}

}  // namespace
}  // namespace zel::arpnd
