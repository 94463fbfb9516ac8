// A capture file path of the running test's own.
#pragma once

#include "ProcessTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zel::testsupport {

// In the process's own temporary directory, named after the test.
inline std::filesystem::path CapturePath(const std::string& prefix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" +
                       (test ? std::string(test->test_suite_name()) + "." + test->name() : "none") + ".pcap";
    for (char& c : name)
        if (c == '/') c = '_';
    return ProcessTempDir() / name;
}

}  // namespace zel::testsupport
