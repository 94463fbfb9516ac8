// One stream's frame as the generator sends it: the stream's headers filled to its frame length, the
// modifier's field stepped per frame, the signature at the end and the IP length (and IPv4 checksum)
// matching what the frame holds, so the frame decodes as sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "chassis/frames/CEthernetHeader.h"
#include "chassis/il/CStreamSignature.h"
#include "chassis/il/TrafficTypes.h"

namespace zel::chassis {

class CFrameTemplate {
public:
    static constexpr std::size_t FCS_SIZE = 4;
    // The Ethernet minimum, FCS included.
    static constexpr std::uint16_t MIN_FRAME_LENGTH = 64;

    // CTrafficError naming what is wrong when the headers do not fit the length with the signature,
    // are no Ethernet header, or the modifier's field lies outside them.
    explicit CFrameTemplate(const StreamDefinition& stream);

    // The frame with sequence number sequence of a run, sent at sentMs.
    std::vector<std::uint8_t> Frame(std::uint32_t sequence, std::uint64_t sentMs) const;
    // The modifier's field in that frame (0 without a modifier).
    std::uint64_t ModifiedValue(std::uint32_t sequence) const noexcept;

private:
    enum class Network : std::uint8_t { Other, Ipv4, Ipv6 };

    void CheckLength(std::uint16_t frameLength) const;
    void CheckModifier(std::size_t headerSize) const;
    // Where the IP header starts, when the headers hold a whole one.
    void FindNetworkHeader(const CEthernetHeader& ethernet);
    void SealNetworkHeader(std::vector<std::uint8_t>& frame) const;

    std::uint32_t m_streamId;
    std::vector<std::uint8_t> m_bytes;
    std::optional<FrameModifier> m_modifier;
    std::uint64_t m_initialValue = 0;
    std::size_t m_networkAt = 0;
    Network m_network = Network::Other;
};

}  // namespace zel::chassis
