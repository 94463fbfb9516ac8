// Where the switch fabric hands the frames it forwards: one test port's receive side.
#pragma once

#include <cstdint>
#include <span>

namespace zel::chassis {

class IFrameSink {
public:
    virtual ~IFrameSink() = default;
    virtual void Deliver(std::uint64_t nowMs, std::span<const std::uint8_t> frame) = 0;
};

}  // namespace zel::chassis
