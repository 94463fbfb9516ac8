/*
 * Sends the frames of its streams at their due times. Each stream has at most one entry in m_due,
 * that of its next frame; Advance takes the entries that are due, earliest first, and SendNext
 * enters the following frame before handing the current one to the wire. Start numbers the frames
 * from 0 again, while the transmitted counts run on until ClearCounts.
 */
#include "chassis/il/CTrafficGenerator.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "chassis/il/CTrafficError.h"

namespace zel::chassis {
namespace {

// A frame due later than this after the start never comes: a load that low sends its first frame only.
constexpr double LAST_OFFSET_MS = 1e18;

void CheckLoad(const StreamDefinition& stream) {
    // The finite test is needed for NaN, which both comparisons would let through.
    if (!std::isfinite(stream.loadFps) || stream.loadFps <= 0 || stream.loadFps > CTrafficGenerator::MAX_LOAD_FPS) {
        std::ostringstream text;
        text << "stream " << stream.streamId << ": load " << stream.loadFps
             << " frames per second is not above 0 and at most " << std::fixed << std::setprecision(0)
             << CTrafficGenerator::MAX_LOAD_FPS;
        throw CTrafficError(text.str());
    }
}

}  // namespace

void CTrafficGenerator::DefineStream(const StreamDefinition& stream) {
    // The load is checked and the template built before anything is changed, so an exception from
    // either leaves the old stream in place. A redefined stream keeps its transmitted count but
    // sends nothing until the next Start.
    CheckLoad(stream);
    CFrameTemplate frame(stream);
    const std::uint64_t transmitted = Transmitted(stream.streamId);
    Unschedule(stream.streamId);
    m_streams.insert_or_assign(stream.streamId, Stream{stream, std::move(frame), 0, 0, transmitted});
}

bool CTrafficGenerator::RemoveStream(std::uint32_t streamId) {
    Unschedule(streamId);
    return m_streams.erase(streamId) != 0;
}

std::optional<std::uint64_t> CTrafficGenerator::DueMs(const Stream& stream, std::uint64_t sequence) {
    const StreamDefinition& definition = stream.definition;
    // Sequences count from 0, so a burst count of 5 ends after sequence 4.
    if (definition.durationMode == DurationMode::Bursts && sequence >= definition.burstCount) {
        return std::nullopt;
    }
    // The nudge keeps exact quotients (3 frames at 3 per second is 1000 ms) from rounding down.
    const double offset = static_cast<double>(sequence) * 1000.0 / definition.loadFps;
    // This also keeps the offset within what the 64-bit cast below can hold.
    if (offset >= LAST_OFFSET_MS) {
        return std::nullopt;
    }
    const auto offsetMs = static_cast<std::uint64_t>(std::floor(offset + 1e-9));
    // The end is exclusive and the start delay does not count towards it: 2 per second for 1000 ms
    // sends at 0 and 500, but not at 1000.
    if (definition.durationMode == DurationMode::Time && offsetMs >= definition.durationMs) {
        return std::nullopt;
    }
    return stream.startMs + definition.startDelayMs + offsetMs;
}

void CTrafficGenerator::Schedule(std::uint32_t streamId, const Stream& stream) {
    if (const auto due = DueMs(stream, stream.sequence)) {
        m_due.emplace(*due, streamId);
    }
}

void CTrafficGenerator::Unschedule(std::uint32_t streamId) {
    // The entries are ordered by time, so finding a stream's entry takes a walk over all of them.
    std::erase_if(m_due, [streamId](const auto& due) { return due.second == streamId; });
}

void CTrafficGenerator::Start(std::uint64_t nowMs) {
    m_due.clear();
    for (auto& [streamId, stream] : m_streams) {
        stream.startMs = nowMs;
        stream.sequence = 0;
        if (stream.definition.active) {
            Schedule(streamId, stream);
        }
    }
}

void CTrafficGenerator::Stop() { m_due.clear(); }

std::optional<std::uint64_t> CTrafficGenerator::NextEventMs() const {
    if (m_due.empty()) {
        return std::nullopt;
    }
    return m_due.begin()->first;
}

void CTrafficGenerator::Advance(std::uint64_t nowMs) {
    // After a long step a stream can come up several times, as SendNext may enter another frame
    // that is also due.
    while (!m_due.empty() && m_due.begin()->first <= nowMs) {
        const auto [dueMs, streamId] = *m_due.begin();
        m_due.erase(m_due.begin());
        SendNext(streamId, dueMs);
    }
}

void CTrafficGenerator::SendNext(std::uint32_t streamId, std::uint64_t dueMs) {
    // A scheduled id has its stream, because RemoveStream unschedules before it erases.
    Stream& stream = m_streams.at(streamId);
    const std::uint32_t sequence = stream.sequence++;
    ++stream.transmitted;
    Schedule(streamId, stream);
    // The frame gets its due time and not the time Advance was called with, so a coarse clock does
    // not bunch the send times.
    m_wire.Transmit(dueMs, stream.frame.Frame(sequence, dueMs));
}

std::uint64_t CTrafficGenerator::Transmitted(std::uint32_t streamId) const {
    const auto found = m_streams.find(streamId);
    return found == m_streams.end() ? 0 : found->second.transmitted;
}

void CTrafficGenerator::ClearCounts() {
    for (auto& [streamId, stream] : m_streams) {
        stream.transmitted = 0;
    }
}

}  // namespace zel::chassis
