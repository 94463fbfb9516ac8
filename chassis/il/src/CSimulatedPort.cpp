#include "chassis/il/CSimulatedPort.h"

#include <algorithm>

namespace zel::chassis {

CSimulatedPort::CSimulatedPort(CDut& dut, ILearningObserver& observer) : m_dut(dut), m_engine(*this, observer) {}

void CSimulatedPort::Capture(const std::string& path) { m_capture = std::make_unique<CPcapWriter>(path); }

void CSimulatedPort::Record(std::uint64_t nowMs, const std::vector<std::uint8_t>& frame) {
    if (m_capture) {
        m_capture->Write(nowMs, frame);
    }
}

void CSimulatedPort::Transmit(std::uint64_t nowMs, std::vector<std::uint8_t> frame) {
    ++m_framesSent;
    Record(nowMs, frame);
    m_dut.Receive(frame, nowMs);
}

void CSimulatedPort::RunUntil(std::uint64_t untilMs) {
    for (;;) {
        const auto engineNext = m_engine.NextEventMs();
        const auto dutNext = m_dut.NextDueMs();
        if (!engineNext && !dutNext) {
            break;
        }
        const std::uint64_t next = std::min(engineNext.value_or(UINT64_MAX), dutNext.value_or(UINT64_MAX));
        if (next > untilMs) {
            break;
        }
        m_nowMs = std::max(m_nowMs, next);
        for (const auto& frame : m_dut.TakeDue(m_nowMs)) {
            ++m_framesReceived;
            Record(m_nowMs, frame);
            m_engine.Receive(frame, m_nowMs);
        }
        m_engine.Advance(m_nowMs);
    }
    m_nowMs = std::max(m_nowMs, untilMs);
    m_engine.Advance(m_nowMs);
    if (m_capture) {
        m_capture->Flush();
    }
}

}  // namespace zel::chassis
