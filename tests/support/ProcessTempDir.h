// A temporary directory of this test process's own, removed at exit: test binaries of two presets, or
// two runs of one binary, may run side by side and must never share a file.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace zel::testsupport {

inline const std::filesystem::path& ProcessTempDir() {
    struct Directory {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("zel-test-" + std::to_string(getpid()));
        Directory() { std::filesystem::create_directories(path); }
        ~Directory() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Directory directory;
    return directory.path;
}

}  // namespace zel::testsupport
