// Gives a scenario command the handles its names stand for, in the list the command takes them in: the
// generator commands their ports' generators in GeneratorList (no names: every port's), the stream-block
// start its stream blocks in StreamBlockList, the start-on-all commands ports in PortList, the ping
// commands devices in DeviceList, every other command anything named in HandleList. A name the list
// cannot take raises CScenarioError at its place.
#pragma once

#include "arpnd/CHostProject.h"
#include "arpnd/Scenario.h"

#include <framework/CScriptable.h>

#include <optional>
#include <string>

namespace zel::arpnd {

class CCommandHandles {
public:
    struct HandleList {
        std::string property;
        std::string text;  // the host's list text of the handles
    };

    // None: the command keeps its own default.
    static std::optional<HandleList> For(const framework::CScriptable& command, const Command& spec,
                                         const CHostProject& project, const std::string& file);
};

}  // namespace zel::arpnd
