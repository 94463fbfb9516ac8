// One simulated test port: its learning engine and its tools' processes (ping) wired to the device under
// test, on a virtual clock in milliseconds that only RunUntil moves. Every frame either side sends can go
// to a pcap capture. A frame from the device under test goes to the processes first (echo replies),
// then to the learning engine.
//
// Models the cable and the clock only: frames arrive at once, none is lost on the way. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chassis/dut/CDut.h"
#include "chassis/il/CCommandRunner.h"
#include "chassis/il/CLearningEngine.h"
#include "chassis/il/CPcapWriter.h"
#include "chassis/il/CPortInterfaces.h"

namespace zel::chassis {

class CSimulatedPort : private IFrameWire {
public:
    // Without a command observer, what processes write and their ends go nowhere.
    CSimulatedPort(CDut& dut, ILearningObserver& observer, ICommandObserver& commandObserver = Unobserved());

    CLearningEngine& Engine() noexcept { return m_engine; }
    const CLearningEngine& Engine() const noexcept { return m_engine; }
    const CDut& Dut() const noexcept { return m_dut; }
    CPortInterfaces& ToolInterfaces() noexcept { return m_toolInterfaces; }
    CCommandRunner& Commands() noexcept { return m_commands; }
    // Writes every frame sent and received from now on to path (CCaptureError when it cannot).
    void Capture(const std::string& path);
    void StopCapture() noexcept { m_capture.reset(); }

    // Runs every frame delivery, time-out and notification due up to untilMs; the clock then reads untilMs.
    void RunUntil(std::uint64_t untilMs);
    std::uint64_t NowMs() const noexcept { return m_nowMs; }
    // The earliest of the engine's, the processes' and the device under test's next events.
    std::optional<std::uint64_t> NextEventMs() const;

    std::uint64_t FramesSent() const noexcept { return m_framesSent; }
    std::uint64_t FramesReceived() const noexcept { return m_framesReceived; }

private:
    static ICommandObserver& Unobserved();
    void Transmit(std::uint64_t nowMs, std::vector<std::uint8_t> frame) override;
    bool TakenByProcess(const std::vector<std::uint8_t>& frame);
    void Deliver(const std::vector<std::uint8_t>& frame);
    void Record(std::uint64_t nowMs, const std::vector<std::uint8_t>& frame);

    CDut& m_dut;
    CLearningEngine m_engine;
    CPortInterfaces m_toolInterfaces;
    CCommandRunner m_commands;
    std::unique_ptr<CPcapWriter> m_capture;
    std::uint64_t m_nowMs = 0;
    std::uint64_t m_framesSent = 0;
    std::uint64_t m_framesReceived = 0;
};

}  // namespace zel::chassis
