/*
 * Prepares a port and its stream blocks for sending L2 learning frames. Each block can be given
 * the configured fixed frame length and is added to the transmit set, then the port's generator
 * configuration is changed through the helper. Earlier settings go into the caller's maps.
 */
#include "CLearningCommandHelper.h"
#include "CLearningCommon.h"

#include "LearningLog.h"
#include "Saturated16.h"
#include "model/CL2LearningConfig.h"

#include <framework/CProject.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>

#include <cstdint>

namespace zel::arp {
namespace {

constexpr std::uint8_t kFrameSizeFixed = 1;

// The helper's generator set-up, for the learning-common object.
const CL2LearningConfig& L2LearningConfigOrFail() {
    // Asks for an active project before fetching it; no project and no configuration both end in
    // the one failure below.
    const CL2LearningConfig* config =
        framework::CProject::HasCurrentActiveInstance()
            ? framework::ScriptableCast<CL2LearningConfig>(
                  framework::CProject::GetCurrentActiveInstance().GetObject(CL2LearningConfig::CLASS_ID))
            : nullptr;
    if (!config)
        FailLearning(framework::LOG_ERROR, Through::Error, "L2 learning:Validate: l2LearningConfig object is NULL\n");
    return *config;
}

void SetFixedLearningFrameLength(l2l3::CStreamBlock& streamBlock, std::uint16_t length,
                                 CLearningCommon::StreamBlockConfigMap& savedFrameSettings) {
    // Must come before the setters. try_emplace keeps the first entry: a block at 512 bytes set to
    // 128 stays saved as 512 even if set up again.
    savedFrameSettings.try_emplace(&streamBlock,
                                   CLearningCommon::StreamBlockConfigLearning_t{streamBlock.GetFrameLengthMode(),
                                                                                streamBlock.GetFixedFrameLength()});
    streamBlock.SetFrameLengthMode(l2l3::CStreamBlock::FRAME_LENGTH_FIXED);
    streamBlock.SetFixedFrameLength(length);
}

}  // namespace

void CLearningCommon::TransmitSetupForL2TxLearning(core::CPort* port, const StreamBlockSet& streamBlocks,
                                                   std::uint32_t repeatCount, std::uint32_t rate,
                                                   GeneratorConfigMap& savedGeneratorConfigs,
                                                   StreamBlockConfigMap& savedFrameSettings,
                                                   StreamBlockSet& transmitSet, StreamBlockSet&) {
    const CL2LearningConfig& config = L2LearningConfigOrFail();
    const bool fixedFrameSize = config.GetL2FrameSize() == kFrameSizeFixed;
    // A configured 70000 becomes 65535.
    const std::uint16_t fixedLength = Saturated16(config.GetL2FrameSizeFixed());
    for (l2l3::CStreamBlock* streamBlock : streamBlocks) {
        // Null blocks are passed over here, not refused.
        if (!streamBlock) continue;
        if (fixedFrameSize) SetFixedLearningFrameLength(*streamBlock, fixedLength, savedFrameSettings);
        transmitSet.insert(streamBlock);
    }
    GeneratorConfigLearning_t saved;
    // The record goes through the helper before it is stored under the port, so these two calls
    // cannot change places.
    CLearningCommandHelper::SaveChangeGeneratorConfigForL2Learning(
        port, saved, CLearningCommandHelper::GetTotalNumberOfFlowsOnPort(port), repeatCount, rate);
    CLearningCommandHelper::InsertPortGeneratorConfigMap(savedGeneratorConfigs, port, saved);
}

}  // namespace zel::arp
