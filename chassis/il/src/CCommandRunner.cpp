/*
 * Runs the ping processes of one port side by side, each a program kept under its process id until
 * its end is reported. Start only creates a process; Advance then drives its sending and
 * time-outs, and Receive offers it incoming frames. Ended processes are reported and dropped in
 * one place, Reap, which Advance and Quit call last.
 */
#include "chassis/il/CCommandRunner.h"

#include <algorithm>

#include "chassis/il/CIlRequestError.h"
#include "chassis/il/DueTime.h"

namespace zel::chassis {

CCommandRunner::CCommandRunner(IFrameWire& wire, const CPortInterfaces& interfaces, ICommandObserver& observer)
    : m_wire(wire), m_interfaces(interfaces), m_observer(observer) {}

std::int32_t CCommandRunner::Start(const std::string& commandLine, bool asyncOutput, std::uint32_t notifyId,
                                   std::uint64_t nowMs) {
    const std::int32_t processId = ++m_lastProcessId;
    auto output = [this, asyncOutput, notifyId, processId](const std::string& line) {
        if (asyncOutput) m_observer.OnOutput(notifyId, processId, line);
    };
    // The low 16 bits of the process id tell this run's echo messages apart, as a Linux ping does.
    const auto identifier = static_cast<std::uint16_t>(processId);
    // The cast wraps, so process 65537 gets identifier 1, as process 1 did.
    m_processes[processId] = Process{notifyId, std::make_unique<CPingProgram>(commandLine, m_interfaces, identifier,
                                                                               nowMs, std::move(output))};
    return processId;
}

std::int32_t CCommandRunner::Quit(std::int32_t processId) {
    const auto found = m_processes.find(processId);
    if (found == m_processes.end()) {
        throw CIlRequestError("no process " + std::to_string(processId));
    }
    found->second.program->Stop();
    // Read before Reap, which destroys the program that holds it.
    const std::int32_t exitCode = *found->second.program->ExitCode();
    Reap();
    return exitCode;
}

bool CCommandRunner::Receive(const CFrame& frame, std::uint64_t nowMs) {
    // Stops at the first process that takes the frame; later ones never see it.
    return std::any_of(m_processes.begin(), m_processes.end(),
                       [&](const auto& entry) { return entry.second.program->Receive(frame, nowMs); });
}

void CCommandRunner::Advance(std::uint64_t nowMs) {
    for (auto& [processId, process] : m_processes) process.program->Advance(nowMs, m_wire);
    // Only after the loop, since erasing inside it would invalidate its iterator.
    Reap();
}

std::optional<std::uint64_t> CCommandRunner::NextEventMs() const {
    // Stays empty without processes, meaning nothing is due.
    std::optional<std::uint64_t> next;
    for (const auto& [processId, process] : m_processes) next = Earliest(next, process.program->NextEventMs());
    return next;
}

void CCommandRunner::Reap() {
    for (auto it = m_processes.begin(); it != m_processes.end();) {
        // Tests that a code is present, not its value, so exit code 0 also counts as ended.
        if (const std::optional<std::int32_t> exitCode = it->second.program->ExitCode()) {
            m_observer.OnExit(it->second.notifyId, it->first, *exitCode);
            it = m_processes.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace zel::chassis
