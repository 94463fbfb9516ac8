// The main job: reads a scenario, loads the plug-in, builds the host project on the simulated chassis,
// runs the scenario's commands and prints the report. Progress (the user loggers' lines) goes to err
// while the job runs.
//
// Exit status: 0 when every command succeeded; 1 when one failed (its status text on err) or the run
// could not go on; 2 for a scenario that is refused or a path it cannot use, before anything runs.
#pragma once

#include <ostream>
#include <string>

namespace zel::arpnd {

struct JobOptions {
    std::string scenarioPath;
    std::string pluginPath;
    bool json = false;
    // Where each port's capture goes; none when empty.
    std::string pcapDirectory;
    // Print each device's ping output after the report.
    bool pingOutput = false;
    // End the process with the job's exit status once the report and the status lines are out, leaving
    // the host project, the chassis and the report to the process's end: taking them down shows nothing
    // and costs a large run a tenth of its time. For a process that has nothing else to do. Whatever the
    // teardown would have logged (a failed apply while taking the project down) is not written.
    bool endProcess = false;
};

class CArpndJob {
public:
    static constexpr int EXIT_SUCCEEDED = 0;
    static constexpr int EXIT_FAILED = 1;
    static constexpr int EXIT_BAD_SCENARIO = 2;

    static int Run(const JobOptions& options, std::ostream& out, std::ostream& err);

private:
    static int RunScenario(const JobOptions& options, std::ostream& out, std::ostream& err);
    // Ends the process once what the streams and the captures hold is written.
    [[noreturn]] static void EndProcess(std::ostream& out, std::ostream& err, int status);
};

}  // namespace zel::arpnd
