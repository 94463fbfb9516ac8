// The typed error of every frame decoder: why a frame was refused, and where.
//
// Decoders check every length before they read, so a short or malformed frame always ends here and never
// in a read past its end.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zel::chassis {

enum class FrameErrorReason {
    Truncated,              // fewer bytes than the field being read needs
    UnknownEtherType,       // neither ARP, IPv4 nor IPv6 after the tags
    BadArpFormat,           // hardware/protocol type or address lengths are not Ethernet/IPv4
    BadIpVersion,           // the version nibble does not match the EtherType
    BadIpv4HeaderLength,    // IHL under 5 or total length under the header
    PayloadLengthMismatch,  // the IP length claims more bytes than the frame holds
    UnsupportedProtocol,    // an IP protocol or ICMP type that no decoder here reads
    BadNdOption,            // an ND option of length 0 or running past the message
    BadChecksum,            // an IPv4 header or ICMP checksum that does not sum to zero
};

std::string_view ToString(FrameErrorReason reason) noexcept;

class CFrameError : public std::runtime_error {
public:
    // what() reads "<reason>: <detail>".
    CFrameError(FrameErrorReason reason, const std::string& detail);

    FrameErrorReason Reason() const noexcept { return m_reason; }

private:
    FrameErrorReason m_reason;
};

}  // namespace zel::chassis
