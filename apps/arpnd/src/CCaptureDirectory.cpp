/*
 * Makes sure a capture directory exists and takes new files, and reports a failure as a
 * CScenarioError naming the path.
 */
#include "arpnd/CCaptureDirectory.h"

#include "arpnd/CScenarioError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace zel::arpnd {

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& fault) { throw CScenarioError(path, "", fault); }

// Creating a file is the one sure test: permissions alone say nothing of a read-only file system.
void CheckWritable(const std::string& path) {
    // mkstemp writes the name it chose over the X's, so the string must be writable and then
    // serves to unlink the file.
    std::string probe = (std::filesystem::path(path) / ".arpnd-probe-XXXXXX").string();
    const int file = ::mkstemp(probe.data());
    if (file < 0) Refuse(path, std::string("cannot be written: ") + std::strerror(errno));
    ::close(file);
    ::unlink(probe.c_str());
}

}  // namespace

void CCaptureDirectory::Prepare(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A missing path passes this test and is created below; a directory already there is no error
    // to create_directories.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) Refuse(path, "is not a directory");
    std::filesystem::create_directories(path, error);
    if (error) Refuse(path, "cannot be created: " + error.message());
    CheckWritable(path);
}

}  // namespace zel::arpnd
