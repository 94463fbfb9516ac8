// Runs a shell command and keeps its exit code, standard output and standard error.
#pragma once

#include <string>

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;

    static CommandResult Run(const std::string& command);
};
