// What the chassis's ping programs write, listened to on every port (command_2.OutputNotify) while the
// object lives, kept per device: a program's lines are the device's whose address its first line names
// ("PING ... from ADDRESS ..."), since a port's pings from several devices interleave.
#pragma once

#include "arpnd/CHostProject.h"
#include "arpnd/RunReport.h"

#include <core/CRpcManager.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel::arpnd {

class CPingOutput {
public:
    explicit CPingOutput(const CHostProject& project);
    ~CPingOutput();
    CPingOutput(const CPingOutput&) = delete;
    CPingOutput& operator=(const CPingOutput&) = delete;

    // Gives the report each device's output, in the order the programs started.
    void Collect(RunReport& report) const;

private:
    struct Listener {
        const CHostProject::PortEntry* entry;
        std::int32_t registration = 0;
        std::map<std::int32_t, std::size_t> programs;  // process id -> index in m_programs
    };

    void OnOutput(std::uint16_t status, wynrpc::Message* notification, void* context);
    std::string DeviceNamedBy(const std::string& port, const std::string& firstLine) const;

    const CHostProject& m_project;
    core::CRpcManager::ResponseDelegate m_delegate;
    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::vector<DeviceOutput> m_programs;
};

}  // namespace zel::arpnd
