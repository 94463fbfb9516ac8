// A frame sink that sits on the device under test's switch as one more port and prints what reaches it
// (floods and what the switch forwards to it), with the virtual time each frame arrived.
#pragma once

#include <chassis/dut/IFrameSink.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zel::e2e {

class FrameTap : public chassis::IFrameSink {
public:
    // The fabric port a tap is attached on: no host port has this handle.
    static constexpr std::uint32_t PORT = 0xFFFFFFF0;

    // "eth <src> > <dst> [<tags>] type 0x<type>", then " ip <src> > <dst>" or " ip6 <src> > <dst>" when the
    // frame carries one, then " len <bytes>".
    void Deliver(std::uint64_t nowMs, std::span<const std::uint8_t> frame) override;
    void Clear() {
        frames.clear();
        arrivedMs.clear();
    }

    std::vector<std::string> frames;
    std::vector<std::uint64_t> arrivedMs;
};

}  // namespace zel::e2e
