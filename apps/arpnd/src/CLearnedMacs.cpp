/*
 * Lists the entries of the fabric's MAC table with the name of the device or neighbour that the
 * scenario gives each address. The names are gathered once at construction, while the table is
 * read afresh on each call.
 */
#include "arpnd/CLearnedMacs.h"

#include <chassis/dut/CMacTable.h>
#include <framework/CClock.h>

namespace zel::arpnd {

CLearnedMacs::CLearnedMacs(const Scenario& scenario) {
    // Devices go in before neighbours, so a device keeps its name if a neighbour shares its MAC.
    for (const Device& device : scenario.devices) m_stations.emplace(device.mac, device.name);
    for (const Port& port : scenario.ports)
        for (const Neighbour& neighbour : port.neighbours)
            m_stations.emplace(neighbour.script.mac, "neighbour " + chassis::ToString(neighbour.address));
}

std::vector<LearnedMac> CLearnedMacs::Read(const CHostProject& project) const {
    std::vector<LearnedMac> learned;
    for (const chassis::CMacTable::Entry& entry : project.Fabric().MacTable().Entries(framework::CClock::NowMs())) {
        const auto station = m_stations.find(entry.mac);
        // An address unknown to the scenario stays in the list with an empty name.
        learned.push_back({entry.vlanId, entry.mac.ToString(), project.PortName(entry.port),
                           station == m_stations.end() ? "" : station->second});
    }
    return learned;
}

}  // namespace zel::arpnd
