// Who follows a simulated port's traffic as it happens: the frames its generator sends and its analyzer
// counts, and each time the port has caught up with the clock (when it is safe to act on what was sent).
#pragma once

#include <cstdint>
#include <optional>

namespace zel::chassis {

class ITrafficObserver {
public:
    virtual ~ITrafficObserver() = default;
    // A frame of the stream left the port.
    virtual void OnStreamFrameSent(std::uint32_t streamId) = 0;
    // The analyzer counted a frame: of the stream whose signature it carries, if any.
    virtual void OnFrameCounted(std::optional<std::uint32_t> streamId) = 0;
    virtual void OnCaughtUp() = 0;
};

}  // namespace zel::chassis
