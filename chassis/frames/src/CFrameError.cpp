/*
 * Gives frame errors a reason code for callers and a readable message. The message is the reason's
 * text, a colon and the detail, such as "truncated: ARP operation needs 2 bytes at offset 20, 1
 * left".
 */
#include "chassis/frames/CFrameError.h"

namespace zel::chassis {

std::string_view ToString(FrameErrorReason reason) noexcept {
    switch (reason) {
    case FrameErrorReason::Truncated: return "truncated";
    case FrameErrorReason::UnknownEtherType: return "unknown EtherType";
    case FrameErrorReason::BadArpFormat: return "bad ARP format";
    case FrameErrorReason::BadIpVersion: return "bad IP version";
    case FrameErrorReason::BadIpv4HeaderLength: return "bad IPv4 header length";
    case FrameErrorReason::PayloadLengthMismatch: return "payload length mismatch";
    case FrameErrorReason::UnsupportedProtocol: return "unsupported protocol";
    case FrameErrorReason::BadNdOption: return "bad ND option";
    case FrameErrorReason::BadChecksum: return "bad checksum";
    }
    // Reached for a value outside the enumerators, so the function returns text for any input.
    return "unknown frame error";
}

CFrameError::CFrameError(FrameErrorReason reason, const std::string& detail)
    : std::runtime_error(std::string(ToString(reason)) + ": " + detail), m_reason(reason) {}

}  // namespace zel::chassis
