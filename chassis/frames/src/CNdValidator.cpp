/*
 * Checks a received neighbour discovery packet against the protocol's rules and returns the checks
 * it failed, empty when none did. Validate tests the IP header and raw bytes first, then decodes
 * the message and passes it to CheckBody. Failures are collected, so one packet can report
 * several.
 */
#include "chassis/frames/CNdValidator.h"

#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CNdMessage.h"

namespace zel::chassis {
namespace {

void CheckBody(const CIpv6Packet& packet, const CNdMessage& message, std::vector<NdCheck>& failed) {
    // An advertisement sent to a multicast group answers nobody in particular, so it must not
    // claim to be solicited.
    if (packet.destination.IsMulticast() && message.type == CNdMessage::TYPE_NA && message.solicited) {
        failed.push_back(NdCheck::DestAddress);
    }
    // A node still testing its own address solicits from the unspecified address. Such a
    // solicitation must go to the target's solicited-node group: for target
    // fe80::211:22ff:fe33:4455, that is ff02::1:ff33:4455.
    const bool fromUnspecified = packet.source.IsZero();
    if (message.type == CNdMessage::TYPE_NS && fromUnspecified &&
        packet.destination != CNdMessage::SolicitedNodeAddress(message.target)) {
        failed.push_back(NdCheck::DestAddress);
    }
    if (message.target.IsMulticast()) {
        failed.push_back(NdCheck::TargetAddress);
    }
    // Without a source address there is nothing to bind a link-layer address to, so the option is
    // not allowed.
    if (message.type == CNdMessage::TYPE_NS && fromUnspecified &&
        message.LinkLayerAddress(CNdMessage::OPTION_SOURCE_LINK_LAYER)) {
        failed.push_back(NdCheck::Option);
    }
}

}  // namespace

std::string_view ToString(NdCheck check) noexcept {
    switch (check) {
    case NdCheck::HopLimit: return "hop limit";
    case NdCheck::Checksum: return "checksum";
    case NdCheck::Code: return "code";
    case NdCheck::Length: return "length";
    case NdCheck::SourceAddress: return "source address";
    case NdCheck::DestAddress: return "destination address";
    case NdCheck::TargetAddress: return "target address";
    case NdCheck::Option: return "option";
    }
    return "unknown check";
}

std::vector<NdCheck> CNdValidator::Validate(const CIpv6Packet& packet) {
    std::vector<NdCheck> failed;
    // Routers lower the hop limit, so 255 shows that the packet came from the local link.
    if (packet.hopLimit != 255) {
        failed.push_back(NdCheck::HopLimit);
    }
    if (!packet.Icmpv6ChecksumValid()) {
        failed.push_back(NdCheck::Checksum);
    }
    // The code is the second payload byte; the size test guards the index.
    if (packet.payload.size() >= 2 && packet.payload[1] != 0) {
        failed.push_back(NdCheck::Code);
    }
    if (packet.source.IsMulticast()) {
        failed.push_back(NdCheck::SourceAddress);
    }
    if (packet.payload.size() < CNdMessage::MIN_SIZE) {
        failed.push_back(NdCheck::Length);
        // Too short to decode, so the body checks are skipped.
        return failed;
    }
    try {
        // Deserialize finishes before CheckBody starts, so a decoding error adds one Option entry
        // and no body results.
        CheckBody(packet, CNdMessage::Deserialize(packet.payload), failed);
    } catch (const CFrameError&) {
        failed.push_back(NdCheck::Option);
    }
    return failed;
}

}  // namespace zel::chassis
