// The signature the generator ends each frame with, so the analyzer of the port that receives the frame
// knows its stream: a marker, the stream id, the frame's sequence number in its run and its send time,
// big-endian, in the last SIZE bytes of the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zel::chassis {

struct CStreamSignature {
    static constexpr std::size_t SIZE = 20;
    static constexpr std::uint32_t MARKER = 0x5167'7E57;

    std::uint32_t streamId = 0;
    std::uint32_t sequence = 0;
    std::uint64_t sentMs = 0;

    // Writes the signature over the last SIZE bytes of frame (frame.size() >= SIZE).
    void WriteTo(std::span<std::uint8_t> frame) const noexcept;
    // The signature ending frame, or nothing when frame ends in none.
    static std::optional<CStreamSignature> ReadFrom(std::span<const std::uint8_t> frame) noexcept;

    friend bool operator==(const CStreamSignature&, const CStreamSignature&) = default;
};

}  // namespace zel::chassis
