// The validity checks of RFC 4861 section 7.1 for a received Neighbor Solicitation or Advertisement.
// Every check that can be made is made, so that a receiver can count each failure in its own counter;
// after a length failure the body is not read and the checks that need it are skipped.
#pragma once

#include <string_view>
#include <vector>

#include "chassis/frames/CIpv6Packet.h"

namespace zel::chassis {

enum class NdCheck {
    HopLimit,       // IP hop limit is not 255
    Checksum,       // ICMPv6 checksum is wrong
    Code,           // ICMP code is not 0
    SourceAddress,  // IP source is a multicast address
    Length,         // ICMP length is under 24 bytes
    DestAddress,    // NS from :: not to a solicited-node group; NA to a multicast group with S set
    TargetAddress,  // target is a multicast address
    Option,         // an option of length 0 or past the end; NS from :: with a source link-layer option
};

std::string_view ToString(NdCheck check) noexcept;

class CNdValidator {
public:
    // The failed checks, in the order above; empty for a valid message. The packet must carry an NS or
    // NA (ICMPv6 type 135 or 136).
    static std::vector<NdCheck> Validate(const CIpv6Packet& packet);
};

}  // namespace zel::chassis
