// Runs a scenario's commands on its host project: every command is made by class name and given its
// handles and properties first (a refusal is a CScenarioError and nothing runs), then the configuration
// is applied to the chassis and the commands run in order. A command fails when it throws, ends in the
// failed state, or reports an ArpNdState of FAILURE.
#pragma once

#include "arpnd/CHostProject.h"
#include "arpnd/RunReport.h"
#include "arpnd/Scenario.h"

#include <framework/CCommand.h>
#include <framework/BaseTypes.h>

#include <vector>

namespace zel::arpnd {

class CScenarioRunner {
public:
    CScenarioRunner(const Scenario& scenario, CHostProject& project);
    // Deletes the commands that are still there.
    ~CScenarioRunner();
    CScenarioRunner(const CScenarioRunner&) = delete;
    CScenarioRunner& operator=(const CScenarioRunner&) = delete;

    RunReport Run();

private:
    // The command made and set up; its handle is kept, since a command may destroy itself after its run.
    framework::StcHandle Prepare(const Scenario& scenario, const Command& spec) const;
    static CommandOutcome Execute(framework::CCommand& command);
    void DeleteCommands() noexcept;
    static PortOutcome ReadPort(const CHostProject::PortEntry& entry);
    static InterfaceOutcome ReadInterface(const CHostProject::InterfaceEntry& entry);
    static StreamBlockOutcome ReadStreamBlock(const CHostProject::StreamBlockEntry& entry);

    CHostProject& m_project;
    std::vector<framework::StcHandle> m_commands;
};

}  // namespace zel::arpnd
