// The scenario reader on arbitrary text: every input is either read or refused with a CScenarioError
// that has a place, and what it reads keeps within the limits and holds only stations that can be run:
// unicast MACs and no device that is its own gateway. The limits are lower than a job's, so that no run
// spends its time building a scenario of a quarter million interfaces; the reader checks them the same.
#include "arpnd/CScenarioError.h"
#include "arpnd/CScenarioReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using zel::arpnd::CScenarioReader;

constexpr zel::arpnd::ScenarioLimits LIMITS{256, 256};

void Expect(bool holds) {
    if (!holds) std::abort();
}

bool Unicast(const zel::common::CMacAddress& mac) { return !mac.IsZero() && !mac.IsMulticast(); }

void CheckScenario(const zel::arpnd::Scenario& scenario) {
    Expect(!scenario.ports.empty());
    std::size_t neighbours = 0;
    for (const zel::arpnd::Port& port : scenario.ports) {
        neighbours += port.neighbours.size();
        for (const zel::arpnd::Neighbour& neighbour : port.neighbours) Expect(Unicast(neighbour.script.mac));
    }
    Expect(neighbours <= LIMITS.neighbours);
    std::size_t interfaces = 0;
    for (const zel::arpnd::Device& device : scenario.devices) {
        Expect(Unicast(device.mac));
        interfaces += device.ipv4.has_value() + device.ipv6.has_value();
        Expect(!device.ipv4 || device.ipv4->address != device.ipv4->gateway);
        Expect(!device.ipv6 || device.ipv6->address != device.ipv6->gateway);
    }
    Expect(interfaces <= LIMITS.interfaces);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        CheckScenario(CScenarioReader::Read(text, "fuzz.json", LIMITS));
    } catch (const zel::arpnd::CScenarioError& error) {
        Expect(error.File() == "fuzz.json" && !error.Message().empty());
    }
    return 0;
}
