// The main job's ARP cache view: a scenario that resolves, rebuilds the ARP cache and verifies, run end
// to end; the "ARP cache" table and each port's "arpCache" in the JSON, and the verdicts of the checks.
#include "arpnd/CArpndJob.h"

#include <core/CRpcManager.h>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

namespace zel::arpnd {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// The plug-in is loaded once for the whole binary, by the main job's test unit.
std::string Example(const char* name) { return std::string(ARPND_EXAMPLES_DIR) + "/" + name; }

struct Output {
    int status;
    std::string out;
    std::string err;
};

// Runs the job in this process with streams of its own. The empty last field asks for no capture
// directory.
Output RunScenario(const std::string& scenario, bool json) {
    std::ostringstream out, err;
    const int status = CArpndJob::Run({scenario, ARP_PLUGIN_PATH, json, ""}, out, err);
    return {status, out.str(), err.str()};
}

TEST(ArpndArpCache, TheTableShowsEachPortsLinesAndTheCommandsTheirVerdicts) {
    const Output run = RunScenario(Example("arpcache.json"), false);
    // One failed command is enough: the cache update and a later verification succeed, and the run
    // still ends with EXIT_FAILED.
    EXPECT_EQ(run.status, CArpndJob::EXIT_FAILED);
    // Adjacent literals join into one string, so the rows inside each are checked as consecutive
    // lines, padding included. The break after "traffic :" leaves the rest of that name open. The
    // last string also fixes the commands' order: a verification before the start fails, one after
    // the update succeeds.
    for (const char* text : {
             "ARP cache\n"
             "Port   Device or stream block  Address         Target         MAC\n"
             "port1  host-1                  192.168.1.10    192.168.1.1    00:00:5e:00:01:01\n"
             "port1  host-2                  192.168.1.11    192.168.1.1    00:00:5e:00:01:01\n"
             "port1  v6host                  2001:db8:1::10  2001:db8:1::1  00:00:5e:00:02:01\n"
             "port1  traffic :",
             "  192.168.1.10    192.168.9.1    00:00:5e:00:09:01\n"
             "port2  branch                  10.2.0.10       10.2.0.1       00:00:5e:00:03:01\n"
             "port2  silent                  10.2.0.20       10.2.0.254     00:00:00:00:00:00\n",
             "ArpNdVerifyResolvedCommand  failed     the check failed\n"
             "ArpNdStartCommand           failed     ArpNdState is FAILURE\n"
             "ArpNdUpdateArpCacheCommand  succeeded  Cache Updated\n"
             "ArpNdVerifyResolvedCommand  succeeded  None of the input items require ARP/ND at this time\n"
             "ArpNdVerifyResolvedCommand  failed     the check failed\n",
         })
        EXPECT_THAT(run.out, HasSubstr(text));
    EXPECT_THAT(run.err, HasSubstr("arpnd: ArpNdVerifyResolvedCommand failed: the check failed"));
}

TEST(ArpndArpCache, EachPortsJsonEntryCarriesItsLines) {
    const nlohmann::json report = nlohmann::json::parse(RunScenario(Example("arpcache.json"), true).out);
    ASSERT_EQ(report.at("ports").size(), 2u);
    const auto port1 = report["ports"][0].at("arpCache").get<std::vector<std::string>>();
    // Two IPv4 hosts, one IPv6 host and one stream block. The assertion stops the test before the
    // indexes below could run past the end.
    ASSERT_EQ(port1.size(), 4u);
    // The JSON line holds the table's five columns in the same order, with tabs in place of the
    // padding.
    EXPECT_EQ(port1[0], "port1\thost-1\t192.168.1.10\t192.168.1.1\t00:00:5e:00:01:01");
    EXPECT_EQ(port1[2], "port1\tv6host\t2001:db8:1::10\t2001:db8:1::1\t00:00:5e:00:02:01");
    // Start and end are matched separately because the text after "traffic :" is left open here
    // too.
    EXPECT_THAT(port1[3], StartsWith("port1\ttraffic :"));
    EXPECT_THAT(port1[3], EndsWith("\t192.168.1.10\t192.168.9.1\t00:00:5e:00:09:01"));
    // ElementsAre wants exactly these two lines in this order; the silent gateway keeps its line,
    // with an all-zero MAC.
    EXPECT_THAT(report["ports"][1].at("arpCache").get<std::vector<std::string>>(),
                ElementsAre("port2\tbranch\t10.2.0.10\t10.2.0.1\t00:00:5e:00:03:01",
                            "port2\tsilent\t10.2.0.20\t10.2.0.254\t00:00:00:00:00:00"));
    // The commands count from 0: verify, start, update, then the two verifications checked here, 3
    // succeeding and 4 failing.
    EXPECT_EQ(report["commands"][3]["status"], "None of the input items require ARP/ND at this time");
    EXPECT_FALSE(report["commands"][4]["succeeded"].get<bool>());
}

TEST(ArpndArpCache, APartlyUpdatedCacheFailsItsCommand) {
    // The first port's request for its stream block's results is refused; the second port's goes out.
    core::CRpcManager::Instance().GetFaultInjector().RefuseSend("learning_1.GetLearningResult", 1);
    const Output run = RunScenario(Example("arpcache.json"), false);
    // The injector belongs to the process-wide manager, so a refusal left in place could reach the
    // runs of later tests.
    core::CRpcManager::Instance().GetFaultInjector().Clear();
    // One port refused and one answered makes the update partial, and a partial update counts as a
    // failed command.
    EXPECT_THAT(run.out, HasSubstr("ArpNdUpdateArpCacheCommand  failed     Cache Partially Updated\n"));
    EXPECT_THAT(run.err, HasSubstr("arpnd: ArpNdUpdateArpCacheCommand failed: Cache Partially Updated"));
}

TEST(ArpndArpCache, WithoutAnUpdateThereIsNoTableAndEachPortsListIsEmpty) {
    // The table leaves the heading out altogether, while the JSON below keeps the key: at() throws
    // if "arpCache" is missing, so an empty list must be there.
    EXPECT_THAT(RunScenario(Example("default.json"), false).out, Not(HasSubstr("ARP cache")));
    const nlohmann::json report = nlohmann::json::parse(RunScenario(Example("default.json"), true).out);
    for (const auto& port : report.at("ports")) EXPECT_THAT(port.at("arpCache"), IsEmpty());
}

}  // namespace
}  // namespace zel::arpnd
