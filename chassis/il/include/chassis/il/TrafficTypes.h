// The plain values a port's traffic generator sends from: per stream, its frame, length, modifier, load
// and how long it runs. Whoever drives the generator (the host's generator and stream blocks) turns its
// own objects into these; the generator never sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zel::chassis {

enum class DurationMode : std::uint8_t {
    Continuous,  // until the generator is stopped
    Bursts,      // burstCount frames
    Time,        // for durationMs from the stream's first frame
};

// Counts a big-endian field of width bytes at offset up: frame n carries the field's value in the frame
// plus (n % count) steps, modulo the field's width (so a step of 2^(8*width) - s counts down by s).
struct FrameModifier {
    std::size_t offset = 0;
    std::uint8_t width = 1;  // 1 to 8 bytes
    std::uint64_t step = 1;
    std::uint32_t count = 1;  // values before the field starts over
};

struct StreamDefinition {
    std::uint32_t streamId = 0;
    // Ethernet II, its VLAN tags and an IPv4 or IPv6 header (built with chassis/frames); the generator
    // fills the rest, ends it with the stream's signature and fixes the IP length and checksum.
    std::vector<std::uint8_t> frame;
    // On the wire with the 4-byte FCS, as a frame length counts it: frames carry frameLength - 4 bytes.
    std::uint16_t frameLength = 128;
    std::optional<FrameModifier> modifier;
    double loadFps = 10;
    DurationMode durationMode = DurationMode::Continuous;
    std::uint64_t burstCount = 1;
    std::uint64_t durationMs = 1000;
    std::uint32_t startDelayMs = 0;
    // An inactive stream is kept but not sent.
    bool active = true;
};

}  // namespace zel::chassis
