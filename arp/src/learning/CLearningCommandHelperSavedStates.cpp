/*
 * Records and rewrites the active flags, generator settings and frame lengths that learning
 * changes for a while. The saved states are maps keyed by stream block or port, filled before the
 * change and passed back to the matching restore method. Flags are saved by walking the project's
 * ports, but disabling and restoring walk the saved map, so a block missing from it is not
 * touched. The writing methods share one error rule: they attempt the remaining writes after a
 * failure and raise the first failure at the end.
 */
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "PortGenerator.h"

#include <core/CPort.h>
#include <framework/CProject.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <utility>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;

constexpr framework::RelationType kChildren{0, framework::PARENT_CHILD};

// Every stream block of every port of the project, in the host's order.
template <typename Visit>
void ForEachPortStreamBlock(Visit&& visit) {
    // Only stream blocks that are direct children of a port are visited. Each list is filled
    // before its objects are visited, so a visitor may change a block without disturbing the walk.
    framework::ScriptableVec ports;
    framework::CProject::GetCurrentActiveInstance().GetObjects(ports, core::CPort::CLASS_ID, kChildren);
    for (const framework::CScriptable* port : ports) {
        framework::ScriptableVec blocks;
        port->GetObjects(blocks, l2l3::CStreamBlock::CLASS_ID, kChildren);
        for (framework::CScriptable* block : blocks)
            if (auto* streamBlock = framework::ScriptableCast<l2l3::CStreamBlock>(block)) visit(*streamBlock);
    }
}

// The writes of a restore: each is made even after one has failed, and the first failure is raised
// once all have been made, so that one bad port or stream block leaves none of the others unrestored.
class RestoreWrites {
public:
    explicit RestoreWrites(framework::BLLLogger* dev) : m_dev(dev) {}

    // A step whose failure has been logged already: its text is kept as it is.
    template <typename Step>
    void Run(Step&& step) {
        // Nothing is logged here. Failures of a nested Write are caught there, so Run sees just
        // what fails around them, such as finding a port's generator configuration.
        try {
            step();
        } catch (const std::exception& error) {
            Keep(error.what());
        }
    }
    // One property of one object.
    template <typename Setter>
    void Write(const char* property, const std::string& objectName, Setter&& write) {
        // The failure text names the property and the object, for example "could not set Duration
        // of" followed by the port's name, and ends with the error's own text.
        try {
            write();
        } catch (const std::exception& error) {
            Fail(std::string("L2 learning: could not set ") + property + " of " + objectName + ": " + error.what() +
                 "\n");
        }
    }
    void Fail(const std::string& text) {
        LogLearning(m_dev, LOG_ERROR, Through::Error, text);
        Keep(text);
    }
    // Must be called after the last write. The destructor raises nothing, so a caller that leaves
    // this out would lose the failure except for its log entry.
    void RaiseFirst() const {
        if (m_failed) throw framework::CZelRunTimeError(m_first, true);
    }

private:
    // The first failure wins. If writes A, B and C fail in that order, all three are logged by
    // Fail and A is raised. The flag is separate from the text, so a failure with an empty text
    // still counts.
    void Keep(std::string text) {
        if (m_failed) return;
        m_failed = true;
        m_first = std::move(text);
    }

    framework::BLLLogger* m_dev;
    bool m_failed = false;
    std::string m_first;
};

// Shared by disabling and restoring, which differ only in how flagOf turns the recorded state into
// the one to write.
template <typename FlagOf>
void SetActiveFlags(framework::BLLLogger* dev, const CLearningCommandHelper::StreamBlockActiveStateMap& saved,
                    FlagOf flagOf) {
    RestoreWrites writes(dev);
    for (const auto& entry : saved) {
        l2l3::CStreamBlock* block = entry.first;
        // A block deleted since its state was saved is still a key of the map, so it is skipped,
        // as is a null key.
        if (block && !block->IsDeleted())
            writes.Write("Active", block->GetName(), [&] { block->SetActive(flagOf(entry.second)); });
    }
    writes.RaiseFirst();
}

// Each property is a write of its own, so one that is refused does not keep the others from being
// set.
void WriteGeneratorSettings(l2l3::CGeneratorConfig& config, const std::string& portName,
                            const CLearningCommon::GeneratorConfigLearning_t& settings, RestoreWrites& writes) {
    writes.Write("DurationMode", portName, [&] { config.SetDurationMode(settings.durationMode); });
    writes.Write("Duration", portName, [&] { config.SetDuration(settings.duration); });
    writes.Write("SchedulingMode", portName, [&] { config.SetSchedulingMode(settings.schedulingMode); });
    writes.Write("LoadUnit", portName, [&] { config.SetLoadUnit(settings.loadUnit); });
    writes.Write("FixedLoad", portName, [&] { config.SetFixedLoad(settings.fixedLoad); });
    writes.Write("BurstSize", portName, [&] { config.SetBurstSize(settings.burstSize); });
}

// A duration too long for a double saturates.
double Rescaled(double duration, std::uint32_t currentCount, std::uint32_t newCount) {
    // With a duration of 10 and a count going from 4 to 6, the result is 10 / 4 * 6 = 15. A
    // product beyond the range becomes infinity, which the minimum turns into the largest double.
    // The current count must not be 0; the caller checks this.
    return std::min(duration / currentCount * newCount, std::numeric_limits<double>::max());
}

}  // namespace

void CLearningCommandHelper::SaveActiveStateOfStrmBlkOnAllPorts(StreamBlockActiveStateMap& saved) {
    ForEachPortStreamBlock(
        [&](l2l3::CStreamBlock& block) { InsertStrmBlkHandleActiveStateMap(saved, &block, block.GetActive()); });
}

void CLearningCommandHelper::InsertStrmBlkHandleActiveStateMap(StreamBlockActiveStateMap& saved,
                                                               l2l3::CStreamBlock* streamBlock, bool active) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "InsertStrmBlkHandleActiveStateMap");
    // An entry already present is kept. Saving into the same map again after the blocks were
    // disabled therefore does not overwrite the states recorded first.
    saved.emplace(streamBlock, active);
}

// Only the keys of the map matter here; the recorded states are left for the later restore.
void CLearningCommandHelper::DisableOriginalStrmBlkOnAllPorts(const StreamBlockActiveStateMap& saved) {
    SetActiveFlags(GetDevLogger(), saved, [](bool) { return false; });
}

void CLearningCommandHelper::RecoverOriginalStrmBlkActiveOnAllPorts(const StreamBlockActiveStateMap& saved) {
    SetActiveFlags(GetDevLogger(), saved, [](bool recorded) { return recorded; });
}

void CLearningCommandHelper::GetStrmBlkActiveOnAllPort(std::uint64_t& active, std::uint64_t& inactive) {
    active = 0;
    inactive = 0;
    // The condition picks which of the two counters is incremented. Both were set to 0 above, so
    // whatever the caller had in them is lost.
    ForEachPortStreamBlock([&](const l2l3::CStreamBlock& block) { ++(block.GetActive() ? active : inactive); });
}

void CLearningCommandHelper::SetGeneratorConfigToSavedConfig(const GeneratorConfigMap& saved) {
    RestoreWrites writes(GetDevLogger());
    for (const auto& entry : saved) {
        core::CPort* port = entry.first;
        // The lookup of the generator configuration is inside Run, so a port where it fails is
        // passed over and the next ports are still restored.
        if (port)
            writes.Run([&] {
                WriteGeneratorSettings(PortGeneratorConfigOf(*port), port->GetDisplayName(), entry.second, writes);
            });
    }
    writes.RaiseFirst();
}

void CLearningCommandHelper::SetStreamBlockConfigToSavedConfig(const StreamBlockConfigMap& saved) {
    RestoreWrites writes(GetDevLogger());
    for (const auto& entry : saved) {
        l2l3::CStreamBlock* block = entry.first;
        if (!block) continue;
        writes.Write("FrameLengthMode", block->GetName(),
                     [&] { block->SetFrameLengthMode(entry.second.frameLengthMode); });
        writes.Write("FixedFrameLength", block->GetName(),
                     [&] { block->SetFixedFrameLength(entry.second.fixedFrameLength); });
    }
    writes.RaiseFirst();
}

// Scales each port's duration by newCount over currentCount and writes newRate as its fixed load.
// The unnamed parameter is not used. The scaling starts from the present duration, so repeated
// calls add up: going from 2 to 4 turns 10 into 20, and the same call again gives 40.
void CLearningCommandHelper::UpdateGeneratorConfig(const GeneratorConfigMap& ports, std::uint32_t currentCount,
                                                   std::uint32_t, std::uint32_t newCount, std::uint32_t newRate) {
    RestoreWrites writes(GetDevLogger());
    // Nothing to rescale from: the durations stay, the loads are still written.
    if (currentCount == 0)
        writes.Fail("L2 learning: UpdateGeneratorConfig: the current count is 0, the durations are left as they "
                    "were\n");
    for (const auto& entry : ports) {
        core::CPort* port = entry.first;
        if (!port) continue;
        writes.Run([&] {
            l2l3::CGeneratorConfig& config = PortGeneratorConfigOf(*port);
            const std::string portName = port->GetDisplayName();
            if (currentCount != 0)
                writes.Write("Duration", portName,
                             [&] { config.SetDuration(Rescaled(config.GetDuration(), currentCount, newCount)); });
            // Only the number is written; the load unit stays as the configuration has it.
            writes.Write("FixedLoad", portName, [&] { config.SetFixedLoad(static_cast<double>(newRate)); });
        });
    }
    writes.RaiseFirst();
}

}  // namespace zel::arp
