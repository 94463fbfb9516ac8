/*
 * Stops the generators of the ports that receive a set of stream blocks. The receive ports of all
 * blocks are first gathered into one set: from the block's port relation or the project for a raw
 * block, from the destination endpoints for a bound one. StopGeneratorOnPortSet then puts the
 * running generators into a single stop command and executes it once. A failure while gathering
 * therefore comes before any generator is stopped.
 */
#include "CLearningCommandHelper.h"
#include "CLearningCommon.h"

#include "LearningLog.h"
#include "PortGenerator.h"

#include <core/CNetworkEndpoint.h>
#include <core/CPort.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CGeneratorStopCommand.h>
#include <l2l3/CStreamBlock.h>

#include <string>
#include <vector>

namespace zel::arp {
namespace {

using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::RelationType;
using framework::ScriptableVec;
using PortSet = HandleOrderedSet<core::CPort>;

constexpr RelationType kChildren{0, framework::PARENT_CHILD};
constexpr RelationType kExpectedRxPorts{0, l2l3::CStreamBlock::RELATION_EXPECTED_RX_PORT};
constexpr RelationType kDestinationBinding{0, l2l3::CStreamBlock::RELATION_DESTINATION_BINDING};

const char* const kNoReceivePort = "L2 Learning: Validate on ProcessL2StreamBlockTransmitOnRxSide: portDst object is NULL";

// The helper's checks, for the receive side's stop.
struct Checks : CLearningCommandHelper {
    using CLearningCommandHelper::FindPortForEndPoint;
    using CLearningCommandHelper::ValidateNullObject;
};

// A null argument of the routine fails with the routine's text.
void ValidateArgument(const framework::CScriptable* object, const std::string& routine, const std::string& what) {
    // With routine "StopGeneratorOnPortSet" and what "generator" the text reads "L2 Learning:
    // Validate on StopGeneratorOnPortSet : generator object is NULL".
    Checks::ValidateNullObject(object, "L2 Learning: Validate on " + routine + " : " + what + " object is NULL\n",
                               nullptr);
}

template <typename... Parts>
void TellUser(const Parts&... parts) {
    LogLearning(NamedLogger<"user.command">(), LOG_INFO, Through::Text, parts...);
}

// A raw block reaches its expected receive ports or else every port of the project but the sending one.
void AddRawReceivePorts(const l2l3::CStreamBlock& streamBlock, const core::CPort* txPort, PortSet& rxPorts) {
    ScriptableVec candidates;
    streamBlock.GetObjects(candidates, 0, kExpectedRxPorts);
    // The project's ports are only a fallback. With ports 1, 2 and 3, sending on 1 and no expected
    // port, the result is 2 and 3; with 3 expected, it is 3 alone.
    if (candidates.empty()) {
        framework::CProject::GetCurrentActiveInstance().GetObjects(candidates, core::CPort::CLASS_ID, kChildren);
        // Only the fallback drops the sending port; one named as an expected receive port stays.
        std::erase(candidates, txPort);
    }
    for (framework::CScriptable* candidate : candidates) {
        auto* port = framework::ScriptableCast<core::CPort>(candidate);
        // Catches a candidate that does not cast to a port.
        Checks::ValidateNullObject(port, kNoReceivePort, nullptr);
        rxPorts.insert(port);
    }
}

void AddBoundReceivePorts(const l2l3::CStreamBlock& streamBlock, PortSet& rxPorts) {
    ScriptableVec endpoints;
    streamBlock.GetObjects(endpoints, core::CNetworkEndpoint::CLASS_ID, kDestinationBinding);
    for (const framework::CScriptable* endpoint : endpoints) {
        core::CPort* port = Checks::FindPortForEndPoint(endpoint);
        // One endpoint without a port fails the whole stop, not just its block.
        if (!port) FailLearning(LOG_ERROR, Through::Error, "Invalid Port \n");
        rxPorts.insert(port);
    }
}

}  // namespace

void CLearningCommon::StopL2LearningOnStreamBlockOnRxSide(core::CPort* port, const StreamBlockSet& streamBlocks) {
    const std::string routine = "StopL2LearningOnStreamBlockOnRxSide";
    ValidateArgument(port, routine, "port");
    // Shared by all blocks, so a port that several of them reach is handled once.
    PortSet rxPorts;
    for (const l2l3::CStreamBlock* streamBlock : streamBlocks) {
        ValidateArgument(streamBlock, routine, "streamBlock");
        // A block without traffic paths is treated as raw.
        if (streamBlock->GetTrafficPaths().empty())
            AddRawReceivePorts(*streamBlock, port, rxPorts);
        else
            AddBoundReceivePorts(*streamBlock, rxPorts);
    }
    if (rxPorts.empty()) return TellUser("Stop L2 Rx Learning - No Rx port to stop ...");
    StopGeneratorOnPortSet(rxPorts);
}

void CLearningCommon::StopGeneratorOnPortSet(const HandleOrderedSet<core::CPort>& ports) {
    const std::string routine = "StopGeneratorOnPortSet";
    // One command serves all ports; it is filled in the loop and executed after it.
    framework::CScriptableHolder<l2l3::CGeneratorStopCommand> stop =
        framework::CScriptableCreator::CreateOwned<l2l3::CGeneratorStopCommand>(nullptr, true, true, 0);
    for (const core::CPort* port : ports) {
        ValidateArgument(port, routine, "port");
        const l2l3::CGenerator* generator = FindPortGenerator(*port);
        // A port without a generator raises before Execute, so generators already added to the
        // list are not stopped either.
        ValidateArgument(generator, routine, "generator");
        // Skipped with a message, so a stopped generator is not an error.
        if (generator->GetState() == l2l3::CGenerator::STATE_STOPPED) {
            TellUser("Stop L2 learning: Generator is not running on ", port->GetDisplayName(),
                     " - No L2 learning to stop for it \n");
            continue;
        }
        TellUser("Stop L2 Rx learning: Add handle to the list of stop generator command on ", port->GetDisplayName());
        stop->GetGeneratorList().Add(generator->GetObjectHandle());
    }
    // With every generator already stopped the command is not executed at all.
    if (stop->GetGeneratorList().IsEmpty()) return TellUser("Stop L2 Learning - No generator is running ...");
    stop->Execute(false);
}

}  // namespace zel::arp
