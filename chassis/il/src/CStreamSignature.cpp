/*
 * Writes and finds a signature in the last SIZE bytes of a frame, so that neither side needs to
 * know the headers before it. The fields are big-endian, with the 32-bit marker first to tell
 * signed frames from others.
 */
#include "chassis/il/CStreamSignature.h"

#include "common/ByteOrder.h"

namespace zel::chassis {

// The frame must hold at least SIZE bytes, and what its last SIZE bytes held is overwritten.
void CStreamSignature::WriteTo(std::span<std::uint8_t> frame) const noexcept {
    std::uint8_t* at = frame.data() + frame.size() - SIZE;
    common::write_be(at, MARKER);
    common::write_be(at + 4, streamId);
    common::write_be(at + 8, sequence);
    common::write_be(at + 12, sentMs);
}

std::optional<CStreamSignature> CStreamSignature::ReadFrom(std::span<const std::uint8_t> frame) noexcept {
    if (frame.size() < SIZE) {
        return std::nullopt;
    }
    const std::uint8_t* at = frame.data() + frame.size() - SIZE;
    if (common::read_be<std::uint32_t>(at) != MARKER) {
        return std::nullopt;
    }
    return CStreamSignature{common::read_be<std::uint32_t>(at + 4), common::read_be<std::uint32_t>(at + 8),
                            common::read_be<std::uint64_t>(at + 12)};
}

}  // namespace zel::chassis
