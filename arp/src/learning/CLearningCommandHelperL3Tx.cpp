/*
 * Starts L3 learning from a port by borrowing the user's own stream blocks and generator config.
 * The settings are saved, replaced by bursts at the learning rate, applied to the IL and used to
 * start the generator, then put back whether or not the start worked. The order matters: save
 * before change, apply before start. A separate helper copies modifiers from a transmit block to a
 * receive block and turns destination address references into source ones, because the receive
 * side sends the other way.
 */
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "LearningPduFields.h"
#include "PortGenerator.h"
#include "Quietly.h"
#include "Saturated16.h"

#include <core/CPort.h>
#include <framework/LogLevel.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CModifier.h>
#include <l2l3/CStreamBlock.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_INFO;
using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;

const std::string kTxRoutine = "StartL3StreamBlockLearningOnTxSide";

// Holds what SetL3LearningFrameSettings overwrites, so a further setting changed there needs a
// field here and a line in PutBackFrame. The pointer is not owned; the block must outlive the
// record.
struct FrameSettings {
    CStreamBlock* streamBlock;
    std::uint16_t burstSize;
    double load;
    std::uint8_t loadUnit;
};

std::vector<FrameSettings> SaveFrameSettings(const CLearningCommandHelper::StreamBlockSet& streamBlocks) {
    std::vector<FrameSettings> saved;
    for (CStreamBlock* block : streamBlocks)
        saved.push_back({block, block->GetBurstSize(), block->GetLoad(), block->GetLoadUnit()});
    return saved;
}

void PutBackFrame(const FrameSettings& settings) {
    settings.streamBlock->SetBurstSize(settings.burstSize);
    settings.streamBlock->SetLoad(settings.load);
    settings.streamBlock->SetLoadUnit(settings.loadUnit);
}

void PutBackMode(framework::BLLLogger* dev, CGeneratorConfig& config, std::uint8_t durationMode) {
    LogLearning(dev, LOG_INFO, Through::Text, "Setting the GeneratorConfig back to the user's orginal duration mode");
    config.SetDurationMode(durationMode);
}

// The part of a reference up to and including its first dot; empty without one.
std::string HeaderPrefix(const std::string& reference) {
    // For "h1.a.b" the dot is at 2 and the result is "h1."; later dots play no part.
    const std::string::size_type dot = reference.find('.', 0);
    return dot == std::string::npos ? std::string() : reference.substr(0, dot + 1);
}

framework::ScriptableVec ModifierChildren(const CStreamBlock& streamBlock) {
    framework::ScriptableVec children;
    streamBlock.GetObjects(children, l2l3::CModifier::CLASS_ID);
    return children;
}

}  // namespace

// Walks from port to generator to config and checks each pointer before it is dereferenced. The
// result refers to the live object, not to a copy, so a caller that changes it has to put the old
// value back.
l2l3::CGeneratorConfig& CLearningCommandHelper::GetL3LearningGeneratorConfig(core::CPort* port,
                                                                            const std::string& routine,
                                                                            const char* configLine) {
    const std::string prefix = "arp:Validate on " + routine + ": ";
    ValidateNullObject(port, prefix + "port object is NULL", nullptr);
    const l2l3::CGenerator* generator = FindPortGenerator(*port);
    ValidateNullObject(generator, prefix + "generator object is NULL", nullptr);
    LogLearning(GetDevLogger(), LOG_INFO, Through::Text, "Getting the GeneratorConfig from Generator");
    auto* config = dynamic_cast<CGeneratorConfig*>(generator->GetObject(CGeneratorConfig::CLASS_ID));
    ValidateNullObject(config, prefix + "generator config object is NULL", nullptr);
    LogLearning(GetDevLogger(), LOG_INFO, Through::Text, configLine);
    return *config;
}

// A count of 4 gives a burst size of 5. The sum is made in 64 bits because 4294967295 + 1 would
// wrap to 0 in 32, and Saturated16 then fits it to the 16-bit setting.
void CLearningCommandHelper::SetL3LearningFrameSettings(l2l3::CStreamBlock& streamBlock, unsigned int rate,
                                                        unsigned int count) {
    // One more frame than the count.
    streamBlock.SetBurstSize(Saturated16(std::uint64_t{count} + 1));
    streamBlock.SetLoad(static_cast<double>(rate));
    streamBlock.SetLoadUnit(CStreamBlock::LOAD_FRAMES_PER_SECOND);
}

bool CLearningCommandHelper::StartL3StreamBlockLearningOnTxSide(core::CPort* port, StreamBlockSet& streamBlocks,
                                                                unsigned int rate, unsigned int count) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, kTxRoutine);
    // A null entry sorts first: it is refused before anything changes.
    for (const CStreamBlock* block : streamBlocks)
        ValidateNullObject(block, "arp:Validate on " + kTxRoutine + ": streamBlock object is NULL", nullptr);
    CGeneratorConfig& config = GetL3LearningGeneratorConfig(port, kTxRoutine, "Getting the GeneratorConfig");
    const std::string portName = port->GetDisplayName();
    const std::uint8_t durationMode = config.GetDurationMode();
    // Taken before the first setter, so that it holds the user's values, and outside the try
    // block, because both the catch and the normal path need it.
    const std::vector<FrameSettings> saved = SaveFrameSettings(streamBlocks);
    try {
        LogLearning(GetDevLogger(), LOG_INFO, Through::Text, "Setting the GeneratorConfig");
        config.SetDurationMode(CGeneratorConfig::DURATION_BURSTS);
        for (CStreamBlock* block : streamBlocks) SetL3LearningFrameSettings(*block, rate, count);
        LogLearning(GetDevLogger(), LOG_INFO, Through::Text, "Start l3 learning: Apply stream block to IL on ",
                    portName);
        // Has to follow the setters and come before the start, so that the generator runs with the
        // learning settings.
        ApplyToIL();
        LogLearning(GetDevLogger(), LOG_INFO, Through::Text, "Start l3 learning: Start generator on ", portName);
        StartGeneratorOnPort(port);
    } catch (...) {
        // Each setting is tried, whatever the others do.
        for (const FrameSettings& settings : saved) Quietly([&] { PutBackFrame(settings); });
        Quietly([&] { PutBackMode(GetDevLogger(), config, durationMode); });
        throw;
    }
    // Stands after the try block, so an exception here goes straight to the caller without a
    // second round of restoring. Just the objects are put back; ApplyToIL is not called again.
    for (const FrameSettings& settings : saved) PutBackFrame(settings);
    PutBackMode(GetDevLogger(), config, durationMode);
    return true;
}

void CLearningCommandHelper::CopyAndApplyModifierOnNewStreamBlock(l2l3::CStreamBlock* txStreamBlock,
                                                                  l2l3::CStreamBlock* rxStreamBlock) {
    const std::string prefix = "arp:Validate on CopyAndApplyModifierOnNewStreamBlock: ";
    ValidateNullObject(txStreamBlock, prefix + "txStreamBlock is NULL", nullptr);
    ValidateNullObject(rxStreamBlock, prefix + "rxStreamBlock is NULL", nullptr);
    const std::size_t copied = ModifierChildren(*txStreamBlock).size();
    if (copied == 0) return;
    rxStreamBlock->CopyModifiers(*txStreamBlock);
    const framework::ScriptableVec modifiers = ModifierChildren(*rxStreamBlock);
    // If 2 modifiers were to be copied and the receive block now holds 3, the copies cannot be
    // told from the rest, so no reference is changed.
    if (modifiers.empty() || modifiers.size() != copied) return;
    for (framework::CScriptable* object : modifiers) {
        auto* modifier = dynamic_cast<l2l3::CModifier*>(object);
        if (!modifier) return;
        const std::string reference = modifier->GetOffsetReference();
        // Keeping the prefix leaves the modifier on the same header: "h1." plus the destination
        // field becomes "h1." plus the source field. References to other fields stay as copied.
        if (IsModifierAppliedOnHeaderField(rxStreamBlock, "ipv4:IPv4", "." + pdu_names::kDestAddr, reference))
            modifier->SetOffsetReference(HeaderPrefix(reference) + pdu_names::kSourceAddr);
        else if (IsModifierAppliedOnHeaderField(rxStreamBlock, "ethernet:EthernetII", "." + pdu_names::kDstMac,
                                                reference))
            modifier->SetOffsetReference(HeaderPrefix(reference) + pdu_names::kSrcMac);
    }
}

}  // namespace zel::arp
