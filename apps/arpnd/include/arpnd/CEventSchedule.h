// Runs a scenario's timed events on the host's task manager: Start schedules each at its time from
// then, so that it happens inside whichever pump is running (a command's wait, the link check, the wait
// for background work). An event changes what the host sees of a port (online, link) or how a
// neighbour of the device under test answers, as the outside world would, or stops ARP/ND on a port
// as a user would. Events that have not happened when the schedule goes are cancelled.
#pragma once

#include "arpnd/CHostProject.h"
#include "arpnd/Scenario.h"

#include <framework/CTaskManager.h>

#include <vector>

namespace zel::arpnd {

class CEventSchedule {
public:
    CEventSchedule(const std::vector<Event>& events, CHostProject& project);
    ~CEventSchedule();
    CEventSchedule(const CEventSchedule&) = delete;
    CEventSchedule& operator=(const CEventSchedule&) = delete;

    void Start();

private:
    void Happen(const Event& event) const;

    const std::vector<Event>& m_events;
    CHostProject& m_project;
    std::vector<framework::CTaskManager::TaskId> m_tasks;
};

}  // namespace zel::arpnd
