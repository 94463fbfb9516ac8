/*
 * Carries the optional traffic settings over to the host's generator and stream block objects.
 * Each setting is applied only when it is present, so an absent one leaves the value the host
 * object already has. The HostValue overloads translate the enumerations into the host's
 * constants. For a stream block the frame is written first, as XML text built from the source
 * device's layers and the first destination, and the traffic settings follow.
 */
#include "arpnd/CTrafficSetup.h"

#include <xmlpdu/XmlFrameBuilder.h>

#include <vector>

namespace zel::arpnd {

namespace {

std::uint8_t HostValue(DurationMode mode) {
    switch (mode) {
        case DurationMode::Bursts: return l2l3::CGeneratorConfig::DURATION_BURSTS;
        case DurationMode::Seconds: return l2l3::CGeneratorConfig::DURATION_SECONDS;
        // Continuous shares the return after the switch, so a value outside the enumeration would
        // also come out as continuous.
        case DurationMode::Continuous: break;
    }
    return l2l3::CGeneratorConfig::DURATION_CONTINUOUS;
}

std::uint8_t HostValue(SchedulingMode mode) {
    return mode == SchedulingMode::RateBased ? l2l3::CGeneratorConfig::SCHEDULING_RATE_BASED
                                             : l2l3::CGeneratorConfig::SCHEDULING_PORT_BASED;
}

// The generator configuration and the stream block give the two units the same values.
std::uint8_t HostValue(LoadUnit unit) {
    // One overload serves both Apply methods, so the build must stop if the two classes ever
    // number their units differently.
    static_assert(l2l3::CGeneratorConfig::LOAD_FRAMES_PER_SECOND == l2l3::CStreamBlock::LOAD_FRAMES_PER_SECOND &&
                  l2l3::CGeneratorConfig::LOAD_PERCENT_LINE_RATE == l2l3::CStreamBlock::LOAD_PERCENT_LINE_RATE);
    return unit == LoadUnit::FramesPerSecond ? l2l3::CStreamBlock::LOAD_FRAMES_PER_SECOND
                                             : l2l3::CStreamBlock::LOAD_PERCENT_LINE_RATE;
}

l2l3::ConfigPdu Ethernet(const Device& source, bool ipv6) {
    l2l3::ConfigPdu ethernet{"eth1",
                             "ethernet:EthernetII",
                             {{"dstMac", "00:00:00:00:00:00"},
                              {"srcMac", source.mac.ToString()},
                              {"etherType", ipv6 ? "86DD" : "0800"}},
                             {}};
    // VLAN id 0 means an untagged frame, which gets no "vlans" child at all. Otherwise the tag is
    // wrapped in an unnamed "vlans" element below Ethernet; id 100, for example, is written as the
    // decimal text "100".
    if (source.vlan != 0) {
        const l2l3::ConfigPdu tag{
            "vlan1", "Vlan", {{"id", std::to_string(source.vlan)}, {"pri", "0"}, {"cfi", "0"}, {"type", "8100"}}, {}};
        ethernet.children.push_back({"", "vlans", {}, {tag}});
    }
    return ethernet;
}

// One template covers both families: the source layer's type supplies the address and gateway,
// while name and type choose the PDU. The caller must pass a destination of the same family, since
// nothing here compares them.
template <typename Address>
l2l3::ConfigPdu Ip(const char* name, const char* type, const IpLayer<Address>& source,
                   const chassis::AnyIpAddress& destination) {
    return {name,
            type,
            {{"destAddr", chassis::ToString(destination)},
             {"sourceAddr", source.address.ToString()},
             {"gateway", source.gateway.ToString()}},
            {}};
}

}  // namespace

void CTrafficSetup::Apply(const GeneratorSettings& settings, l2l3::CGeneratorConfig& config) {
    if (settings.durationMode) config.SetDurationMode(HostValue(*settings.durationMode));
    if (settings.duration) config.SetDuration(*settings.duration);
    if (settings.burstSize) config.SetBurstSize(*settings.burstSize);
    if (settings.load) config.SetFixedLoad(*settings.load);
    if (settings.loadUnit) config.SetLoadUnit(HostValue(*settings.loadUnit));
    if (settings.schedulingMode) config.SetSchedulingMode(HostValue(*settings.schedulingMode));
    if (settings.startDelayMs) config.SetStartDelay(*settings.startDelayMs);
}

void CTrafficSetup::Apply(const StreamBlock& spec, const Device& source, l2l3::CStreamBlock& block) {
    block.SetFrameConfig(FrameText(spec, source));
    const StreamTraffic& traffic = spec.traffic;
    if (traffic.load) block.SetLoad(*traffic.load);
    if (traffic.loadUnit) block.SetLoadUnit(HostValue(*traffic.loadUnit));
    if (traffic.fixedFrameLength) {
        // The mode is set along with the length, so that a block previously in another length mode
        // changes to fixed.
        block.SetFrameLengthMode(l2l3::CStreamBlock::FRAME_LENGTH_FIXED);
        block.SetFixedFrameLength(*traffic.fixedFrameLength);
    }
    if (traffic.burstSize) block.SetBurstSize(*traffic.burstSize);
}

std::string CTrafficSetup::FrameText(const StreamBlock& spec, const Device& source) {
    // The list must not be empty. Further destinations do not enter the frame text.
    const chassis::AnyIpAddress& destination = spec.destinations.front();
    const bool ipv6 = chassis::IsIpv6(destination);
    // The destination's family decides which source layer is dereferenced, so the device must have
    // a layer of that family: an IPv6 destination needs source.ipv6 to be set.
    const l2l3::ConfigPdu ip = ipv6 ? Ip("ip6_1", "ipv6:IPv6", *source.ipv6, destination)
                                    : Ip("ip_1", "ipv4:IPv4", *source.ipv4, destination);
    return common::XmlFrameBuilder::WriteFrame({Ethernet(source, ipv6), ip});
}

}  // namespace zel::arpnd
