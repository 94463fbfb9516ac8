/*
 * Builds the frames of one traffic stream from a byte template. The constructor checks the given
 * header bytes, frame length and optional modifier, then pads the template with zeros to the
 * length sent. Frame copies the template for each sequence number, writes the modifier field, adds
 * the signature and seals the network header last. Frame is const, so calls for different sequence
 * numbers do not influence each other.
 */
#include "chassis/il/CFrameTemplate.h"

#include <string>

#include "chassis/frames/CByteReader.h"
#include "chassis/frames/CEthernetHeader.h"
#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CIpv4Header.h"
#include "chassis/frames/CIpv6Packet.h"
#include "chassis/il/CTrafficError.h"
#include "common/ByteOrder.h"

namespace zel::chassis {
namespace {

constexpr std::size_t IPV6_PAYLOAD_LENGTH_AT = 4;
constexpr std::uint8_t MAX_MODIFIER_WIDTH = 8;

// The full width has its own case because shifting a 64-bit value by 64 is undefined. Width 2
// gives 0x10000 - 1 = 0xFFFF.
std::uint64_t WidthMask(std::uint8_t width) noexcept {
    return width == MAX_MODIFIER_WIDTH ? ~std::uint64_t{0} : (std::uint64_t{1} << (8u * width)) - 1;
}

std::uint64_t ReadField(const std::uint8_t* at, std::uint8_t width) noexcept {
    std::uint64_t value = 0;
    for (std::uint8_t i = 0; i < width; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

// Writes big-endian from the last byte backwards, the reverse of ReadField. Value bits above the
// width are dropped.
void WriteField(std::uint8_t* at, std::uint8_t width, std::uint64_t value) noexcept {
    for (std::uint8_t i = width; i-- > 0;) {
        at[i] = static_cast<std::uint8_t>(value & 0xFFu);
        value >>= 8;
    }
}

CEthernetHeader ReadEthernet(const std::vector<std::uint8_t>& frame, std::uint32_t streamId) {
    try {
        CByteReader in(frame);
        return CEthernetHeader::Deserialize(in);
    } catch (const CFrameError& error) {
        throw CTrafficError("stream " + std::to_string(streamId) + ": no Ethernet header: " + error.what());
    }
}

}  // namespace

CFrameTemplate::CFrameTemplate(const StreamDefinition& stream)
    : m_streamId(stream.streamId), m_bytes(stream.frame), m_modifier(stream.modifier) {
    const CEthernetHeader ethernet = ReadEthernet(m_bytes, m_streamId);
    // The checks and FindNetworkHeader take the size of m_bytes as the header size, so they must
    // run before the resize below.
    CheckLength(stream.frameLength);
    CheckModifier(m_bytes.size());
    FindNetworkHeader(ethernet);
    m_bytes.resize(stream.frameLength - FCS_SIZE, 0);
    if (m_modifier) {
        m_initialValue = ReadField(m_bytes.data() + m_modifier->offset, m_modifier->width);
    }
}

void CFrameTemplate::CheckLength(std::uint16_t frameLength) const {
    const std::size_t headerSize = m_bytes.size();
    if (frameLength < MIN_FRAME_LENGTH || frameLength - FCS_SIZE < headerSize + CStreamSignature::SIZE) {
        throw CTrafficError("stream " + std::to_string(m_streamId) + ": frame length " + std::to_string(frameLength) +
                            " cannot hold " + std::to_string(headerSize) + " bytes of headers and the signature");
    }
}

void CFrameTemplate::FindNetworkHeader(const CEthernetHeader& ethernet) {
    m_networkAt = ethernet.GetSerializedSize();
    // The network kind is set only when the whole fixed header lies in the given bytes, not in the
    // padding.
    const std::size_t networkBytes = m_bytes.size() - m_networkAt;
    if (ethernet.etherType == CEthernetHeader::ETHERTYPE_IPV4 && networkBytes >= CIpv4Header::SIZE) {
        m_network = Network::Ipv4;
    } else if (ethernet.etherType == CEthernetHeader::ETHERTYPE_IPV6 && networkBytes >= CIpv6Packet::HEADER_SIZE) {
        m_network = Network::Ipv6;
    }
}

void CFrameTemplate::CheckModifier(std::size_t headerSize) const {
    if (!m_modifier) {
        return;
    }
    const FrameModifier& modifier = *m_modifier;
    const std::string name = "stream " + std::to_string(m_streamId) + ": modifier";
    if (modifier.width == 0 || modifier.width > MAX_MODIFIER_WIDTH) {
        throw CTrafficError(name + " width " + std::to_string(modifier.width) + " is not 1 to 8 bytes");
    }
    if (modifier.count == 0) {
        throw CTrafficError(name + " count is 0");
    }
    // Subtracting instead of adding offset and width avoids overflow. With 14 header bytes, width
    // 2 fits at offset 12 but not at 13, where one byte is left.
    if (modifier.offset > headerSize || headerSize - modifier.offset < modifier.width) {
        throw CTrafficError(name + " field at " + std::to_string(modifier.offset) + " lies outside the " +
                            std::to_string(headerSize) + " bytes of headers");
    }
}

std::uint64_t CFrameTemplate::ModifiedValue(std::uint32_t sequence) const noexcept {
    if (!m_modifier) {
        return 0;
    }
    // The value returns to its start after count frames: initial 10, step 2 and count 3 give 10,
    // 12, 14, 10. The mask wraps it within the field, so one byte at 254 plus 4 becomes 2.
    const std::uint64_t steps = sequence % m_modifier->count;
    return (m_initialValue + steps * m_modifier->step) & WidthMask(m_modifier->width);
}

std::vector<std::uint8_t> CFrameTemplate::Frame(std::uint32_t sequence, std::uint64_t sentMs) const {
    std::vector<std::uint8_t> frame = m_bytes;
    if (m_modifier) {
        WriteField(frame.data() + m_modifier->offset, m_modifier->width, ModifiedValue(sequence));
    }
    CStreamSignature{m_streamId, sequence, sentMs}.WriteTo(frame);
    SealNetworkHeader(frame);
    return frame;
}

void CFrameTemplate::SealNetworkHeader(std::vector<std::uint8_t>& frame) const {
    const std::span<std::uint8_t> packet = std::span<std::uint8_t>(frame).subspan(m_networkAt);
    if (m_network == Network::Ipv4) {
        CIpv4Header::Reseal(packet);
    } else if (m_network == Network::Ipv6) {
        // The length covers the padding and signature too, since it is taken from the full frame:
        // 110 bytes from the IPv6 header on give 70.
        common::write_be(packet.data() + IPV6_PAYLOAD_LENGTH_AT,
                         static_cast<std::uint16_t>(packet.size() - CIpv6Packet::HEADER_SIZE));
    }
}

}  // namespace zel::chassis
