// The main job refuses a path it cannot use, the scenario's or the capture directory's, with exit 2,
// the path and the fault, before anything runs.
#include "support/ProcessTempDir.h"
#include "arpnd/CArpndJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zel::arpnd {
namespace {

namespace fs = std::filesystem;

// The port has no neighbours, so nothing answers for the gateway: a run that gets past the path
// checks still ends with EXIT_FAILED.
const std::string kScenario = R"({"ports": [{"name": "p1"}],
  "devices": [{"name": "h", "port": "p1", "mac": "02:10:92:00:00:01",
               "ipv4": {"address": "10.1.0.10", "gateway": "10.1.0.1"}}]})";

// A fresh directory of this test's own under the test temporary directory.
fs::path FreshDirectory(const std::string& name) {
    const fs::path directory = testsupport::ProcessTempDir() / ("arpnd_paths_" + name);
    // Clears what an earlier run left, so that the checks for absent or exact files see this run's
    // files alone.
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

std::string WriteFile(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // job opens the file.
    std::ofstream(path) << text;
    return path.string();
}

// Progress lines may come before the refusal.
bool StartsALine(const std::string& text, const std::string& start) {
    // rfind from position 0 can match at the very start and nowhere else; the second half finds a
    // start after a line break.
    return text.rfind(start, 0) == 0 || text.find("\n" + start) != std::string::npos;
}

TEST(ArpndJobPaths, RefusedBeforeAnythingRuns) {
    const fs::path work = FreshDirectory("refused");
    const std::string scenario = WriteFile(work / "scenario.json", kScenario);
    const std::string file = WriteFile(work / "not_a_directory", "");
    // Each row has one unusable path and is otherwise valid. Two of the expected texts stop after
    // "cannot be created: " and "cannot be written: ", leaving the system's reason open.
    const struct {
        const char* label;
        std::string scenario;
        std::string pcap;
        std::string err;  // the start of the refusal's line
    } cases[] = {
        {"scenario is a directory", work.string(), "",
         "arpnd: " + work.string() + ": is a directory, not a scenario file\n"},
        {"pcap is a file", scenario, file, "arpnd: " + file + ": is not a directory\n"},
        {"pcap under a file", scenario, file + "/captures", "arpnd: " + file + "/captures: cannot be created: "},
        {"pcap not writable", scenario, "/proc", "arpnd: /proc: cannot be written: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::ostringstream out, err;
        EXPECT_EQ(CArpndJob::Run({c.scenario, ARP_PLUGIN_PATH, false, c.pcap}, out, err), CArpndJob::EXIT_BAD_SCENARIO);
        EXPECT_TRUE(StartsALine(err.str(), c.err)) << err.str();
        // The start command logs this text first, so its absence shows that no command began.
        EXPECT_EQ(err.str().find("Starting ARP/ND"), std::string::npos) << err.str();
        EXPECT_TRUE(out.str().empty()) << out.str();
    }
}

TEST(ArpndJobPaths, RefusedScenarioCreatesNoCaptureDirectory) {
    const fs::path work = FreshDirectory("no_capture");
    // An empty port list is refused, which must happen before the capture directory is made.
    const std::string scenario = WriteFile(work / "scenario.json", R"({"ports": []})");
    const fs::path captures = work / "captures";
    std::ostringstream out, err;
    EXPECT_EQ(CArpndJob::Run({scenario, ARP_PLUGIN_PATH, false, captures.string()}, out, err),
              CArpndJob::EXIT_BAD_SCENARIO);
    EXPECT_FALSE(fs::exists(captures));
}

TEST(ArpndJobPaths, CaptureDirectoryIsCreatedAndKeepsOnlyCaptures) {
    const fs::path work = FreshDirectory("captures");
    const std::string scenario = WriteFile(work / "scenario.json", kScenario);
    // Two levels are missing, so the job has to create the parent as well.
    const fs::path captures = work / "new" / "captures";
    std::ostringstream out, err;
    EXPECT_EQ(CArpndJob::Run({scenario, ARP_PLUGIN_PATH, false, captures.string()}, out, err), CArpndJob::EXIT_FAILED)
        << err.str();
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(captures)) files.push_back(entry.path().filename());
    // Compared as a whole list: any other file left in the directory, such as one made to test
    // writing, would fail here.
    EXPECT_EQ(files, std::vector<std::string>{"p1.pcap"});
}

}  // namespace
}  // namespace zel::arpnd
