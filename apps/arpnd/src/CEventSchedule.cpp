/*
 * Carries out a scenario's events at their times by changing the project's ports and neighbours.
 * Start hands the task manager one task per event, and Happen logs the event and applies it. A
 * task holds a pointer to the schedule and a reference to its event, so m_events must stay
 * unchanged once Start has run.
 */
#include "arpnd/CEventSchedule.h"

#include "arpnd/CJobProgress.h"

#include <chassis/frames/AnyIpAddress.h>
#include <framework/CCommand.h>
#include <framework/CScriptableCreator.h>
#include <framework/CScriptableHolder.h>
#include <framework/CZelException.h>
#include <framework/ScriptableCast.h>

#include <string>

namespace zel::arpnd {

namespace {

std::string Describe(const Event& event) {
    const std::string port = "port " + event.port;
    switch (event.kind) {
    case EventKind::PortOffline: return port + " goes offline";
    case EventKind::PortOnline: return port + " comes online";
    case EventKind::LinkDown: return port + ": link goes down";
    case EventKind::LinkUp: return port + ": link comes up";
    case EventKind::ArpNdStop: return port + ": ARP/ND is stopped";
    // Only these two kinds go on to dereference event.neighbour, which the reader sets for them
    // alone.
    case EventKind::NeighbourSilent:
    case EventKind::NeighbourAnswers: break;
    }
    return port + ": neighbour " + chassis::ToString(*event.neighbour) + " on VLAN " + std::to_string(event.vlan) +
           (event.kind == EventKind::NeighbourSilent ? " stops answering" : " starts answering");
}

// Stops ARP/ND on the port as a user's script would, with an ArpNdStopCommand: its log lines tell how
// it went; a failed stop fails no command of the scenario.
void StopArpNd(const core::CPort& port) {
    framework::CScriptableHolder<> stop(framework::CScriptableCreator::Create("ArpNdStopCommand"));
    auto* command = framework::ScriptableCast<framework::CCommand>(stop.Get());
    // The cast gives null when the object made is no CCommand; the event then does nothing more.
    if (!command) return;
    command->Set("HandleList", std::to_string(port.GetObjectHandle()));
    try {
        command->Execute(false);
    } catch (const framework::CZelException&) {
        // Logged by the command, with its status.
    }
}

}  // namespace

CEventSchedule::CEventSchedule(const std::vector<Event>& events, CHostProject& project)
    : m_events(events), m_project(project) {}

// The tasks would otherwise call into a destroyed schedule. Ids of tasks that have already run
// stay in m_tasks, so Cancel is given those too.
CEventSchedule::~CEventSchedule() {
    for (const framework::CTaskManager::TaskId task : m_tasks) framework::CTaskManager::Instance().Cancel(task);
}

void CEventSchedule::Start() {
    for (const Event& event : m_events)
        m_tasks.push_back(framework::CTaskManager::Instance().Schedule(event.atMs, [this, &event] { Happen(event); }));
}

void CEventSchedule::Happen(const Event& event) const {
    // Logged before the change, so that lines the change itself brings out follow their cause.
    CJobProgress::Phase("At " + std::to_string(event.atMs) + " ms: " + Describe(event));
    core::CPort& port = m_project.PortNamed(event.port);
    switch (event.kind) {
    case EventKind::PortOffline: port.SetOnline(false); return;
    case EventKind::PortOnline: port.SetOnline(true); return;
    case EventKind::LinkDown: port.SetLinkUp(false); return;
    case EventKind::LinkUp: port.SetLinkUp(true); return;
    case EventKind::ArpNdStop: StopArpNd(port); return;
    case EventKind::NeighbourSilent:
    case EventKind::NeighbourAnswers:
        // NeighbourScript returns a reference, so this changes the chassis's own script; Script
        // would only give a copy.
        m_project.NeighbourScript(event.port, event.vlan, *event.neighbour).answers = event.kind == EventKind::NeighbourAnswers;
        return;
    }
}

}  // namespace zel::arpnd
