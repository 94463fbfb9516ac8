/*
 * Works out which ports take part in L2 learning for a command's handle list, and stops the
 * generators on a set of ports. The transmit half turns listed ports and stream blocks into a set
 * of port-level stream blocks plus their ports. The receive half starts from that same stream
 * block set, so it has to run second. Every step only inserts into sets the caller owns, so a
 * failure midway leaves the earlier insertions in place. Unsuitable ports and blocks are logged
 * and passed over, while broken handles end the work with a reason in the error stream.
 */
#include "LearningCommonUtils.h"

#include "LogCall.h"
#include "learning/CLearningCommandHelper.h"
#include "learning/PortGenerator.h"

#include <core/CNetworkEndpoint.h>
#include <core/CPort.h>
#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CGeneratorStopCommand.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/FindPortForEndPoint.h>

namespace zel::arp {
namespace {

using framework::CScriptable;
using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::RelationType;
using framework::ScriptableCast;
using framework::ScriptableVec;
using HandleSet = CLearningCommonUtils::HandleSet;

constexpr RelationType kChildren{0, framework::PARENT_CHILD};
constexpr RelationType kExpectedRxPorts{0, l2l3::CStreamBlock::RELATION_EXPECTED_RX_PORT};
constexpr RelationType kDestinationBinding{0, l2l3::CStreamBlock::RELATION_DESTINATION_BINDING};
constexpr int kAfterStopMs = 500;

constexpr LogToBoth<"content.learning.CommonLearningUtils", "user.arpnd.CommonLearningUtils"> Both;

// The helper's checks of ports and stream blocks, for the functions of this file.
struct Checks : CLearningCommandHelper {
    using CLearningCommandHelper::IsPortActivePhyL2LearningCapable;
    using CLearningCommandHelper::IsRawCustomStrmBlk;
};

// Null both for a handle that finds nothing and for an object of another class, so callers need a
// single null test.
template <typename T>
T* Find(std::uint32_t handle) {
    return ScriptableCast<T>(framework::CHandleRegistry::Instance().Find(handle));
}

// Logs a port learning cannot run on.
bool IsCapablePort(std::uint32_t port) {
    // False tells the caller to skip this port and go on; it does not become an error of the
    // command.
    if (Checks::IsPortActivePhyL2LearningCapable(port)) return true;
    Both(LOG_ERROR, "Unsuitable port active phy for L2 Learning - ignored, port handle ", port);
    return false;
}

// Inserting into both sets here keeps allPorts a superset of the transmit and receive ports. A
// port may sit in both sides, and repeats collapse in the sets.
void AddPort(std::uint32_t port, HandleSet& allPorts, HandleSet& sidePorts) {
    allPorts.insert(port);
    sidePorts.insert(port);
}

// ---- the transmit half

void AddTxPort(const core::CPort& port, HandleSet& streamBlocks, HandleSet& allPorts, HandleSet& txPorts) {
    if (!IsCapablePort(port.GetObjectHandle())) return;
    // Growth of the set shows whether the port contributed a block. With two usable blocks the
    // size goes from 0 to 2 and the port is added; if the port is listed again it stays at 2 and
    // nothing is added, which is harmless because the first pass already entered the port. A port
    // without usable blocks stays out of txPorts.
    const std::size_t before = streamBlocks.size();
    CLearningCommonUtils::AddActiveNonCustomRawSBOnPortToSet(&port, streamBlocks);
    if (streamBlocks.size() > before) AddPort(port.GetObjectHandle(), allPorts, txPorts);
}

// True also covers a block that was skipped, so the caller carries on with the next handle. Only a
// port-level block without a parent port gives false.
bool AddTxStreamBlock(const l2l3::CStreamBlock& streamBlock, HandleSet& streamBlocks, HandleSet& allPorts,
                      HandleSet& txPorts, std::ostringstream& errors) {
    const std::uint32_t handle = streamBlock.GetObjectHandle();
    if (!streamBlock.GetActive()) {
        Both(LOG_DEBUG, "Streamblock inactive - ignored, handle: ", handle);
        return true;
    }
    if (Checks::IsRawCustomStrmBlk(handle)) {
        Both(LOG_ERROR, "Cannot perform L2 Learning on raw custom streamblock - ignored, handle:", handle);
        return true;
    }
    // One listed block can bring in several ports. If a project-level block yields block 11 on
    // port 1 and block 12 on port 2, and 12 is inactive, only 11 and port 1 are entered. That is
    // why the active flag is tested again for each port-level block.
    ScriptableVec portBlocks;
    CLearningCommonUtils::GetPortStreamBlocks(&streamBlock, portBlocks);
    for (const CScriptable* object : portBlocks) {
        const auto* portBlock = ScriptableCast<l2l3::CStreamBlock>(object);
        if (!portBlock) continue;
        const core::CPort* port = CLearningCommonUtils::GetStreamBlockParentPort(portBlock);
        if (!port) {
            errors << "Stream Block ( " << portBlock->GetName() << " ) has invalid parent port";
            return false;
        }
        if (!IsCapablePort(port->GetObjectHandle()) || !portBlock->GetActive()) continue;
        streamBlocks.insert(portBlock->GetObjectHandle());
        AddPort(port->GetObjectHandle(), allPorts, txPorts);
    }
    return true;
}

// ---- the receive half

// The ports a raw stream block is to reach: its expected receive ports as they are, or else every
// port of the project but its own.
ScriptableVec RawReceivePorts(const l2l3::CStreamBlock& streamBlock) {
    // Expected receive ports replace the project-wide choice entirely, they do not add to it.
    // Without them, a block on port 2 in a project with ports 1, 2 and 3 gets ports 1 and 3. The
    // relation is read with class 0 instead of the port class, so the caller checks each object's
    // type.
    ScriptableVec candidates;
    streamBlock.GetObjects(candidates, 0, kExpectedRxPorts);
    if (!candidates.empty()) return candidates;
    const CScriptable* ownPort = streamBlock.GetParent();
    ScriptableVec projectPorts;
    framework::CProject::GetCurrentActiveInstance().GetObjects(projectPorts, core::CPort::CLASS_ID, kChildren);
    for (CScriptable* port : projectPorts)
        if (port != ownPort) candidates.push_back(port);
    return candidates;
}

// An object that is not a port ends the loop with false, whereas a port that cannot learn is just
// logged and skipped. Ports entered before the failure remain.
bool AddRawRxPorts(const l2l3::CStreamBlock& streamBlock, HandleSet& allPorts, HandleSet& rxPorts,
                   std::ostringstream& errors) {
    for (const CScriptable* candidate : RawReceivePorts(streamBlock)) {
        if (!candidate->IsTypeOf(core::CPort::CLASS_ID)) {
            errors << "Invalid port handle" << candidate->GetObjectHandle() << ' ';
            return false;
        }
        if (IsCapablePort(candidate->GetObjectHandle())) AddPort(candidate->GetObjectHandle(), allPorts, rxPorts);
    }
    return true;
}

bool AddBoundRxPorts(const l2l3::CStreamBlock& streamBlock, HandleSet& allPorts, HandleSet& rxPorts,
                     std::ostringstream& errors) {
    ScriptableVec destinations;
    streamBlock.GetObjects(destinations, 0, kDestinationBinding);
    for (const CScriptable* endpoint : destinations) {
        if (!endpoint->IsTypeOf(core::CNetworkEndpoint::CLASS_ID)) {
            errors << "Invalid network endpoint handle" << endpoint->GetObjectHandle() << ' ';
            return false;
        }
        // A valid endpoint may still lead to no port; that is logged and the other destinations
        // are still used, unlike the wrong class above, which fails the call.
        const core::CPort* port = l2l3::FindPortForEndPoint(endpoint);
        if (!port) {
            Both(LOG_ERROR, "Cannot perform L2 Learning on network endpoint - ignored, handle",
                 endpoint->GetObjectHandle());
            continue;
        }
        if (IsCapablePort(port->GetObjectHandle())) AddPort(port->GetObjectHandle(), allPorts, rxPorts);
    }
    return true;
}

// ---- the generator stop

// Adds the running generators of the ports to the stop command; false, nothing added, for a port that
// is missing or has no generator.
bool ListRunningGenerators(const HandleSet& ports, l2l3::CGeneratorStopCommand& stop, std::ostringstream& errors) {
    for (const std::uint32_t handle : ports) {
        const auto* port = Find<core::CPort>(handle);
        if (!port) {
            errors << "Port ( " << handle << " ) has invalid handle";
            return false;
        }
        const l2l3::CGenerator* generator = FindPortGenerator(*port);
        if (!generator) {
            errors << "Port ( " << handle << " ) gets invalid generator";
            return false;
        }
        // Any state other than stopped counts as running, so a generator in a transitional state
        // is put on the list too.
        if (generator->GetState() != l2l3::CGenerator::STATE_STOPPED)
            stop.GetGeneratorList().Add(generator->GetObjectHandle());
    }
    return true;
}

}  // namespace

bool CLearningCommonUtils::GetPortSetForL2Learning(const HandleCollection& handles, framework::ClassId,
                                                   std::uint16_t option, HandleSet& allPorts, HandleSet& txPorts,
                                                   HandleSet& rxPorts, std::ostringstream& errors) {
    constexpr std::uint16_t kRxOnly = 1;
    constexpr std::uint16_t kTxRx = 2;
    HandleSet streamBlocks;
    // The local block set filled here is the receive half's only input, so a transmit failure
    // returns before that half runs.
    if (!GetPortSetForL2LearningTx(handles, streamBlocks, allPorts, txPorts, errors)) return false;
    // Any other option, such as 0, means transmit only: the call succeeds and rxPorts is left as
    // it came in.
    if (option != kRxOnly && option != kTxRx) return true;
    return GetPortSetForL2LearningRx(streamBlocks, allPorts, rxPorts, errors);
}

bool CLearningCommonUtils::GetPortSetForL2LearningTx(const HandleCollection& handles, HandleSet& streamBlocks,
                                                     HandleSet& allPorts, HandleSet& txPorts,
                                                     std::ostringstream& errors) {
    // An empty list is an error here; it does not fall back to the active ports as the grouping by
    // port does.
    if (handles.IsEmpty()) {
        errors << "No objects provided with request.";
        return false;
    }
    // Handles are taken in list order and the first bad one ends the call. For a usable port
    // followed by an unknown handle the result is false, yet the port and its blocks stay in the
    // sets.
    for (const std::uint32_t handle : handles.GetVector()) {
        // Looked up without a class first, so that an unknown handle and an object of the wrong
        // kind give different reasons.
        const CScriptable* object = framework::CHandleRegistry::Instance().Find(handle);
        if (!object) {
            errors << "Invalid handle in input list";
            return false;
        }
        if (const auto* port = ScriptableCast<core::CPort>(object)) {
            AddTxPort(*port, streamBlocks, allPorts, txPorts);
        } else if (const auto* streamBlock = ScriptableCast<l2l3::CStreamBlock>(object)) {
            if (!AddTxStreamBlock(*streamBlock, streamBlocks, allPorts, txPorts, errors)) return false;
        } else {
            errors << "Invalid handle ( " << object->GetName() << " ) detected in handle argument list";
            return false;
        }
    }
    return true;
}

bool CLearningCommonUtils::GetPortSetForL2LearningRx(const HandleSet& streamBlocks, HandleSet& allPorts,
                                                     HandleSet& rxPorts, std::ostringstream& errors) {
    for (const std::uint32_t handle : streamBlocks) {
        const auto* streamBlock = Find<l2l3::CStreamBlock>(handle);
        if (!streamBlock) {
            errors << "Invalid stream Block handle" << handle << ' ';
            return false;
        }
        // A block with no traffic paths is treated as raw and one with any as bound; this alone
        // decides where its receive ports come from.
        const bool added = streamBlock->GetTrafficPaths().empty()
                               ? AddRawRxPorts(*streamBlock, allPorts, rxPorts, errors)
                               : AddBoundRxPorts(*streamBlock, allPorts, rxPorts, errors);
        if (!added) return false;
    }
    return true;
}

void CLearningCommonUtils::AddActiveNonCustomRawSBOnPortToSet(const core::CPort* port, HandleSet& streamBlocks) {
    // Accepting null lets the handle overload below pass on a failed lookup unchecked.
    if (!port) return;
    ScriptableVec children;
    port->GetObjects(children, l2l3::CStreamBlock::CLASS_ID, kChildren);
    for (const CScriptable* child : children)
        if (child->GetActive() && !Checks::IsRawCustomStrmBlk(child->GetObjectHandle()))
            streamBlocks.insert(child->GetObjectHandle());
}

void CLearningCommonUtils::AddActiveNonCustomRawSBOnPortToSet(std::uint32_t port, HandleSet& streamBlocks) {
    AddActiveNonCustomRawSBOnPortToSet(Find<core::CPort>(port), streamBlocks);
}

bool CLearningCommonUtils::StopGeneratorOnPortSet(const HandleSet& ports, std::ostringstream& errors) {
    framework::CScriptableHolder<l2l3::CGeneratorStopCommand> stop =
        framework::CScriptableCreator::CreateOwned<l2l3::CGeneratorStopCommand>(nullptr, true, true, 0);
    // Leaving before Execute matters: generators of ports earlier in the set may already be on the
    // list when a later port fails, and none of them may be stopped then.
    if (!ListRunningGenerators(ports, *stop, errors)) return false;
    // Nothing is running, so both the command and the wait after it are skipped.
    if (stop->GetGeneratorList().IsEmpty()) return true;
    // The wait follows Execute inside the block, so a failed stop returns at once without it. Only
    // command errors become a reason and a false result; other exceptions pass through to the
    // caller.
    try {
        stop->Execute(false);
        framework::CTaskManager::Instance().CtmYield(kAfterStopMs, nullptr, false);
    } catch (const framework::CCommandErrorException& error) {
        errors << "GeneratorStop Command error: " << '\n' << error.what() << '\n';
        return false;
    }
    return true;
}

}  // namespace zel::arp
