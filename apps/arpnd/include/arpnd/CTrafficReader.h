// Reads what traffic a scenario sends: a port's generator settings and a stream block's own load, load
// unit, frame length and burst size, with the names and values a scenario gives them. A value the
// generator cannot send (a negative amount, more than the whole line rate, a frame shorter than
// Ethernet's least, a burst of nothing, part of a burst) raises CScenarioError at its place.
#pragma once

#include "arpnd/CJsonNode.h"
#include "arpnd/Scenario.h"

#include <cstdint>

namespace zel::arpnd {

class CTrafficReader {
public:
    // Ethernet's least frame length, the FCS included.
    static constexpr std::uint16_t MIN_FRAME_LENGTH = 64;

    // The members of a port's "generator" object.
    static GeneratorSettings ReadGenerator(const CJsonNode& node);
    // The traffic members of a stream block (which holds other members too).
    static StreamTraffic ReadStreamTraffic(const CJsonNode& block);
};

}  // namespace zel::arpnd
