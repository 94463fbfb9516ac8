/*
 * Turns the names a scenario's command lists into the handle text for the property that the
 * command's class takes. For picks the property, has the names resolved by that property's rules
 * and joins the handles. GeneratorList differs from the rest: its names are ports, its handles are
 * those of their generators, and leaving the list out means the generators of all ports.
 */
#include "arpnd/CCommandHandles.h"

#include "arpnd/CScenarioError.h"

#include <framework/CMetaClass.h>
#include <framework/CZelRunTimeError.h>
#include <framework/ValueText.h>
#include <l2l3/CGenerator.h>

#include <cstdint>
#include <vector>

namespace zel::arpnd {

namespace {

// The property a command takes its handles in.
const char* HandleProperty(const framework::CScriptable& command) {
    // The first match wins: a class with both GeneratorList and PortList gets its handles in
    // GeneratorList. The order of this list is thus part of the rule.
    for (const char* property : {"GeneratorList", "StreamBlockList", "PortList", "DeviceList"})
        if (command.GetMetaClass().FindProperty(property)) return property;
    return "HandleList";
}

std::uint32_t GeneratorHandle(const core::CPort& port) {
    const l2l3::CGenerator* generator = l2l3::CGenerator::OfPort(port);
    if (!generator) throw framework::CZelRunTimeError("Port " + port.GetName() + " has no generator");
    return generator->GetObjectHandle();
}

std::vector<std::uint32_t> EveryGenerator(const CHostProject& project) {
    std::vector<std::uint32_t> handles;
    for (const CHostProject::PortEntry& entry : project.Ports()) handles.push_back(GeneratorHandle(*entry.port));
    return handles;
}

std::vector<std::uint32_t> GeneratorsOf(const std::vector<std::string>& names, const CHostProject& project,
                                        const std::string& file, const std::string& place) {
    std::vector<std::uint32_t> handles;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The index goes into the error's place: for a command at P, a bad third name is reported
        // at P/handles/2.
        const core::CPort* port = project.FindPort(names[i]);
        if (!port)
            throw CScenarioError(file, place + "/" + std::to_string(i),
                                 "GeneratorList takes ports' generators: \"" + names[i] + "\" is not a port");
        handles.push_back(GeneratorHandle(*port));
    }
    return handles;
}

void CheckStreamBlocks(const std::vector<std::string>& names, const CHostProject& project, const std::string& file,
                       const std::string& place) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!project.IsStreamBlock(names[i]))
            throw CScenarioError(file, place + "/" + std::to_string(i),
                                 "StreamBlockList takes stream blocks: \"" + names[i] + "\" is not one");
}

std::vector<std::uint32_t> ListedHandles(const std::string& property, const Command& spec,
                                         const CHostProject& project, const std::string& file) {
    const std::string place = spec.place + "/handles";
    if (property == "GeneratorList")
        return spec.handles ? GeneratorsOf(*spec.handles, project, file, place) : EveryGenerator(project);
    // Dereferencing the list is valid because For has already returned when it is absent and the
    // property is not GeneratorList.
    if (property == "StreamBlockList") CheckStreamBlocks(*spec.handles, project, file, place);
    // May give more handles than names, since a device block of several members stands for all of
    // them.
    return project.Handles(*spec.handles);
}

}  // namespace

std::optional<CCommandHandles::HandleList> CCommandHandles::For(const framework::CScriptable& command,
                                                                const Command& spec, const CHostProject& project,
                                                                const std::string& file) {
    const std::string property = HandleProperty(command);
    // Only an absent list ends here. An empty one goes on and yields no handles, which for
    // GeneratorList is not the same as leaving it out.
    if (!spec.handles && property != "GeneratorList") return std::nullopt;
    std::vector<std::string> texts;
    for (const std::uint32_t handle : ListedHandles(property, spec, project, file))
        texts.push_back(std::to_string(handle));
    return HandleList{property, framework::valuetext::JoinList(texts)};
}

}  // namespace zel::arpnd
