// The chassis frame parsers on arbitrary bytes: each either reads a frame or refuses it with a
// CFrameError, and what it reads, written out and read again, is the same frame. The ICMPv6 body of an
// IPv6 packet is read the way a receiver does: as ND (with the receive checks) or as echo.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzPieces.h"
#include "chassis/frames/CFrame.h"
#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CIcmpEcho.h"
#include "chassis/frames/CNdMessage.h"
#include "chassis/frames/CNdValidator.h"

namespace {

using namespace zel::chassis;

template <typename Message>
void CheckRoundTrip(const Message& message) {
    std::vector<std::uint8_t> written;
    message.Serialize(written);
    if (!(Message::Deserialize(written) == message)) std::abort();
}

void ReadIcmpv6(const CIpv6Packet& packet) {
    const int type = packet.Icmpv6Type();
    if (!packet.IsIcmpv6() || type < 0) {
        return;
    }
    try {
        if (CIcmpEcho::IsEchoType(static_cast<std::uint8_t>(type))) {
            CheckRoundTrip(CIcmpEcho::Deserialize(packet.payload));
        } else if (type == CNdMessage::TYPE_NS || type == CNdMessage::TYPE_NA) {
            CNdValidator::Validate(packet);
            CheckRoundTrip(CNdMessage::Deserialize(packet.payload));
        }
    } catch (const CFrameError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > zel::fuzz::MAX_FRAMES_INPUT) {
        return 0;
    }
    CFrame frame;
    try {
        frame = CFrame::Deserialize(std::span<const std::uint8_t>(data, size));
    } catch (const CFrameError&) {
        return 0;
    }
    static_cast<void>(frame.ToString());
    if (!(CFrame::Deserialize(frame.Serialize()) == frame)) std::abort();
    if (const CIpv6Packet* ipv6 = frame.Ipv6()) {
        ReadIcmpv6(*ipv6);
    }
    return 0;
}
