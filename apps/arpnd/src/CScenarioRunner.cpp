#include "arpnd/CScenarioRunner.h"

#include "arpnd/CScenarioError.h"

#include <core/CApplyToILCommand.h>
#include <framework/CHandleRegistry.h>
#include <framework/CMetaClassManager.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelException.h>
#include <framework/ScriptableCast.h>
#include <framework/ValueText.h>

#include <map>

namespace zel::arpnd {

namespace {

// Sets a property by name, a refusal becoming the scenario's error at place.
void SetProperty(framework::CScriptable& object, const std::string& name, const std::string& text,
                 const std::string& file, const std::string& place) {
    try {
        object.Set(name, text);
    } catch (const framework::CZelException& error) {
        throw CScenarioError(file, place, error.what());
    }
}

std::uint32_t ReadCount(const framework::CScriptable& report, const std::string& name) {
    return static_cast<std::uint32_t>(std::stoul(report.Get(name)));
}

bool HasProperty(const framework::CScriptable& object, const std::string& name) {
    try {
        object.GetPropertyId(name);
        return true;
    } catch (const framework::CZelException&) {
        return false;
    }
}

std::string ResolveStateName(const std::string& state) {
    static const std::map<std::string, std::string> names = {
        {"0", "resolved"}, {"1", "not resolved"}, {"2", "failed"}, {"3", "in progress"}};
    const auto found = names.find(state);
    return found == names.end() ? "state " + state : found->second;
}

}  // namespace

CScenarioRunner::CScenarioRunner(const Scenario& scenario, CHostProject& project) : m_project(project) {
    try {
        for (const Command& spec : scenario.commands) m_commands.push_back(Prepare(scenario, spec));
    } catch (...) {
        DeleteCommands();
        throw;
    }
}

CScenarioRunner::~CScenarioRunner() { DeleteCommands(); }

void CScenarioRunner::DeleteCommands() noexcept {
    for (const framework::StcHandle handle : m_commands)
        if (framework::CScriptable* command = framework::CHandleRegistry::Instance().Find(handle))
            command->MarkDelete(true, true);
    m_commands.clear();
}

framework::StcHandle CScenarioRunner::Prepare(const Scenario& scenario, const Command& spec) const {
    const std::string classPlace = spec.place + "/command";
    if (!framework::CMetaClassManager::Instance().GetClass(spec.className))
        throw CScenarioError(scenario.file, classPlace, "unknown command class \"" + spec.className + "\"");
    framework::CScriptable* made = framework::CScriptableCreator::Create(spec.className);
    auto* command = framework::ScriptableCast<framework::CCommand>(made);
    if (!command) {
        made->MarkDelete(true, true);
        throw CScenarioError(scenario.file, classPlace, "\"" + spec.className + "\" is not a command class");
    }
    framework::CScriptableHolder<framework::CCommand> held(command);
    if (spec.handles) {
        std::vector<std::string> texts;
        for (const std::uint32_t handle : m_project.Handles(*spec.handles)) texts.push_back(std::to_string(handle));
        SetProperty(*command, "HandleList", framework::valuetext::JoinList(texts), scenario.file, spec.place + "/handles");
    }
    for (const Setting& setting : spec.properties)
        SetProperty(*command, setting.name, setting.text, scenario.file, setting.place);
    return held.Release()->GetObjectHandle();
}

RunReport CScenarioRunner::Run() {
    core::CApplyToILCommand::ApplyConfiguration();
    RunReport report;
    for (const framework::StcHandle handle : m_commands) {
        auto* command = framework::ScriptableCast<framework::CCommand>(framework::CHandleRegistry::Instance().Find(handle));
        if (command) report.commands.push_back(Execute(*command));
    }
    for (const CHostProject::PortEntry& entry : m_project.Ports()) report.ports.push_back(ReadPort(entry));
    for (const CHostProject::InterfaceEntry& entry : m_project.Interfaces())
        report.interfaces.push_back(ReadInterface(entry));
    for (const CHostProject::StreamBlockEntry& entry : m_project.StreamBlocks())
        report.streamBlocks.push_back(ReadStreamBlock(entry));
    return report;
}

CommandOutcome CScenarioRunner::Execute(framework::CCommand& command) {
    CommandOutcome outcome{command.GetMetaClass().GetName(), false, ""};
    try {
        command.Execute(false);
    } catch (const framework::CZelException& error) {
        outcome.status = error.what();
        return outcome;
    }
    outcome.status = command.GetStatus();
    const bool resultFailed = HasProperty(command, "ArpNdState") && command.Get("ArpNdState") == "FAILURE";
    outcome.succeeded = command.GetState() != framework::CCommand::COMMAND_STATE_FAILED && !resultFailed;
    // A command told to ignore failures leaves its status empty; its result state says what happened.
    if (resultFailed && outcome.status.empty()) outcome.status = "ArpNdState is FAILURE";
    return outcome;
}

PortOutcome CScenarioRunner::ReadPort(const CHostProject::PortEntry& entry) {
    PortOutcome outcome{entry.name, entry.port->GetLocation(), "-", 0, 0, 0};
    if (const framework::CScriptable* report = entry.port->GetObject("ArpNdReport")) {
        outcome.status = report->Get("ArpNdStatus");
        outcome.attempted = ReadCount(*report, "AttemptedArpNdCount");
        outcome.successful = ReadCount(*report, "SuccessfulArpNdCount");
        outcome.failed = ReadCount(*report, "FailedArpNdCount");
    }
    return outcome;
}

StreamBlockOutcome CScenarioRunner::ReadStreamBlock(const CHostProject::StreamBlockEntry& entry) {
    return {entry.name, entry.port, entry.block->Get("IsArpResolved") == "true", entry.block->Get("ArpAlarm") == "true"};
}

InterfaceOutcome CScenarioRunner::ReadInterface(const CHostProject::InterfaceEntry& entry) {
    const framework::CScriptable& layer = *entry.ipLayer;
    const std::string state = ResolveStateName(layer.Get("GatewayMacResolveState"));
    return {entry.device,
            entry.ipv6 ? "IPv6" : "IPv4",
            layer.Get("Address"),
            layer.Get("Gateway"),
            state == "resolved" ? layer.Get("GatewayMac") : "-",
            state};
}

}  // namespace zel::arpnd
