/*
 * Tells whether stream blocks and port generators came back to the settings they had at an earlier
 * moment. The constructor takes a snapshot as pairs of name and text, and Compare reads the same
 * objects again and describes what differs. Both go through Read, so the two sides have the same
 * form and order. Objects are kept by handle and looked up again at each reading, so one deleted
 * in between shows up as gone. The check must be built before the settings can change and compared
 * afterwards.
 */
#include "arpnd/CRestoredCheck.h"

#include <framework/CHandleRegistry.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>

#include <sstream>

namespace zel::arpnd {

namespace {

constexpr const char* STREAM_BLOCK = "stream block";

// Uses the stream's default format, so 10.0 becomes "10". Values with the same six significant
// digits give the same text and count as equal.
std::string Text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string Text(bool value) { return value ? "true" : "false"; }

// A narrower integer would convert equally well to double, bool and this type, so the callers
// widen with std::uint32_t{...} to pick this overload.
std::string Text(std::uint32_t value) { return std::to_string(value); }

// A deleted object stays in the registry until the next safe point; it is gone all the same.
template <typename T>
T* Find(framework::StcHandle handle) {
    framework::CScriptable* found = framework::CHandleRegistry::Instance().Find(handle);
    return found && !found->IsDeleted() ? framework::ScriptableCast<T>(found) : nullptr;
}

// The order is part of the contract: Differences compares position by position.
std::vector<std::pair<std::string, std::string>> StreamBlockSettings(const l2l3::CStreamBlock& block) {
    return {{"Active", Text(block.GetActive())},
            {"FrameLengthMode", Text(std::uint32_t{block.GetFrameLengthMode()})},
            {"FixedFrameLength", Text(std::uint32_t{block.GetFixedFrameLength()})},
            {"Load", Text(block.GetLoad())},
            {"LoadUnit", Text(std::uint32_t{block.GetLoadUnit()})},
            {"BurstSize", Text(std::uint32_t{block.GetBurstSize()})}};
}

std::vector<std::pair<std::string, std::string>> ConfigSettings(const l2l3::CGeneratorConfig& config) {
    return {{"DurationMode", Text(std::uint32_t{config.GetDurationMode()})},
            {"Duration", Text(config.GetDuration())},
            {"FixedLoad", Text(config.GetFixedLoad())},
            {"LoadUnit", Text(std::uint32_t{config.GetLoadUnit()})},
            {"BurstSize", Text(config.GetBurstSize())},
            {"SchedulingMode", Text(std::uint32_t{config.GetSchedulingMode()})}};
}

// Each step may find nothing: the port may be gone, have no generator, or the generator no
// configuration. Each case gives null, which Read turns into empty settings.
const l2l3::CGeneratorConfig* GeneratorConfigOf(framework::StcHandle port) {
    const core::CPort* found = Find<core::CPort>(port);
    const l2l3::CGenerator* generator = found ? l2l3::CGenerator::OfPort(*found) : nullptr;
    return generator ? generator->GetGeneratorConfig() : nullptr;
}

}  // namespace

CRestoredCheck::CRestoredCheck(const CHostProject& project) {
    for (const CHostProject::StreamBlockEntry& entry : project.StreamBlocks())
        m_taken.push_back({{STREAM_BLOCK, entry.name, ""}, entry.handle, {}});
    // The handle kept for a generator is that of its port; Read goes from the port to the
    // configuration.
    for (const CHostProject::PortEntry& entry : project.Ports())
        m_taken.push_back({{"generator", entry.name, ""}, entry.port->GetObjectHandle(), {}});
    // Runs after the entries are in place, because Read chooses by the entry's object kind and
    // handle.
    for (Taken& taken : m_taken) taken.settings = Read(taken);
}

CRestoredCheck::Settings CRestoredCheck::Read(const Taken& taken) {
    if (taken.outcome.object == STREAM_BLOCK) {
        const auto* block = Find<l2l3::CStreamBlock>(taken.handle);
        return block ? StreamBlockSettings(*block) : Settings{};
    }
    const l2l3::CGeneratorConfig* config = GeneratorConfigOf(taken.handle);
    return config ? ConfigSettings(*config) : Settings{};
}

std::vector<RestoredOutcome> CRestoredCheck::Compare() const {
    std::vector<RestoredOutcome> outcomes;
    for (const Taken& taken : m_taken) {
        // Works on a copy, so the snapshot stays as it was and Compare can be called again.
        RestoredOutcome outcome = taken.outcome;
        outcome.changed = Differences(taken.settings, Read(taken));
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

std::string CRestoredCheck::Differences(const Settings& before, const Settings& after) {
    // Empty settings mean that the object could not be read. It is "gone" if it had settings
    // before; if it had none then either, nothing changed.
    if (after.empty()) return before.empty() ? "" : "gone";
    std::string differences;
    // Both lists come from the same function and so have equal length and order. A load that went
    // from 10 to 20 and a burst from 1 to 4 give "Load 10 -> 20, BurstSize 1 -> 4". An empty
    // snapshot yields no differences, even if the object can be read now.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i].second != after[i].second)
            differences += (differences.empty() ? "" : ", ") + before[i].first + " " + before[i].second + " -> " +
                           after[i].second;
    return differences;
}

}  // namespace zel::arpnd
