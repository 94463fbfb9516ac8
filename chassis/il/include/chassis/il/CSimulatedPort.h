// One simulated test port: its learning engine and its tools' processes (ping) wired to the device under
// test, its traffic generator and analyzer, on a virtual clock in milliseconds that only RunUntil moves.
// Every frame the port sends and receives can go to a pcap capture. A frame from the device under test
// goes to the processes first (echo replies), then to the learning engine.
//
// The engine's frames go to the port's own device under test, which answers them; on a switch fabric
// the device also learns their source MACs. The generator's frames go through the fabric to the ports
// it forwards or floods them to, whose analyzers count them. Models the cable and the clock only: frames
// arrive at once, none is lost on the way. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chassis/dut/CDut.h"
#include "chassis/dut/CSwitchFabric.h"
#include "chassis/il/CCommandRunner.h"
#include "chassis/il/CLearningEngine.h"
#include "chassis/il/CPcapWriter.h"
#include "chassis/il/CPortInterfaces.h"
#include "chassis/il/CTrafficAnalyzer.h"
#include "chassis/il/CTrafficGenerator.h"
#include "chassis/il/ITrafficObserver.h"

namespace zel::chassis {

class CSimulatedPort : private IFrameWire, private IFrameSink {
public:
    // Without a command observer, what processes write and their ends go nowhere.
    CSimulatedPort(CDut& dut, ILearningObserver& observer, ICommandObserver& commandObserver = Unobserved());
    // Leaves the fabric.
    ~CSimulatedPort() override;
    CSimulatedPort(const CSimulatedPort&) = delete;
    CSimulatedPort& operator=(const CSimulatedPort&) = delete;

    CLearningEngine& Engine() noexcept { return m_engine; }
    const CLearningEngine& Engine() const noexcept { return m_engine; }
    const CDut& Dut() const noexcept { return m_dut; }
    CPortInterfaces& ToolInterfaces() noexcept { return m_toolInterfaces; }
    CCommandRunner& Commands() noexcept { return m_commands; }
    CTrafficGenerator& Generator() noexcept { return m_generator; }
    const CTrafficAnalyzer& Analyzer() const noexcept { return m_analyzer; }
    CTrafficAnalyzer& Analyzer() noexcept { return m_analyzer; }
    // Joins the switch fabric as its port portId (leaving any fabric it was on); the port keeps it alive.
    void JoinFabric(std::shared_ptr<CSwitchFabric> fabric, std::uint32_t portId);
    // Tells observer (until replaced; null for nobody) of every generated frame sent and counted; the
    // observer must outlive the port or be replaced first.
    void SetTrafficObserver(ITrafficObserver* observer) noexcept { m_trafficObserver = observer; }
    ITrafficObserver* TrafficObserver() const noexcept { return m_trafficObserver; }
    // Writes every frame sent and received from now on to path (CCaptureError when it cannot).
    void Capture(const std::string& path);
    void StopCapture() noexcept { m_capture.reset(); }

    // Runs every frame delivery, time-out, notification and generated frame due up to untilMs; the clock
    // then reads untilMs.
    void RunUntil(std::uint64_t untilMs);
    std::uint64_t NowMs() const noexcept { return m_nowMs; }
    // The earliest of the engine's, the processes', the device under test's and the generator's next events.
    std::optional<std::uint64_t> NextEventMs() const;

    std::uint64_t FramesSent() const noexcept { return m_framesSent; }
    std::uint64_t FramesReceived() const noexcept { return m_framesReceived; }

private:
    // Where the generator's frames go: the fabric.
    class TrafficWire : public IFrameWire {
    public:
        explicit TrafficWire(CSimulatedPort& port) : m_port(port) {}
        void Transmit(std::uint64_t nowMs, std::vector<std::uint8_t> frame) override;

    private:
        CSimulatedPort& m_port;
    };

    static ICommandObserver& Unobserved();
    void Transmit(std::uint64_t nowMs, std::vector<std::uint8_t> frame) override;
    bool TakenByProcess(const std::vector<std::uint8_t>& frame);
    void DeliverFromDut(const std::vector<std::uint8_t>& frame);
    // A frame the fabric forwards or floods to this port.
    void Deliver(std::uint64_t nowMs, std::span<const std::uint8_t> frame) override;
    void Record(std::uint64_t nowMs, std::span<const std::uint8_t> frame);
    // Counts and records a frame the port sends.
    void Sent(std::uint64_t nowMs, std::span<const std::uint8_t> frame);
    void LeaveFabric() noexcept;

    CDut& m_dut;
    CLearningEngine m_engine;
    CPortInterfaces m_toolInterfaces;
    CCommandRunner m_commands;
    TrafficWire m_trafficWire{*this};
    CTrafficGenerator m_generator{m_trafficWire};
    CTrafficAnalyzer m_analyzer;
    std::shared_ptr<CSwitchFabric> m_fabric;
    std::uint32_t m_fabricPort = 0;
    std::unique_ptr<CPcapWriter> m_capture;
    ITrafficObserver* m_trafficObserver = nullptr;
    std::uint64_t m_nowMs = 0;
    std::uint64_t m_framesSent = 0;
    std::uint64_t m_framesReceived = 0;
};

}  // namespace zel::chassis
