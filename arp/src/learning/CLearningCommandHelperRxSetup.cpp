// The receive side of L2 learning: the receive ports of the user's stream blocks gathered into tables,
// the learning stream blocks made from them, and their frame, load and burst settings and ports'
// generators set for learning. The user's stream blocks are only read.
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "Saturated16.h"
#include "model/CL2LearningConfig.h"

#include <core/CNetworkEndpoint.h>
#include <core/CPort.h>
#include <framework/CProject.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>

#include <string>

namespace zel::arp {
namespace {

using framework::CScriptable;
using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;
using framework::RelationType;
using framework::ScriptableVec;
using l2l3::CStreamBlock;

constexpr RelationType kChildren{0, framework::PARENT_CHILD};
constexpr RelationType kExpectedRxPorts{0, CStreamBlock::RELATION_EXPECTED_RX_PORT};
// Source and destination are named from the user's block. Learning turns them round: the
// destinations of that block become the senders.
constexpr RelationType kSourceBinding{0, CStreamBlock::RELATION_SOURCE_BINDING};
constexpr RelationType kDestinationBinding{0, CStreamBlock::RELATION_DESTINATION_BINDING};

// Returns null when the project has no such object; both callers turn that into a failure before
// using it.
CL2LearningConfig* FindConfig() {
    return framework::ScriptableCast<CL2LearningConfig>(
        framework::CProject::GetCurrentActiveInstance().GetObject(CL2LearningConfig::CLASS_ID));
}

std::string EncapNameOf(const CScriptable* endpoint) {
    const auto* typed = framework::ScriptableCast<core::CNetworkEndpoint>(endpoint);
    return typed ? typed->GetEncapName() : std::string();
}

// The expected receive ports of a raw block, or else every project port but its own transmit port.
ScriptableVec RawReceivePorts(const CStreamBlock& streamBlock, const core::CPort* txPort) {
    ScriptableVec candidates;
    streamBlock.GetObjects(candidates, 0, kExpectedRxPorts);
    // Expected ports are taken as they are, without filtering out the transmit port. The fallback
    // below does filter: with ports P1, P2 and P3 and transmit port P1 it gives P2 and P3.
    if (!candidates.empty()) return candidates;
    ScriptableVec projectPorts;
    framework::CProject::GetCurrentActiveInstance().GetObjects(projectPorts, core::CPort::CLASS_ID, kChildren);
    for (CScriptable* port : projectPorts)
        if (port != txPort) candidates.push_back(port);
    return candidates;
}

// The source endpoint a bound learning block sends to: the one of its name, or else the first of the
// destination endpoint's other names that the port's table holds.
CScriptable* LearningDestination(const CLearningCommandHelper::EncapNameMap& sources, const std::string& name,
                                 const HandleOrderedSet<CScriptable>& destinations) {
    // A direct match on the name settles the matter without looking at the destinations.
    if (auto found = sources.find(name); found != sources.end()) return found->second;
    if (destinations.empty()) return nullptr;
    // Just the first endpoint in the set's order is asked for its other names. If none of them is
    // in the table the result is null, which the caller reports as a missing name.
    const auto* first = framework::ScriptableCast<core::CNetworkEndpoint>(*destinations.begin());
    if (!first) return nullptr;
    for (const std::string& other : first->GetEncapNames())
        if (auto found = sources.find(other); found != sources.end()) return found->second;
    return nullptr;
}

// Not returning is what lets the caller dereference a found iterator right after the check.
[[noreturn]] void FailOnTable(const char* text) { FailLearning(LOG_WARN, Through::Plain, text); }

}  // namespace

// Sorts the user's blocks by receive port. A block without traffic paths goes into rxPortMap; a
// bound block goes into the three encap tables, keyed by port and then by encap name. The tables
// and counters are added to and not cleared, and CreateStrmBlkForL2RxLearning needs the tables
// filled together.
void CLearningCommandHelper::PrepareConfigForL2RxLearning(core::CPort* txPort, const StreamBlockSet& streamBlocks,
                                                          RxPortStreamBlockMap& rxPortMap,
                                                          EncapStreamBlockTable& encapStreamBlocks,
                                                          DstEncapTable& dstEncap, SrcEncapTable& srcEncap) {
    const auto logBoth = [](int level, const char* text, std::uint32_t handle) {
        Log(GetDevLogger(), level, text, handle);
        Log(GetUserLogger(), level, text, handle);
    };
    const char* const unsuitable = "Unsuitable port active phy for L2 Learning - ignored, handle ";
    for (CStreamBlock* streamBlock : streamBlocks) {
        if (!streamBlock) continue;
        if (streamBlock->GetTrafficPaths().empty()) {
            LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text,
                        "L2 Learning PrepareConfigForL2RxLearning: L2 learning on raw stream blocks\n");
            for (CScriptable* candidate : RawReceivePorts(*streamBlock, txPort)) {
                auto* port = framework::ScriptableCast<core::CPort>(candidate);
                if (!port) continue;
                if (!IsPortActivePhyL2LearningCapable(port->GetObjectHandle())) {
                    logBoth(LOG_ERROR, unsuitable, port->GetObjectHandle());
                    continue;
                }
                // A block can stand under several ports. With expected ports P1 and P2 it is
                // entered twice and later gets one learning block on each.
                InsertPort(rxPortMap, port)->second.insert(streamBlock);
            }
            continue;
        }
        ScriptableVec destinations;
        ScriptableVec sources;
        streamBlock->GetObjects(destinations, core::CNetworkEndpoint::CLASS_ID, kDestinationBinding);
        streamBlock->GetObjects(sources, core::CNetworkEndpoint::CLASS_ID, kSourceBinding);
        // The ports that already have this block's sources. It is new for each block, so another
        // block on the same port still adds its own.
        HandleOrderedSet<CScriptable> handled;
        for (CScriptable* endpoint : destinations) {
            // Counts destination endpoints of bound blocks, not blocks: 2 blocks with 3
            // destinations each add 6. An endpoint without a port also raises the ignored counter,
            // while one on an unsuitable port does not.
            ++m_totalNumStrBlkForL2RxLearning;
            const std::string name = EncapNameOf(endpoint);
            core::CPort* port = FindPortForEndPoint(endpoint);
            if (!port) {
                ++m_numStrBlkIgnoreL2RxLearning;
                logBoth(LOG_INFO, "Cannot perform L2 Learning on network endpoint - ignored, handle ",
                        endpoint->GetObjectHandle());
                continue;
            }
            if (!IsPortActivePhyL2LearningCapable(port->GetObjectHandle())) {
                logBoth(LOG_ERROR, unsuitable, port->GetObjectHandle());
                continue;
            }
            dstEncap[port][name].insert(endpoint);
            // Keeps the first block seen for a port and name. If B1 and B2 both reach name N on
            // one port, B1 is the original to copy from, but the endpoints of both are in the
            // destination table, so one learning block serves them all.
            encapStreamBlocks[port].emplace(name, streamBlock);
            if (!handled.insert(port).second) continue;
            // Creates the port's entry even when the block has no sources, so a port in the other
            // two tables is present here as well.
            EncapNameMap& firstSources = srcEncap[port];
            // The first source of each name wins; later ones with the same name are not entered.
            for (CScriptable* source : sources) firstSources.emplace(EncapNameOf(source), source);
        }
    }
}

// Makes one learning block for each pair of port and raw block, and one for each port and encap
// name of the bound blocks. A table that lacks a matching entry ends the method with a failure.
void CLearningCommandHelper::CreateStrmBlkForL2RxLearning(const RxPortStreamBlockMap& rxPortMap,
                                                          const EncapStreamBlockTable& encapStreamBlocks,
                                                          StreamBlockSet& txSet, const DstEncapTable& dstEncap,
                                                          const SrcEncapTable& srcEncap) {
    const CL2LearningConfig* config = FindConfig();
    if (!config) FailLearning(LOG_WARN, Through::Plain, "L2 learning: l2LearningConfig object is NULL\n");
    // Used for raw blocks; bound blocks pass false whatever the option says.
    const bool copyEncap = config->GetEncapOption() == CL2LearningConfig::USE_TX_ENCAP;
    for (const auto& [rxPort, streamBlocks] : rxPortMap)
        for (CStreamBlock* original : streamBlocks) {
            CStreamBlock* learning = CreateL2LearningStrmBlkOnRxPort(rxPort, original, copyEncap);
            // Entered right after creation, so that the caller's set already holds the block if a
            // later step throws.
            txSet.insert(learning);
            SetCreatedStreamBlockSameToOriginal(learning, original);
            CopyAndApplyModifierOnNewL2StrmBlk(original, learning, copyEncap);
        }
    for (const auto& [portObject, byName] : encapStreamBlocks) {
        auto* rxPort = framework::ScriptableCast<core::CPort>(portObject);
        for (const auto& [name, originalObject] : byName) {
            auto* original = framework::ScriptableCast<CStreamBlock>(originalObject);
            // The lookups repeat the keys under which PrepareConfigForL2RxLearning filled the
            // tables, so a miss means that the tables do not belong together.
            const auto dstPort = dstEncap.find(portObject);
            if (dstPort == dstEncap.end()) FailOnTable("Dst port is not found in Dst Encap Table\n");
            const auto dstNamed = dstPort->second.find(name);
            if (dstNamed == dstPort->second.end()) FailOnTable("Encap Name is not found in Dst Encap Table\n");
            const auto srcPort = srcEncap.find(portObject);
            if (srcPort == srcEncap.end()) FailOnTable("Dst port is not found in Src Encap Table\n");
            CScriptable* destination = LearningDestination(srcPort->second, name, dstNamed->second);
            if (!destination) FailOnTable("Encap Name is not found in Src Encap Table\n");
            CStreamBlock* learning = CreateL2LearningStrmBlkOnRxPort(rxPort, original, false);
            txSet.insert(learning);
            // The user's destinations on this port send to the user's source.
            for (CScriptable* source : dstNamed->second) learning->AddTrafficPath(*source, *destination);
            CopyAndApplyModifierOnNewL2StrmBlk(original, learning, false);
        }
    }
}

// Sets frame length, load and burst on the learning blocks, then changes the generator config of
// each port that carries one. The blocks come first because the generator step needs the flow
// count of the port.
void CLearningCommandHelper::SaveConfigGeneratorForL2RxLearning(std::uint32_t repeatCount, std::uint32_t rate,
                                                                const StreamBlockSet& txSet,
                                                                StreamBlockSet& createdSet,
                                                                GeneratorConfigMap& savedGenerators) {
    const CL2LearningConfig* config = FindConfig();
    if (!config)
        FailLearning(LOG_ERROR, Through::Error,
                     "L2 learning:Validate SaveConfigGeneratorForL2RxLearning: l2LearningConfig object is NULL\n");
    // With another frame size option the blocks keep the length they came with.
    if (config->GetL2FrameSize() == CL2LearningConfig::FIXED)
        for (CStreamBlock* learning : txSet) {
            learning->SetFrameLengthMode(CStreamBlock::FRAME_LENGTH_FIXED);
            learning->SetFixedFrameLength(Saturated16(config->GetL2FrameSizeFixed()));
        }
    // Comes after the frame length is set, so that the refresh sees it, and before the flows are
    // counted.
    RefreshStreamBlockSet(txSet);
    HandleOrderedMap<core::CPort, std::uint64_t> flowsByPort;
    for (CStreamBlock* learning : txSet) {
        learning->SetLoadUnit(CStreamBlock::LOAD_FRAMES_PER_SECOND);
        learning->SetBurstSize(Saturated16(repeatCount));
        learning->SetLoad(static_cast<double>(rate));
        createdSet.insert(learning);
        // The parent is the receive port the block was created on. A block whose parent is not a
        // port still gets its load and burst but leads to no generator change.
        auto* port = framework::ScriptableCast<core::CPort>(learning->GetParent());
        // The test avoids counting the flows again for a second block on the same port.
        if (port && !flowsByPort.contains(port)) flowsByPort.emplace(port, GetTotalNumberOfFlowsOnPort(port));
    }
    LogLearning(GetDevLogger(), LOG_INFO, Through::Text,
                "Save user's GeneratorConfig and set L2 learning needed GeneratorConfig");
    // Going by port and not by block changes each generator once. A second pass over the same port
    // would save the learning settings as if they were the user's.
    for (const auto& [port, flows] : flowsByPort) {
        CLearningCommon::GeneratorConfigLearning_t saved;
        SaveChangeGeneratorConfigForL2Learning(port, saved, flows, repeatCount, rate);
        InsertPortGeneratorConfigMap(savedGenerators, port, saved);
    }
}

void CLearningCommandHelper::RefreshStreamBlockSet(const StreamBlockSet& streamBlocks) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "RefreshStreamBlockSet");
    for (CStreamBlock* streamBlock : streamBlocks)
        if (streamBlock) streamBlock->Refresh();
}

// PrepareConfigForL2RxLearning just adds to these counters, so they have to be zeroed before a new
// setup or its numbers are added to those of the last one.
void CLearningCommandHelper::ResetL2RxLearningSetup() {
    m_numStrBlkIgnoreL2RxLearning = 0;
    m_totalNumStrBlkForL2RxLearning = 0;
}

}  // namespace zel::arp
