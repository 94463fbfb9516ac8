// One port's traffic generator: it sends each active stream's frames at the stream's load on the port's
// clock (milliseconds passed in), from the stream's start delay after Start until its duration ends or
// Stop. Frame k of a run leaves at start + delay + floor(k * 1000 / load) ms, so several frames share a
// millisecond above 1000 frames per second. Streams are sent in time order, by stream id within a
// millisecond. Not thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "chassis/il/CFrameTemplate.h"
#include "chassis/il/IFrameWire.h"
#include "chassis/il/TrafficTypes.h"

namespace zel::chassis {

class CTrafficGenerator {
public:
    // The line rate of 64-byte frames at 10 Gbit/s: the most a port sends.
    static constexpr double MAX_LOAD_FPS = 14'880'952;

    explicit CTrafficGenerator(IFrameWire& wire) : m_wire(wire) {}

    // Adds or replaces the stream of that id; a stream replaced while sending waits for the next Start.
    // CTrafficError naming what is wrong, and nothing changes.
    void DefineStream(const StreamDefinition& stream);
    // False when no such stream was defined.
    bool RemoveStream(std::uint32_t streamId);

    // Starts every active stream anew from its first frame (restarting a running one).
    void Start(std::uint64_t nowMs);
    void Stop();
    bool IsTransmitting() const noexcept { return !m_due.empty(); }
    std::optional<std::uint64_t> NextEventMs() const;
    // Sends every frame due at or before nowMs.
    void Advance(std::uint64_t nowMs);

    // Frames of the stream sent since the last ClearCounts, over every run.
    std::uint64_t Transmitted(std::uint32_t streamId) const;
    void ClearCounts();

private:
    struct Stream {
        StreamDefinition definition;
        CFrameTemplate frame;
        std::uint64_t startMs = 0;
        std::uint32_t sequence = 0;  // of the next frame in this run
        std::uint64_t transmitted = 0;
    };

    // When frame sequence of the run falls due, or nothing when the run ends before it.
    static std::optional<std::uint64_t> DueMs(const Stream& stream, std::uint64_t sequence);
    void Schedule(std::uint32_t streamId, const Stream& stream);
    void Unschedule(std::uint32_t streamId);
    void SendNext(std::uint32_t streamId, std::uint64_t dueMs);

    IFrameWire& m_wire;
    std::map<std::uint32_t, Stream> m_streams;
    // (due time, stream id) of the next frame of each stream that is sending.
    std::set<std::pair<std::uint64_t, std::uint32_t>> m_due;
};

}  // namespace zel::chassis
