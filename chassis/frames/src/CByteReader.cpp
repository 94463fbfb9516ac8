/*
 * Reads big-endian fields and addresses one after another from a byte span, throwing a CFrameError
 * when the span runs out. Every typed read goes through Take, which checks with Need and then
 * moves m_offset, the cursor shared by the reads.
 */
#include "chassis/frames/CByteReader.h"

#include <string>

#include "chassis/frames/CFrameError.h"
#include "common/ByteOrder.h"

namespace zel::chassis {

// The field name is used just for the error text, so a failure tells which field was cut off and
// where.
void CByteReader::Need(std::size_t count, std::string_view field) const {
    if (Remaining() < count) {
        throw CFrameError(FrameErrorReason::Truncated,
                          std::string(field) + " needs " + std::to_string(count) + " bytes at offset " +
                              std::to_string(m_offset) + ", " + std::to_string(Remaining()) + " left");
    }
}

// Need throws before the cursor moves, so a failed read leaves the offset unchanged. The returned
// pointer refers into the caller's buffer, which must outlive its use.
const std::uint8_t* CByteReader::Take(std::size_t count, std::string_view field) {
    Need(count, field);
    const std::uint8_t* at = m_bytes.data() + m_offset;
    m_offset += count;
    return at;
}

std::uint8_t CByteReader::U8(std::string_view field) { return *Take(1, field); }
std::uint16_t CByteReader::U16(std::string_view field) { return common::read_be<std::uint16_t>(Take(2, field)); }
std::uint32_t CByteReader::U32(std::string_view field) { return common::read_be<std::uint32_t>(Take(4, field)); }

// A view, not a copy: callers that keep the data must copy it out. A count of 0 gives an empty
// span.
std::span<const std::uint8_t> CByteReader::Bytes(std::size_t count, std::string_view field) {
    return {Take(count, field), count};
}

common::CMacAddress CByteReader::Mac(std::string_view field) {
    return common::CMacAddress::FromBytes(Take(common::CMacAddress::SIZE, field));
}

common::CIpAddress CByteReader::Ipv4(std::string_view field) {
    return common::CIpAddress::FromBytes(Take(common::CIpAddress::SIZE, field));
}

common::CIpv6Address CByteReader::Ipv6(std::string_view field) {
    return common::CIpv6Address::FromBytes(Take(common::CIpv6Address::SIZE, field));
}

}  // namespace zel::chassis
