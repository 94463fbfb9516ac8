// The device under test's MAC table as the report shows it: each live entry with its VLAN, its MAC, the
// scenario's name of the port it was learned on, and the scenario's device ("name") or neighbour
// ("neighbour <address>") that owns the MAC.
#pragma once

#include "arpnd/CHostProject.h"
#include "arpnd/RunReport.h"
#include "arpnd/Scenario.h"

#include <common/CMacAddress.h>

#include <map>
#include <string>
#include <vector>

namespace zel::arpnd {

class CLearnedMacs {
public:
    explicit CLearnedMacs(const Scenario& scenario);

    // The table at the virtual clock's now, by VLAN then MAC.
    std::vector<LearnedMac> Read(const CHostProject& project) const;

private:
    std::map<common::CMacAddress, std::string> m_stations;
};

}  // namespace zel::arpnd
