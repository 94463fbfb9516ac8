// Runs a scenario's commands on its host project: every command is made by class name and given its
// handles (in the list CCommandHandles picks) and properties first (a refusal is a CScenarioError and
// nothing runs), then the configuration is applied to the chassis, the timed events are scheduled and
// the commands run in order. A command fails when it throws, ends in the failed state, or reports an
// ArpNdState of FAILURE.
//
// A command that leaves its wait in the background (ArpNdState WAITING) is followed after the last
// command: the clock runs until no port it started shows its ArpNdReport in progress, or until
// BACKGROUND_LIMIT_MS has passed; the command then fails when one of its ports ended in FAILURE or had
// not ended. Pings left running (a PingStartCommand that does not wait) are followed the same way,
// until no port's PingReport shows them in progress; they fail no command. Each stream block's outcome
// carries the frame counts of its transmit results and their per-port receive results.
//
// A scenario's calls of exported learning routines run in their place among the commands, each after
// the commands before it in the file; what each returned or raised is in the report.
//
// Once an L2 learning command ran, the report has the device under test's MAC table and, per stream
// block and port generator, whether its settings are as they were before the first such command.
#pragma once

#include "arpnd/CEventSchedule.h"
#include "arpnd/CHostProject.h"
#include "arpnd/CLearnedMacs.h"
#include "arpnd/CLearningRoutineRunner.h"
#include "arpnd/CRestoredCheck.h"
#include "arpnd/RunReport.h"
#include "arpnd/Scenario.h"

#include <framework/BaseTypes.h>
#include <framework/CCommand.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zel::arpnd {

class CScenarioRunner {
public:
    static constexpr std::uint64_t BACKGROUND_LIMIT_MS = 3600 * 1000;

    CScenarioRunner(const Scenario& scenario, CHostProject& project);
    // Deletes the commands that are still there.
    ~CScenarioRunner();
    CScenarioRunner(const CScenarioRunner&) = delete;
    CScenarioRunner& operator=(const CScenarioRunner&) = delete;

    RunReport Run();
    // Whether one of its commands is of the L2 learning classes, whose report names each learned MAC's
    // station by the scenario's devices and neighbours.
    bool LearnsL2() const;

private:
    // A command whose wait went on in the background: its outcome's index and the ports it started.
    struct BackgroundWait {
        std::size_t outcome;
        std::vector<const CHostProject::PortEntry*> ports;
    };

    // The command made and set up; its handle is kept, since a command may destroy itself after its run.
    framework::StcHandle Prepare(const Scenario& scenario, const Command& spec) const;
    void RunCommands(RunReport& report);
    // The routine calls that come after that many commands.
    void RunRoutines(std::size_t afterCommands, RunReport& report);
    void ReadL2Learning(RunReport& report) const;
    static CommandOutcome Execute(framework::CCommand& command);
    void NoteBackgroundWait(const framework::CCommand& command, std::size_t outcome);
    void AwaitBackgroundWaits(RunReport& report) const;
    bool AnyBackgroundInProgress() const;
    bool AnyPingInProgress() const;
    // The command's outcome from its ports' reports, once the clock has run for it.
    static void EndBackgroundWait(const BackgroundWait& wait, CommandOutcome& outcome);
    void DeleteCommands() noexcept;
    static PortOutcome ReadPort(const CHostProject::PortEntry& entry);
    InterfaceOutcome ReadInterface(const CHostProject::InterfaceEntry& entry) const;
    StreamBlockOutcome ReadStreamBlock(const CHostProject::StreamBlockEntry& entry) const;
    void ReportSkippedPorts(const RunReport& report) const;

    const Scenario& m_scenario;
    CHostProject& m_project;
    CEventSchedule m_events;
    std::vector<framework::StcHandle> m_commands;
    std::vector<BackgroundWait> m_background;
    // Taken before the first L2 learning command runs.
    std::optional<CRestoredCheck> m_restored;
    CLearningRoutineRunner m_routines;
};

}  // namespace zel::arpnd
