// One of examples/ run by the main job after a test's edit of its scenario, with what it printed.
#pragma once

#include "support/ProcessTempDir.h"
#include "arpnd/CArpndJob.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace zel::arpnd {

struct JobOutput {
    int status;
    // Standard output, then standard error.
    std::string out;
};

// The edited scenario is written under the test's temporary directory as name.json.
inline JobOutput RunEditedExample(const std::string& example, const std::string& name,
                                  const std::function<void(nlohmann::json&)>& edit, bool json = false) {
    std::ifstream in(std::string(ARPND_EXAMPLES_DIR) + "/" + example);
    nlohmann::json scenario = nlohmann::json::parse(in);
    edit(scenario);
    const std::string path = (testsupport::ProcessTempDir() / (name + ".json")).string();
    std::ofstream(path) << scenario.dump();
    std::ostringstream out, err;
    const int status = CArpndJob::Run({path, ARP_PLUGIN_PATH, json, ""}, out, err);
    return {status, out.str() + err.str()};
}

}  // namespace zel::arpnd
