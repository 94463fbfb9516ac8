// The ports' ARP/ND counters as a results view shows them: ArpNdResults subscribed for the whole project
// while the object lives, read into each port's outcome once the commands have run.
#pragma once

#include "arpnd/CHostProject.h"
#include "arpnd/RunReport.h"

#include <cstdint>

namespace zel::arpnd {

class CPortCounters {
public:
    // The IL sends each port's counters this often.
    static constexpr int NOTIFICATION_INTERVAL_MS = 1000;

    explicit CPortCounters(const CHostProject& project);
    ~CPortCounters();
    CPortCounters(const CPortCounters&) = delete;
    CPortCounters& operator=(const CPortCounters&) = delete;

    // Lets one notification interval pass, so the counters include the run's last frames, then gives
    // the report each port's counters, by property name in the class's order.
    void Collect(RunReport& report) const;

private:
    const CHostProject& m_project;
    std::uint32_t m_subscription;
};

}  // namespace zel::arpnd
