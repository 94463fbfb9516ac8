// The processes the port's command service runs in the background, by process id (from 1, rising,
// never reused). Every command line runs as the port's ping program (CPingProgram), which refuses what
// it is not. Output goes to the observer line by line only when asked for (asyncOutput); the exit goes
// there always, tagged with the notify id given at the start, after which the process is gone.
// Not thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "chassis/frames/CFrame.h"
#include "chassis/il/CPingProgram.h"
#include "chassis/il/CPortInterfaces.h"
#include "chassis/il/ICommandObserver.h"
#include "chassis/il/IFrameWire.h"

namespace zel::chassis {

class CCommandRunner {
public:
    // wire, interfaces and observer must outlive the runner.
    CCommandRunner(IFrameWire& wire, const CPortInterfaces& interfaces, ICommandObserver& observer);

    // The new process's id; it does its first step at nowMs, at the earliest.
    std::int32_t Start(const std::string& commandLine, bool asyncOutput, std::uint32_t notifyId, std::uint64_t nowMs);
    // Stops the process and returns its exit code; CIlRequestError, nothing changed, for an unknown id.
    std::int32_t Quit(std::int32_t processId);
    // True when a process took the frame.
    bool Receive(const CFrame& frame, std::uint64_t nowMs);
    void Advance(std::uint64_t nowMs);
    std::optional<std::uint64_t> NextEventMs() const;
    std::size_t Running() const noexcept { return m_processes.size(); }

private:
    struct Process {
        std::uint32_t notifyId = 0;
        std::unique_ptr<CPingProgram> program;
    };

    // Reports and removes every process that has ended.
    void Reap();

    IFrameWire& m_wire;
    const CPortInterfaces& m_interfaces;
    ICommandObserver& m_observer;
    std::map<std::int32_t, Process> m_processes;
    std::int32_t m_lastProcessId = 0;
};

}  // namespace zel::chassis
