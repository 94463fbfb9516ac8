// examples/routines.json run by the main job: the plug-in's exported learning routines called by name on
// the simulated chassis, what each returned in the report, and a raising routine failing the run.
#include "ExampleRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zel::arpnd {
namespace {

// The extra calls go after the example's own commands, so their outcomes are the last entries of
// the report's routines; the tests below rely on this when they count back from the end. With no
// extra calls the example's commands run as they stand.
JobOutput RunRoutinesExample(const std::string& name, const std::vector<nlohmann::json>& extraCalls = {},
                             bool json = false) {
    return RunEditedExample(
        "routines.json", name,
        [&](nlohmann::json& scenario) {
            for (const nlohmann::json& call : extraCalls) scenario["commands"].push_back(call);
        },
        json);
}

// The report's document, without what the job wrote to standard error after it.
nlohmann::json Document(const JobOutput& run) {
    // The job's output may go on after the document, so the cut is made at the last closing brace
    // that ends a line, and the 2 keeps that brace and its newline. The search runs from the back
    // because a nested object can close a line too.
    return nlohmann::json::parse(run.out.substr(0, run.out.rfind("}\n") + 2));
}

TEST(ArpndRoutines, TheExampleLearnsBothWaysForBothFamiliesAndReportsWhatEachRoutineReturned) {
    const JobOutput run = RunRoutinesExample("routines_json", {}, true);
    // The run has to succeed before its output is parsed; otherwise a failed run would show up as
    // a JSON exception instead of its own text.
    ASSERT_EQ(run.status, 0) << run.out;
    const nlohmann::json document = Document(run);
    EXPECT_TRUE(document.at("succeeded"));
    std::vector<std::string> returned;
    for (const nlohmann::json& routine : document.at("routines")) {
        // Succeeded here means that the routine did not raise. The first expected line below is
        // "command failed", and its entry still counts as succeeded with an empty error, as does a
        // routine that returned false.
        EXPECT_TRUE(routine.at("succeeded")) << routine.dump();
        EXPECT_EQ(routine.at("error"), "") << routine.dump();
        returned.push_back(routine.at("routine").get<std::string>() + ": " + routine.at("returned").get<std::string>());
    }
    const std::vector<std::string> expected = {
        "StartLearningOnStreamBlock: command failed",
        "DoVerification: command passed; receive ports port2; learning blocks -",
        "DoVerification: command passed; receive ports port2; learning blocks -",
        "StartL3StreamBlockLearningOnTxSide: returned true",
        "GetResults: returned true",
        "GetResults: returned false",
    };
    // Stops the test when fewer than six outcomes came back, since the iterator range built next
    // would run past the end of the vector.
    ASSERT_GE(returned.size(), expected.size());
    // Only the first six outcomes are held to their order. The example's later calls are looked up
    // by their whole line wherever they stand, so calls can be added after these six without
    // touching this list.
    EXPECT_EQ(std::vector<std::string>(returned.begin(), returned.begin() + expected.size()), expected);
    const auto has = [&returned](const std::string& line) {
        return std::find(returned.begin(), returned.end(), line) != returned.end();
    };
    for (const char* line : {
             "GetSourcePortWithTrafficPath: port port1",
             "GetDestinationPortWithTrafficPath: port port2",
             "CreateArpNdStrmBlkOnRxPort: returned stream block arp4 on port2",
             "SetModifierOnStreamBlock: modifiers of nd6: ip6_1.destAddr",
             "GetBaseModifier: modifiers ip6_1.destAddr",
             "GetChainingModifier: modifiers -",
             "ProcessNetworkInterface: IP version 1; 1 interface stacks gathered for port1",
             "ProcessNetworkInterface: IP version 2; 2 interface stacks gathered for port1",
             "WaitForErrors: command passed",
             "DeleteStateNotifierFromBLLAndIL: command passed",
         })
        EXPECT_TRUE(has(line)) << line;
    // The IL answers with one handle per interface stack, and the same handles are deleted.
    const auto config = std::find_if(returned.begin(), returned.end(),
                                     [](const std::string& line) { return line.starts_with("ConfigILInterface: "); });
    ASSERT_NE(config, returned.end());
    // The handles are only known at run time, so they are cut out of the returned text: "IL
    // handles " is 11 characters long, hence the start at its position plus 11, and the length
    // runs from there to "; command".
    const std::string handles = config->substr(config->find("IL handles ") + 11, config->find("; command") -
                                                                                    config->find("IL handles ") - 11);
    // Putting the line together again from the cut text proves that the cut was right and that
    // nothing else stands in the line.
    EXPECT_EQ(*config, "ConfigILInterface: returned true; IL handles " + handles + "; command passed");
    // One comma means two handles, in step with the two interface stacks gathered for port1 above.
    EXPECT_EQ(std::count(handles.begin(), handles.end(), ','), 1) << handles;
    EXPECT_TRUE(has("DeleteILInterface: IL handles " + handles + " deleted; command passed"));
    // Each user block sent its learning bursts and the receive port saw them.
    for (const nlohmann::json& block : document.at("streamBlocks")) {
        // Checked before the comparison of both counts, which 0 sent and 0 received frames would
        // also pass.
        EXPECT_GT(block.at("txFrames"), 0) << block.dump();
        EXPECT_EQ(block.at("rxFrames").at(0).at("port"), "port2") << block.dump();
        EXPECT_EQ(block.at("rxFrames").at(0).at("frames"), block.at("txFrames")) << block.dump();
    }
}

// The column padding is part of the compared text, so a change to the table's column widths shows
// here as well as a change to its words.
TEST(ArpndRoutines, TheTextReportHasTheRoutinesTable) {
    const JobOutput run = RunRoutinesExample("routines_text");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Routines\nRoutine                               Result    Returned\n"
                           "StartLearningOnStreamBlock            returned  command failed\n"),
              std::string::npos)
        << run.out;
}

// A receive port's learning block that a receive-side run deleted is not handed out again.
TEST(ArpndRoutines, AReceivePortReusesNoLearningBlockAReceiveSideRunDeleted) {
    // Builds the same call each time but for two things: the name under which the returned block
    // is known to later calls, and whether the routine may only hand out a block that already
    // exists.
    const auto onPort2 = [](const char* as, bool reuseOnly) {
        return nlohmann::json{{"routine", "CreateStreamBlockOnRxPort"}, {"port", "port2"}, {"streamBlock", "east4"},
                              {"reuseOnly", reuseOnly}, {"as", as}};
    };
    // The example's calls up to its first block made on port2, which the receive side would send too.
    const auto edit = [&](nlohmann::json& scenario) {
        nlohmann::json& commands = scenario["commands"];
        // An entry without a routine key, such as a plain command, yields the empty string and is
        // passed over.
        const auto made = std::find_if(commands.begin(), commands.end(), [](const nlohmann::json& entry) {
            return entry.value("routine", "") == "CreateStreamBlockOnRxPort";
        });
        // Dropping everything from that call on makes the four calls added next the last four of
        // the run.
        commands.erase(made, commands.end());
        // The order is the test: make a block on port2, get it again with reuseOnly, let the
        // receive-side run delete it, then ask once more with reuseOnly.
        for (const nlohmann::json& call :
             {onPort2("made", false), onPort2("kept", true),
              nlohmann::json{{"routine", "StartL3StreamBlockLearningOnRxSide"}, {"port", "port1"},
                             {"streamBlocks", {"east4"}}, {"rate", 100}, {"count", 2}},
              onPort2("dropped", true)})
            commands.push_back(call);
    };
    const JobOutput run = RunEditedExample("routines.json", "routines_reuse", edit, true);
    ASSERT_EQ(run.status, 0) << run.out;
    const nlohmann::json routines = Document(run).at("routines");
    // Counting from the end gives made, kept, the receive-side run and dropped at size minus 4, 3,
    // 2 and 1, however many calls the example has before them.
    const std::string made = routines.at(routines.size() - 4).at("returned");
    // Only the start is compared; the rest of the returned text is left open.
    EXPECT_TRUE(made.starts_with("returned stream block made on port2; ")) << made;
    const std::string kept = routines.at(routines.size() - 3).at("returned");
    EXPECT_TRUE(kept.starts_with("returned stream block kept on port2; ")) << kept << ": the same block, renamed";
    EXPECT_EQ(routines.at(routines.size() - 2).at("returned"),
              "returned true; receive ports port2; learning blocks -");
    // Finding no block to reuse is an ordinary result and no raise, which is why the run's status
    // above is still 0.
    const std::string dropped = routines.back().at("returned");
    EXPECT_TRUE(dropped.starts_with("returned no stream block; ")) << dropped;
}

// What a routine raises is its outcome and fails the run; the calls after it still run.
TEST(ArpndRoutines, ARaisingRoutineFailsTheRunWithItsText) {
    // The last of a case's calls is the one expected to raise; those before it only prepare for
    // it.
    struct Case {
        const char* what;
        std::vector<nlohmann::json> calls;
        const char* raised;
    };
    // In the second case the reuseOnly call returns no block, so the name "none" is never bound
    // and the lookup in the next call raises.
    const Case cases[] = {
        {"a raw block has no traffic path",
         {{{"routine", "GetSourcePortWithTrafficPath"}, {"streamBlock", "east4"}}},
         "GetSourcePortWithTrafficPath raised: arp:Validate on GetSourcePortWithTrafficPath: there is no traffic "
         "path"},
        {"a call names a block its earlier call did not return",
         {{{"routine", "CreateStreamBlockOnRxPort"}, {"port", "port1"}, {"streamBlock", "east4"}, {"reuseOnly", true},
           {"as", "none"}},
          {{"routine", "ConvertStreamBlockIndexList"}, {"streamBlock", "none"}}},
         "ConvertStreamBlockIndexList raised: no stream block \"none\": no earlier call returned one by that name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<nlohmann::json> calls = c.calls;
        // A call that works is added behind the raising one. That puts the raising call at size
        // minus 2 and leaves the last entry to show that the run went on.
        calls.push_back({{"routine", "ConvertStreamBlockIndexList"}, {"streamBlock", "east4"}});
        const JobOutput run = RunRoutinesExample("routines_raised", calls, true);
        EXPECT_EQ(run.status, 1);
        // The raised text is looked for in the whole output, since this line is not part of the
        // JSON document.
        EXPECT_NE(run.out.find(std::string("arpnd: routine ") + c.raised + "\n"), std::string::npos) << run.out;
        const nlohmann::json document = Document(run);
        EXPECT_FALSE(document.at("succeeded"));
        const nlohmann::json& routines = document.at("routines");
        const nlohmann::json& failed = routines.at(routines.size() - 2);
        EXPECT_FALSE(failed.at("succeeded"));
        // A call that raised has nothing to return, so its text stays empty.
        EXPECT_EQ(failed.at("returned"), "");
        EXPECT_TRUE(routines.back().at("succeeded")) << "the call after it ran";
    }
}

}  // namespace
}  // namespace zel::arpnd
