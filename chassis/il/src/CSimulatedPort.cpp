/*
 * Plays one test port against a simulated device, on a millisecond clock that RunUntil moves from
 * event to event. Frames sent with Transmit go to the device, whose own frames come back through
 * DeliverFromDut to a running process or the learning engine. Generated traffic takes another
 * path: TrafficWire hands it to the fabric, and Deliver takes what arrives for the analyzer. Both
 * paths count their frames and write them to the capture, if one is open.
 */
#include "chassis/il/CSimulatedPort.h"

#include <algorithm>

#include "chassis/frames/CFrameError.h"
#include "chassis/il/CStreamSignature.h"
#include "chassis/il/DueTime.h"

namespace zel::chassis {
namespace {

class CUnobserved : public ICommandObserver {
public:
    void OnOutput(std::uint32_t, std::int32_t, const std::string&) override {}
    void OnExit(std::uint32_t, std::int32_t, std::int32_t) override {}
};

}  // namespace

ICommandObserver& CSimulatedPort::Unobserved() {
    static CUnobserved unobserved;
    return unobserved;
}

CSimulatedPort::CSimulatedPort(CDut& dut, ILearningObserver& observer, ICommandObserver& commandObserver)
    : m_dut(dut), m_engine(*this, observer), m_commands(*this, m_toolInterfaces, commandObserver) {}

// The fabric was given a reference to this port, so the port must be detached before it is gone.
CSimulatedPort::~CSimulatedPort() { LeaveFabric(); }

void CSimulatedPort::JoinFabric(std::shared_ptr<CSwitchFabric> fabric, std::uint32_t portId) {
    // Must come first: Detach needs the old fabric and port number, which the next lines
    // overwrite.
    LeaveFabric();
    m_fabric = std::move(fabric);
    m_fabricPort = portId;
    m_fabric->Attach(portId, *this);
}

void CSimulatedPort::LeaveFabric() noexcept {
    if (m_fabric) {
        m_fabric->Detach(m_fabricPort);
        m_fabric.reset();
    }
}

std::optional<std::uint64_t> CSimulatedPort::NextEventMs() const {
    std::optional<std::uint64_t> next;
    // Each source that RunUntil serves has to be asked here, or the loop would step over its
    // events.
    for (const std::optional<std::uint64_t> due :
         {m_engine.NextEventMs(), m_commands.NextEventMs(), m_dut.NextDueMs(), m_generator.NextEventMs()})
        next = Earliest(next, due);
    return next;
}

bool CSimulatedPort::TakenByProcess(const std::vector<std::uint8_t>& frame) {
    // With no process running the frame is not even decoded. A frame that no process takes goes on
    // to the learning engine in its raw form.
    if (m_commands.Running() == 0) {
        return false;
    }
    try {
        return m_commands.Receive(CFrame::Deserialize(frame), m_nowMs);
    } catch (const CFrameError&) {
        return false;  // the learning engine counts what nobody can decode
    }
}

void CSimulatedPort::DeliverFromDut(const std::vector<std::uint8_t>& frame) {
    if (!TakenByProcess(frame)) {
        m_engine.Receive(frame, m_nowMs);
    }
}

void CSimulatedPort::Capture(const std::string& path) { m_capture = std::make_unique<CPcapWriter>(path); }

void CSimulatedPort::Record(std::uint64_t nowMs, std::span<const std::uint8_t> frame) {
    if (m_capture) {
        m_capture->Write(nowMs, frame);
    }
}

void CSimulatedPort::Sent(std::uint64_t nowMs, std::span<const std::uint8_t> frame) {
    ++m_framesSent;
    Record(nowMs, frame);
}

void CSimulatedPort::Transmit(std::uint64_t nowMs, std::vector<std::uint8_t> frame) {
    Sent(nowMs, frame);
    if (m_fabric) {
        m_fabric->Learn(m_fabricPort, frame, nowMs);
    }
    m_dut.Receive(frame, nowMs);
}

void CSimulatedPort::TrafficWire::Transmit(std::uint64_t nowMs, std::vector<std::uint8_t> frame) {
    m_port.Sent(nowMs, frame);
    if (ITrafficObserver* observer = m_port.m_trafficObserver) {
        if (const auto signature = CStreamSignature::ReadFrom(frame)) {
            observer->OnStreamFrameSent(signature->streamId);
        }
    }
    // Without a fabric the frame has been counted and captured, but is carried no further.
    if (m_port.m_fabric) {
        m_port.m_fabric->Forward(m_port.m_fabricPort, frame, nowMs);
    }
}

void CSimulatedPort::Deliver(std::uint64_t nowMs, std::span<const std::uint8_t> frame) {
    ++m_framesReceived;
    Record(nowMs, frame);
    m_analyzer.Receive(frame);
    if (m_trafficObserver) {
        const auto signature = CStreamSignature::ReadFrom(frame);
        // Unlike the sending side, a frame without a signature is reported too, with no stream id.
        m_trafficObserver->OnFrameCounted(signature ? std::optional(signature->streamId) : std::nullopt);
    }
}

void CSimulatedPort::RunUntil(std::uint64_t untilMs) {
    // The next event is asked for anew in each round, as handling one can set up another that is
    // also due by untilMs.
    for (std::optional<std::uint64_t> next = NextEventMs(); next && *next <= untilMs; next = NextEventMs()) {
        // An event due at 90 when the clock stands at 100 is handled at 100, so that time never
        // runs back.
        m_nowMs = std::max(m_nowMs, *next);
        for (const auto& frame : m_dut.TakeDue(m_nowMs)) {
            ++m_framesReceived;
            Record(m_nowMs, frame);
            DeliverFromDut(frame);
        }
        m_engine.Advance(m_nowMs);
        m_commands.Advance(m_nowMs);
        m_generator.Advance(m_nowMs);
    }
    // The clock ends at untilMs even if nothing was due then, and the engine and commands are
    // brought up to it. The generator needs no such step, as the loop sends its frames due by
    // then.
    m_nowMs = std::max(m_nowMs, untilMs);
    m_engine.Advance(m_nowMs);
    m_commands.Advance(m_nowMs);
    if (m_capture) {
        m_capture->Flush();
    }
}

}  // namespace zel::chassis
