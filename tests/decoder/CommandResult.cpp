/*
 * Runs a command through the shell, reading its standard output from a pipe and its standard error
 * from a temporary file, since popen carries only one stream. The pipe is drained before pclose
 * waits, so long output cannot block the child.
 */
#include "CommandResult.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

CommandResult CommandResult::Run(const std::string& command)
{
    // With the process id, the counter keeps names distinct across runs and parallel test
    // processes.
    static int runs = 0;
    const std::filesystem::path errPath = std::filesystem::temp_directory_path()
        / ("decoder-test-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".err");
    FILE* pipe = popen((command + " 2>'" + errPath.string() + "'").c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    CommandResult result;
    std::array<char, 4096> chunk;
    for (std::size_t read; (read = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) {
        result.out.append(chunk.data(), read);
    }
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ostringstream err;
    err << std::ifstream(errPath).rdbuf();
    result.err = err.str();
    std::filesystem::remove(errPath);
    return result;
}
