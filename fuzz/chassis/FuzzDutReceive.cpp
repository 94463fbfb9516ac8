// The device under test and the switch fabric in front of it fed arbitrary frames: the device answers
// what it can read and counts what it cannot, the fabric learns, forwards and floods, and the answers,
// sent back through the fabric, never crash either. Each run starts from the same scripted device, set back
// to its script.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ChassisFixtures.h"
#include "FuzzPieces.h"
#include "chassis/dut/CSwitchFabric.h"

namespace {

using namespace zel::chassis;

class NullSink : public IFrameSink {
public:
    void Deliver(std::uint64_t, std::span<const std::uint8_t>) override {}
};

constexpr std::uint32_t TESTER = 1;
constexpr std::uint32_t DEVICE = 2;
// Past every scripted delay.
constexpr std::uint64_t SETTLE_MS = 10000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CDut& dut = zel::fuzz::FreshDut();
    NullSink tester, device;
    CSwitchFabric fabric;
    fabric.Attach(TESTER, tester);
    fabric.Attach(DEVICE, device);
    std::uint64_t nowMs = 0;
    for (const std::span<const std::uint8_t> frame : zel::fuzz::Pieces(data, size, zel::fuzz::MAX_FRAMES_INPUT)) {
        fabric.Forward(TESTER, frame, nowMs);
        dut.Receive(frame, nowMs);
        ++nowMs;
    }
    for (const CDut::Bytes& answer : dut.TakeDue(nowMs + SETTLE_MS)) {
        fabric.Forward(DEVICE, answer, nowMs);
    }
    return 0;
}
