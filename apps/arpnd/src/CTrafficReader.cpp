/*
 * Turns the traffic settings in JSON into typed values, for a generator and for a single stream
 * block. Both readers share the helpers in the unnamed namespace, which return an empty optional
 * for an absent member, so a setting left out stays distinct from one given as zero. A value that
 * breaks a rule is reported through Fail on the node that holds it. Load and unit are read
 * together because the load's upper limit depends on the unit.
 */
#include "arpnd/CTrafficReader.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace zel::arpnd {

namespace {

template <typename T>
std::optional<T> ReadNamed(const CJsonNode& object, const std::string& key, const std::map<std::string, T>& names) {
    const auto node = object.Find(key);
    if (!node) return std::nullopt;
    return node->Named(names, key);
}

std::optional<double> ReadAmount(const CJsonNode& object, const std::string& key) {
    const auto node = object.Find(key);
    if (!node) return std::nullopt;
    const double amount = node->Number();
    if (amount < 0) node->Fail(key + " must not be negative");
    return amount;
}

// max is the width the caller can store: 32 bits for the generator, 16 for a stream block. An
// absent size is fine, but an explicit 0 is refused.
std::optional<std::uint32_t> ReadBurstSize(const CJsonNode& object, std::uint32_t max) {
    const auto node = object.Find("burstSize");
    if (!node) return std::nullopt;
    const std::uint32_t size = node->Unsigned(max);
    if (size == 0) node->Fail("a burst needs at least 1 frame");
    return size;
}

const std::map<std::string, LoadUnit>& LoadUnits() {
    static const std::map<std::string, LoadUnit> units = {{"percentLineRate", LoadUnit::PercentLineRate},
                                                          {"framesPerSecond", LoadUnit::FramesPerSecond}};
    return units;
}

// A load and its unit; a load in percent of the line rate (the host's default unit) is at most 100.
void ReadLoad(const CJsonNode& object, std::optional<double>& load, std::optional<LoadUnit>& unit) {
    load = ReadAmount(object, "load");
    unit = ReadNamed(object, "loadUnit", LoadUnits());
    // Without a unit the load counts as a percentage, so 150 alone fails while 150 with
    // framesPerSecond passes. The unit must therefore be read before this check.
    if (load && *load > 100 && unit.value_or(LoadUnit::PercentLineRate) == LoadUnit::PercentLineRate)
        object.Member("load").Fail("a load in percent of the line rate is at most 100");
}

}  // namespace

GeneratorSettings CTrafficReader::ReadGenerator(const CJsonNode& node) {
    node.ExpectObject({"durationMode", "duration", "burstSize", "load", "loadUnit", "schedulingMode", "startDelayMs"});
    static const std::map<std::string, DurationMode> durationModes = {
        {"continuous", DurationMode::Continuous}, {"bursts", DurationMode::Bursts}, {"seconds", DurationMode::Seconds}};
    static const std::map<std::string, SchedulingMode> schedulingModes = {{"portBased", SchedulingMode::PortBased},
                                                                          {"rateBased", SchedulingMode::RateBased}};
    GeneratorSettings settings;
    settings.durationMode = ReadNamed(node, "durationMode", durationModes);
    settings.duration = ReadAmount(node, "duration");
    // An absent mode compares unequal to Bursts, so the whole-number rule applies only when bursts
    // are asked for by name: 2.5 fails with "bursts" but passes with "seconds" or with no mode.
    const bool bursts = settings.durationMode == DurationMode::Bursts;
    if (bursts && settings.duration && std::floor(*settings.duration) != *settings.duration)
        node.Member("duration").Fail("a duration in bursts is a whole number of bursts");
    settings.burstSize = ReadBurstSize(node, UINT32_MAX);
    ReadLoad(node, settings.load, settings.loadUnit);
    settings.schedulingMode = ReadNamed(node, "schedulingMode", schedulingModes);
    if (const auto delay = node.Find("startDelayMs")) settings.startDelayMs = delay->Unsigned(UINT32_MAX);
    return settings;
}

StreamTraffic CTrafficReader::ReadStreamTraffic(const CJsonNode& block) {
    StreamTraffic traffic;
    ReadLoad(block, traffic.load, traffic.loadUnit);
    if (const auto length = block.Find("fixedFrameLength")) {
        // The limit given to Unsigned makes the narrowing cast lossless; the lower bound needs its
        // own check.
        traffic.fixedFrameLength = static_cast<std::uint16_t>(length->Unsigned(UINT16_MAX));
        if (*traffic.fixedFrameLength < MIN_FRAME_LENGTH)
            length->Fail("a frame is at least " + std::to_string(MIN_FRAME_LENGTH) + " bytes long");
    }
    if (const auto size = ReadBurstSize(block, UINT16_MAX)) traffic.burstSize = static_cast<std::uint16_t>(*size);
    return traffic;
}

}  // namespace zel::arpnd
