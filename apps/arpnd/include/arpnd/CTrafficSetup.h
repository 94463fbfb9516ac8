// Gives the host's traffic objects what a scenario says of them: a port's generator configuration its
// settings, a stream block its frame text and its own load, frame length and burst size. What the
// scenario leaves out keeps the host's default.
#pragma once

#include "arpnd/Scenario.h"

#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>

#include <string>

namespace zel::arpnd {

class CTrafficSetup {
public:
    static void Apply(const GeneratorSettings& settings, l2l3::CGeneratorConfig& config);
    static void Apply(const StreamBlock& spec, const Device& source, l2l3::CStreamBlock& block);
    // Ethernet II from the source device's MAC (with its VLAN tag) to the zero MAC, which the IL replaces
    // by the resolved one, then the IPv4 or IPv6 header from the device's address to the first destination.
    static std::string FrameText(const StreamBlock& spec, const Device& source);
};

}  // namespace zel::arpnd
