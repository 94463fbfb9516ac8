// Reading a test's capture with tshark: whether it is installed, a capture path of the test's own, and
// a command's standard output.
#pragma once

#include "ProcessTempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace zel::testsupport {

inline bool HasTshark() { return std::system("command -v tshark >/dev/null 2>&1") == 0; }

// In the process's own temporary directory, named after the test.
inline std::filesystem::path CapturePath(const std::string& prefix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" +
                       (test ? std::string(test->test_suite_name()) + "." + test->name() : "none") + ".pcap";
    for (char& c : name)
        if (c == '/') c = '_';
    return ProcessTempDir() / name;
}

inline std::string RunCommand(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get())) output += buffer.data();
    return output;
}

}  // namespace zel::testsupport
