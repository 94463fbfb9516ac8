/*
 * Runs one scenario from its file to the printed report and turns the outcome into an exit status.
 * Run puts a progress sink in place of the log sinks, calls RunScenario and maps what it throws to
 * a status. RunScenario reads, builds, runs and prints in that order, each step using the result
 * of the one before.
 */
#include "arpnd/CArpndJob.h"

#include "arpnd/CCaptureDirectory.h"
#include "arpnd/CHostProject.h"
#include "arpnd/CJobProgress.h"
#include "arpnd/CPingOutput.h"
#include "arpnd/CPortCounters.h"
#include "arpnd/CProgressLogSink.h"
#include "arpnd/CReportPrinter.h"
#include "arpnd/CScenarioError.h"
#include "arpnd/CScenarioReader.h"
#include "arpnd/CScenarioRunner.h"

#include <framework/BLLLoggerFactory.h>
#include <framework/CPluginLoader.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace zel::arpnd {

int CArpndJob::Run(const JobOptions& options, std::ostream& out, std::ostream& err) {
    framework::BLLLoggerFactory& logs = *framework::BLLLoggerFactory::GetInstance();
    // The new sink writes to the caller's err, so the previous sinks go back in before Run
    // returns.
    const framework::BLLLoggerFactory::Sinks previous = logs.SetSinks({std::make_shared<CProgressLogSink>(err)});
    int status = EXIT_FAILED;
    try {
        status = RunScenario(options, out, err);
    } catch (const CScenarioError& error) {
        err << "arpnd: " << error.what() << '\n';
        status = EXIT_BAD_SCENARIO;
    } catch (const std::exception& error) {
        err << "arpnd: " << error.what() << '\n';
    }
    logs.SetSinks(previous);
    return status;
}

int CArpndJob::RunScenario(const JobOptions& options, std::ostream& out, std::ostream& err) {
    CJobProgress::Phase("Reading " + options.scenarioPath);
    Scenario scenario = CScenarioReader::ReadFile(options.scenarioPath);
    // Done before anything is built, so an unusable directory ends the job early.
    if (!options.pcapDirectory.empty()) CCaptureDirectory::Prepare(options.pcapDirectory);
    framework::CPluginLoader& plugins = framework::CPluginLoader::Instance();
    // Must precede the project, whose configuration objects are looked up by name and are refused
    // as missing without the plug-in.
    if (!plugins.IsLoaded(options.pluginPath)) plugins.Load(options.pluginPath);
    CJobProgress::Phase("Building " + std::to_string(scenario.InterfaceCount()) + " interfaces on " +
                        std::to_string(scenario.ports.size()) + " ports");
    CHostProject project(scenario);
    CScenarioRunner runner(scenario, project);
    // The project has read the devices by now; releasing them any earlier would leave it nothing
    // to build from.
    scenario.ReleaseHosts(runner.LearnsL2());
    if (!options.pcapDirectory.empty()) project.CaptureTo(options.pcapDirectory);
    const CPortCounters counters(project);
    const CPingOutput pingOutput(project);
    RunReport report = runner.Run();
    counters.Collect(report);
    pingOutput.Collect(report);
    if (options.json) {
        CReportPrinter::PrintJson(report, out, options.pingOutput);
    } else {
        CReportPrinter::PrintTables(report, out);
        if (options.pingOutput) CReportPrinter::PrintPingOutput(report, out);
    }
    for (const CommandOutcome& command : report.commands)
        if (!command.succeeded) err << "arpnd: " << command.className << " failed: " << command.status << '\n';
    for (const RoutineOutcome& routine : report.routines)
        if (!routine.succeeded) err << "arpnd: routine " << routine.routine << " raised: " << routine.error << '\n';
    const int status = report.Succeeded() ? EXIT_SUCCEEDED : EXIT_FAILED;
    // Does not return when taken: the project is not torn down and Run does not restore the sinks.
    if (options.endProcess) EndProcess(out, err, status);
    return status;
}

void CArpndJob::EndProcess(std::ostream& out, std::ostream& err, int status) {
    out.flush();
    err.flush();
    // And every C stream: a capture's file may hold frames written since its port's last step.
    std::fflush(nullptr);
    // Runs no destructors or exit handlers, so whatever must reach a file has to be flushed above.
    std::_Exit(status);
}

}  // namespace zel::arpnd
