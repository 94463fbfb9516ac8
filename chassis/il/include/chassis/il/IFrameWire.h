// Where the learning engine puts the frames it sends: the port's wire.
#pragma once

#include <cstdint>
#include <vector>

namespace zel::chassis {

class IFrameWire {
public:
    virtual ~IFrameWire() = default;
    virtual void Transmit(std::uint64_t nowMs, std::vector<std::uint8_t> frame) = 0;
};

}  // namespace zel::chassis
