/*
 * Runs layer 3 learning for stream blocks on the transmit side, the receive side or both, and
 * reports the result as the command's status. For the receive side it makes at most one learning
 * block per port in a run, with addresses and bindings reversed, switches the port generators to
 * bursts, applies the configuration, starts the generators and then undoes the changes. The
 * caller's collections carry ports and blocks between these steps, and a map shared by all runs
 * keeps the original duration modes until they are put back. Errors travel as exceptions, so each
 * stage cleans up its own changes before rethrowing.
 */
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "Quietly.h"

#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CPort.h>
#include <core/CResultDataSet.h>
#include <core/CResultQuery.h>
#include <framework/CCommand.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/CScriptableHolder.h>
#include <framework/LogLevel.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>

namespace zel::arp {
namespace {

using framework::CScriptable;
using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using l2l3::CStreamBlock;

constexpr int kL3LearningMode = 2;
// Values of the learning option in DoVerification. They are separate from the layer 3 mode above,
// although both use 2.
constexpr int kTxSideOnly = 0;
constexpr int kRxSideOnly = 1;
constexpr int kBothSides = 2;
constexpr int kIpv4 = 1;
// The network blocks, which the host stand-in does not model, by their host ids; its IPv4 and IPv6
// interfaces are the endpoints its traffic paths name.
constexpr framework::ClassId kIpv4NetworkBlock = 0x0101C000;
constexpr framework::ClassId kIpv6NetworkBlock = 0x0101D000;
constexpr framework::RelationType kExpectedRxPort{0, CStreamBlock::RELATION_EXPECTED_RX_PORT};
constexpr framework::RelationType kSourceBinding{0, CStreamBlock::RELATION_SOURCE_BINDING};
constexpr framework::RelationType kDestinationBinding{0, CStreamBlock::RELATION_DESTINATION_BINDING};

const std::string kRxSide = "arp:Validate on CreateStreamBlockonRxSide: ";
const std::string kCreateRoutine = "CreateStreamBlockonRxSide";
const std::string kRestoreRoutine = "StartL3StreamBlockLearningOnRxSide";

// The receive ports' duration modes from before CreateStreamBlockonRxSide changed them, by port handle,
// until they are put back.
std::map<framework::StcHandle, std::uint8_t>& RecordedDurationModes() {
    // One map for the whole process, so a mode recorded by one call can be put back by a later
    // one. Keys are object handles, not port pointers.
    static std::map<framework::StcHandle, std::uint8_t> modes;
    return modes;
}

// Class ids are compared for equality, so an endpoint of a class derived from one of these is not
// accepted.
bool IsIpEndpoint(const CScriptable& endpoint) {
    for (const framework::ClassId id :
         {kIpv4NetworkBlock, kIpv6NetworkBlock, core::CIpv4If::CLASS_ID, core::CIpv6If::CLASS_ID})
        if (endpoint.GetClassId() == id) return true;
    return false;
}

// The endpoint a path names; null, after the debug line, for none.
CScriptable* PathEndpoint(framework::StcHandle handle, const char* side, Through format, const char* parameter) {
    CScriptable* endpoint = framework::CHandleRegistry::Instance().Find(handle);
    if (!endpoint) {
        LogLearning(NamedLogger<"content.learning.arp">(), LOG_DEBUG, format, kRxSide, "there is no ", side,
                    " binding on this stream block\n");
        return nullptr;
    }
    // An endpoint that does not exist is tolerated with a debug line, but one of the wrong class
    // ends the run.
    if (!IsIpEndpoint(*endpoint))
        FailLearning(LOG_ERROR, Through::Error,
                     kRxSide + "since " + parameter +
                         " is not a type of CORE_Ipv4NetworkBlock or CORE_Ipv6NetworkBlock\n");
    return endpoint;
}

// Bound the other way round: the transmit path's destination is the learning block's source.
void BindSwapped(CStreamBlock& learning, CScriptable* source, CScriptable* destination) {
    // For a transmit path from A to B the learning block gets a path from B to A. When only one
    // end is known no path can be made, so that end is bound alone under the opposite relation;
    // with neither, nothing is bound.
    if (source && destination) return learning.AddTrafficPath(*destination, *source);
    if (destination) learning.AddObject(*destination, kSourceBinding);
    if (source) learning.AddObject(*source, kDestinationBinding);
}

// The output collections a receive-side run fills.
struct RxOutputs {
    CLearningCommandHelper::PortSet& rxPorts;
    CLearningCommandHelper::StreamBlockSet& createdStreamBlocks;
    CLearningCommandHelper::PortStreamBlockSetMap& rxPortStreamBlocks;
};

// The output collections as they were before a run.
class RxOutputsSnapshot {
public:
    // Full copies are taken, so the snapshot has to be made before the run adds its first entry.
    explicit RxOutputsSnapshot(const RxOutputs& outputs)
        : m_outputs(outputs), m_rxPorts(outputs.rxPorts), m_created(outputs.createdStreamBlocks),
          m_rxPortStreamBlocks(outputs.rxPortStreamBlocks) {}

    // The stream blocks made since are deleted and the collections given back their entries.
    void Restore() {
        // The blocks to delete are those in the live collection but not in the copy, so this loop
        // must run before the collection is overwritten. Blocks that were there before the run are
        // left alone.
        for (CStreamBlock* block : m_outputs.createdStreamBlocks)
            if (block && !m_created.contains(block)) block->MarkDelete(true, true);
        m_outputs.rxPorts = m_rxPorts;
        m_outputs.createdStreamBlocks = m_created;
        m_outputs.rxPortStreamBlocks = m_rxPortStreamBlocks;
    }

private:
    // A reference, so the RxOutputs object must outlive the snapshot.
    const RxOutputs& m_outputs;
    CLearningCommandHelper::PortSet m_rxPorts;
    CLearningCommandHelper::StreamBlockSet m_created;
    CLearningCommandHelper::PortStreamBlockSetMap m_rxPortStreamBlocks;
};

// The four records belong together: byPort lets later paths and stream blocks of the run reuse the
// block, createdStreamBlocks drives its frame settings and deletion, rxPorts decides which
// generators are changed and started, and rxPortStreamBlocks ties the block to its port.
void EnterLearningBlock(CStreamBlock& learning, core::CPort& rxPort, const RxOutputs& outputs,
                        CLearningCommandHelper::RxStreamBlockByPort& byPort) {
    byPort[&rxPort] = &learning;
    outputs.createdStreamBlocks.insert(&learning);
    outputs.rxPorts.insert(&rxPort);
    outputs.rxPortStreamBlocks[&rxPort].insert(&learning);
}

// Makes these members of the base class callable from the free functions in this namespace; it is
// never instantiated here.
struct Helper : CLearningCommandHelper {
    using CLearningCommandHelper::CreateStreamBlockOnRxPort;
    using CLearningCommandHelper::FindPortForEndPoint;
    using CLearningCommandHelper::GetDestinationPortWithTrafficPath;
    using CLearningCommandHelper::GetL3LearningGeneratorConfig;
    using CLearningCommandHelper::GetSourcePortWithTrafficPath;
    using CLearningCommandHelper::ValidateNullObject;
};

// What one CreateStreamBlockonRxSide run keeps: at most one learning block per receive port.
struct RxLearningRun {
    CLearningCommandHelper::StreamBlockSet& txStreamBlocks;
    const RxOutputs& outputs;
    CLearningCommandHelper::RxStreamBlockByPort byPort;
    // Ports already handed to LearningBlockOn in this run, including one whose block is still
    // being made; byPort lists a port only once its block is complete.
    CLearningCommandHelper::PortSet met;
};

CStreamBlock& LearningBlockOn(core::CPort* rxPort, CStreamBlock* streamBlock, RxLearningRun& run) {
    Helper::ValidateNullObject(rxPort, kRxSide + "portDst is NULL", nullptr);
    // The insert reports false for a port seen earlier, and creation is then not allowed. If two
    // transmit blocks expect port P, the first call makes the block and the second must find it in
    // byPort; null would be refused below.
    const bool metBefore = !run.met.insert(rxPort).second;
    CStreamBlock* learning = Helper::CreateStreamBlockOnRxPort(
        rxPort, streamBlock, run.txStreamBlocks, run.outputs.rxPorts, run.outputs.createdStreamBlocks,
        run.outputs.rxPortStreamBlocks, run.byPort, metBefore);
    Helper::ValidateNullObject(learning, kRxSide + "streamBlockLearningRx is NULL", nullptr);
    return *learning;
}

void MakeRawLearningBlocks(CStreamBlock* streamBlock, RxLearningRun& run) {
    LogLearning(NamedLogger<"content.learning.arp">(), LOG_DEBUG, Through::Text, kRxSide,
                "there is no binding on this stream block\n");
    framework::ScriptableVec rxPorts;
    streamBlock->GetObjects(rxPorts, 0, kExpectedRxPort);
    // An object that is not a port becomes null in the cast and is refused by LearningBlockOn. A
    // stream block without expected ports gets no learning block.
    for (CScriptable* rxPort : rxPorts) LearningBlockOn(dynamic_cast<core::CPort*>(rxPort), streamBlock, run);
}

// The ports come from the first path for every path; the endpoints from each path.
void MakeBoundLearningBlocks(CStreamBlock* streamBlock, RxLearningRun& run) {
    const std::vector<l2l3::StreamBlockTrafficPath>& paths = streamBlock->GetTrafficPaths();
    // With paths A to B and C to D, both rounds use the port found for B. The first makes the
    // learning block and binds B to A; the second reuses that block and adds D to C.
    for (const l2l3::StreamBlockTrafficPath& path : paths) {
        // The source port is only checked, not used further: a path whose sending side has no port
        // ends the run before a block is made for it.
        Helper::ValidateNullObject(Helper::GetSourcePortWithTrafficPath(paths), kRxSide + "portSrc is NULL", nullptr);
        CScriptable* source = PathEndpoint(path.GetSrc(), "source", Through::Text, "deviceParamSrc");
        core::CPort* rxPort = Helper::GetDestinationPortWithTrafficPath(paths);
        Helper::ValidateNullObject(rxPort, kRxSide + "portDst is NULL", nullptr);
        // Looked up before LearningBlockOn is called, so an endpoint of the wrong class is refused
        // before a block is made for this path.
        CScriptable* destination = PathEndpoint(path.GetDst(), "destination", Through::Error, "deviceParamDst");
        BindSwapped(LearningBlockOn(rxPort, streamBlock, run), source, destination);
    }
}

using PathEnd = framework::StcHandle (l2l3::StreamBlockTrafficPath::*)() const;

core::CPort* PortOfFirstPath(const std::vector<l2l3::StreamBlockTrafficPath>& paths, const std::string& routine,
                             PathEnd end) {
    LogLearning(NamedLogger<"content.learning.arp">(), LOG_DEBUG, Through::Text, routine);
    // The check has to come before front(), which is undefined on an empty vector.
    if (paths.empty())
        FailLearning(LOG_ERROR, Through::Error, "arp:Validate on " + routine + ": there is no traffic path\n");
    // The member pointer picks the end of the path, so source and destination lookups share this
    // code and differ only in the getter and the logged name.
    return Helper::FindPortForEndPoint(framework::CHandleRegistry::Instance().Find((paths.front().*end)()));
}

void MakeRxLearningBlocks(CStreamBlock* streamBlock, RxLearningRun& run) {
    Helper::ValidateNullObject(streamBlock, kRxSide + "streamBlock is NULL", nullptr);
    if (streamBlock->GetTrafficPaths().empty()) return MakeRawLearningBlocks(streamBlock, run);
    MakeBoundLearningBlocks(streamBlock, run);
}

void PutBackDurationMode(core::CPort* port) {
    l2l3::CGeneratorConfig& config =
        Helper::GetL3LearningGeneratorConfig(port, kRestoreRoutine, "Setting the GeneratorConfig");
    const auto recorded = RecordedDurationModes().find(port->GetObjectHandle());
    // Nothing recorded means this port's mode was not changed or has already been put back, so it
    // is left as it is. That makes a second call for the same port harmless.
    if (recorded == RecordedDurationModes().end()) return;
    config.SetDurationMode(recorded->second);
    // Erased only after the mode was set. If setting it raises, the record stays and a later call
    // can still restore the original mode.
    RecordedDurationModes().erase(recorded);
}

// A port that cannot have its mode back keeps no other port from getting its own; the first failure
// is raised after them.
void PutBackDurationModes(const CLearningCommandHelper::PortSet& rxPorts) {
    std::exception_ptr failure;
    for (core::CPort* port : rxPorts) {
        try {
            PutBackDurationMode(port);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

// Marked deleted and taken out of the collections: a block the host frees at its next safe point must
// not stay where a later run still orders by it.
void DropLearningBlocks(CLearningCommandHelper::StreamBlockSet& createdStreamBlocks,
                        CLearningCommandHelper::PortStreamBlockSetMap& rxPortStreamBlocks) {
    for (CStreamBlock* block : createdStreamBlocks)
        if (block) block->MarkDelete(true, true);
    for (auto entry = rxPortStreamBlocks.begin(); entry != rxPortStreamBlocks.end();) {
        // The lookup needs createdStreamBlocks intact, which is why it is cleared last. Blocks
        // under a port that are not in that set stay.
        std::erase_if(entry->second, [&](CStreamBlock* block) { return createdStreamBlocks.contains(block); });
        // Erasing invalidates the current iterator, so the loop goes on from the one erase
        // returns. Ports left without blocks lose their entry.
        entry = entry->second.empty() ? rxPortStreamBlocks.erase(entry) : std::next(entry);
    }
    createdStreamBlocks.clear();
}

}  // namespace

void CLearningCommandHelper::DoVerification(core::CPort* port, framework::CCommand* command,
                                            StreamBlockSet& txStreamBlocks, PortSet& rxPorts,
                                            StreamBlockSet& createdStreamBlocks,
                                            PortStreamBlockSetMap& rxPortStreamBlocks, unsigned int rate,
                                            unsigned int count, int option, int l3Mode, bool createOnRx) {
    LogLearning(GetDevLogger(), LOG_INFO, Through::Text, "DoVerification on StreamBlock");
    // In any other layer 3 mode nothing is checked or run, and the command's status is not
    // touched.
    if (l3Mode != kL3LearningMode) return;
    const std::string prefix = "arp:Validate on DoVerification: ";
    // The command is checked first because the later checks pass it on.
    ValidateNullObject(command, prefix + "command object is NULL", nullptr);
    ValidateNullObject(port, prefix + "port object is NULL", command);
    // An unknown option is refused before the result data set is created, so nothing is left under
    // the project.
    if (option != kTxSideOnly && option != kRxSideOnly && option != kBothSides)
        FailLearning(LOG_ERROR, Through::Error,
                     prefix + "learning option " + std::to_string(option) + " is not 0, 1 or 2\n");
    CScriptable& project = framework::CProject::GetCurrentActiveInstance();
    auto* dataSet = dynamic_cast<core::CResultDataSet*>(
        framework::CScriptableCreator::Create(core::CResultDataSet::CLASS_ID, &project, true, true, 0));
    ValidateNullObject(dataSet, prefix + "result data set object is NULL", command);
    const auto makeQuery = [&]() {
        return dynamic_cast<core::CResultQuery*>(
            framework::CScriptableCreator::Create(core::CResultQuery::CLASS_ID, dataSet, true, true, 0));
    };
    core::CResultQuery* txQuery = makeQuery();
    core::CResultQuery* rxQuery = makeQuery();
    // A side that is not run counts as passed. With option 0, rxPassed stays true and the transmit
    // side alone decides the result.
    bool txPassed = true;
    bool rxPassed = true;
    try {
        SubscribeStreamBlockCounter(dataSet, txQuery, rxQuery);
        if (option != kRxSideOnly) {
            txPassed = StartL3StreamBlockLearningOnTxSide(port, txStreamBlocks, rate, count);
            UnSubscribeStreamBlockCounter(dataSet);
        }
        if (option != kTxSideOnly) {
            rxPassed = StartL3StreamBlockLearningOnRxSide(port, txStreamBlocks, rxPorts, createdStreamBlocks,
                                                          rxPortStreamBlocks, rate, count, createOnRx);
            UnSubscribeStreamBlockCounter(dataSet);
        }
    } catch (...) {
        // A failed run is not reported as passed, and no counter stays subscribed.
        CLearningCommon::Instance().SetCommandStatus(command->GetObjectHandle(), command->GetClassId(), false);
        // The status is set first, so it is recorded even if unsubscribing runs into trouble. The
        // bare throw then passes on the error that ended the run, not one from this cleanup.
        Quietly([&] { UnSubscribeStreamBlockCounter(dataSet); });
        throw;
    }
    // A side that returns false is reported through the status and the log only; nothing is raised
    // for it.
    const bool passed = txPassed && rxPassed;
    CLearningCommon::Instance().SetCommandStatus(command->GetObjectHandle(), command->GetClassId(), passed);
    if (passed)
        LogLearning(GetDevLogger(), LOG_INFO, Through::Text, "Verification on StreamBlock is successful");
    else
        LogLearning(GetDevLogger(), LOG_INFO, Through::Failed, "Verification on StreamBlock is not successful");
}

bool CLearningCommandHelper::StartL3StreamBlockLearningOnRxSide(core::CPort* port, StreamBlockSet& txStreamBlocks,
                                                                PortSet& rxPorts, StreamBlockSet& createdStreamBlocks,
                                                                PortStreamBlockSetMap& rxPortStreamBlocks,
                                                                unsigned int rate, unsigned int count,
                                                                bool createOnRx) {
    LogLearning(GetDevLogger(), LOG_INFO, Through::Text, kRestoreRoutine);
    // Shared by the normal and the failing way out. It captures by reference and so sees the ports
    // and blocks as they are when it runs, not as they were at the start.
    const auto putBack = [&]() {
        PutBackDurationModes(rxPorts);
        // With createOnRx false, the blocks came in with the caller's collections and stay there;
        // only the duration modes are put back.
        if (createOnRx) DropLearningBlocks(createdStreamBlocks, rxPortStreamBlocks);
    };
    try {
        if (createOnRx)
            CreateStreamBlockonRxSide(port, txStreamBlocks, rxPorts, createdStreamBlocks, rxPortStreamBlocks, rate,
                                      count);
        // Starts a generator on each port in the set, so ports the caller had already put there
        // are started too. The learning blocks must have been made and applied by now.
        for (core::CPort* rxPort : rxPorts) StartGeneratorOnPort(rxPort);
    } catch (...) {
        Quietly(putBack);
        throw;
    }
    // Not wrapped in Quietly, so after a good run a mode that cannot be put back is raised to the
    // caller.
    putBack();
    // There is no false result: a failure on this side leaves as an exception, which
    // DoVerification turns into a failed status.
    return true;
}

void CLearningCommandHelper::CreateStreamBlockonRxSide(core::CPort* port, StreamBlockSet& txStreamBlocks,
                                                       PortSet& rxPorts, StreamBlockSet& createdStreamBlocks,
                                                       PortStreamBlockSetMap& rxPortStreamBlocks, unsigned int rate,
                                                       unsigned int count) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, kCreateRoutine);
    ValidateNullObject(port, kRxSide + "port is NULL", nullptr);
    const RxOutputs outputs{rxPorts, createdStreamBlocks, rxPortStreamBlocks};
    // Taken before the first stream block is handled, so Restore can bring the collections back to
    // the state the caller passed in.
    RxOutputsSnapshot before(outputs);
    // Only the ports whose mode this call recorded. A failure must not put back modes recorded by
    // an earlier call that are still waiting for their own restore.
    PortSet recordedHere;
    try {
        RxLearningRun run{txStreamBlocks, outputs, {}, {}};
        for (CStreamBlock* streamBlock : txStreamBlocks) MakeRxLearningBlocks(streamBlock, run);
        for (core::CPort* rxPort : rxPorts) {
            l2l3::CGeneratorConfig& config =
                GetL3LearningGeneratorConfig(rxPort, kCreateRoutine, "Getting the GeneratorConfig");
            // The mode has to be read before it is changed below. emplace keeps an existing entry,
            // so if the port is already in bursts from an earlier call, the original mode stays
            // recorded and bursts does not replace it. The port enters recordedHere before the
            // change, so a failing SetDurationMode is covered as well.
            if (RecordedDurationModes().emplace(rxPort->GetObjectHandle(), config.GetDurationMode()).second)
                recordedHere.insert(rxPort);
            config.SetDurationMode(l2l3::CGeneratorConfig::DURATION_BURSTS);
        }
        // Covers the whole collection, so blocks the caller already had in it get this rate and
        // count too.
        for (CStreamBlock* block : createdStreamBlocks) SetL3LearningFrameSettings(*block, rate, count);
        LogLearning(GetDevLogger(), LOG_INFO, Through::Text, "Start l3 learning on Rx: Apply stream block to IL on ",
                    port->GetDisplayName());
        // Comes last because the blocks, their frame settings and the duration modes must all be
        // in place before they are applied.
        ApplyToIL();
    } catch (...) {
        Quietly([&] { PutBackDurationModes(recordedHere); });
        // The modes are put back first, using this call's own port set, so resetting the
        // collections here cannot hide a port from that step.
        before.Restore();
        throw;
    }
}

l2l3::CStreamBlock* CLearningCommandHelper::CreateStreamBlockOnRxPort(
    core::CPort* rxPort, l2l3::CStreamBlock* txStreamBlock, StreamBlockSet&, PortSet& rxPorts,
    StreamBlockSet& createdStreamBlocks, PortStreamBlockSetMap& rxPortStreamBlocks,
    RxStreamBlockByPort& rxStreamBlockByPort, bool reuseOnly) {
    LogLearning(GetDevLogger(), LOG_INFO, Through::Text, "CreateStreamBlockOnRxPort");
    const std::string prefix = "arp:Validate on CreateStreamBlockOnRxPort: ";
    ValidateNullObject(rxPort, prefix + "rxPort is NULL", nullptr);
    ValidateNullObject(txStreamBlock, prefix + "txStreamBlock is NULL", nullptr);
    std::string srcMac, dstMac, srcAddr, dstAddr, gateway;
    // Starts as IPv4, and the read below changes it only when it finds an IP header. An unbound
    // block without one therefore gets a learning frame with an IPv4 header and empty addresses.
    int ipVersion = kIpv4;
    bool bound = false;
    GetStreamBlockInfoFromXML(txStreamBlock, srcMac, dstMac, srcAddr, dstAddr, gateway, kL3LearningMode, &ipVersion,
                              bound);
    const auto found = rxStreamBlockByPort.find(rxPort);
    if (found != rxStreamBlockByPort.end()) {
        // One learning block serves several transmit blocks on the same port. A later one adds
        // only its modifiers; the addresses and frame length stay those of the first.
        CopyAndApplyModifierOnNewStreamBlock(txStreamBlock, found->second);
        return found->second;
    }
    // Null tells the caller that the port was met before but has no block. LearningBlockOn turns
    // that into an error, so a second block is never made for a port in one run.
    if (reuseOnly) return nullptr;
    // Deleted, with what was copied onto it, when an error leaves before it is entered.
    framework::CScriptableHolder<CStreamBlock> made(CreateStreamBlockWithXML(
        rxPort, dstMac, srcMac, dstAddr, srcAddr, gateway, kL3LearningMode, ipVersion, bound));
    made->SetFrameLengthMode(txStreamBlock->GetFrameLengthMode());
    made->SetFixedFrameLength(txStreamBlock->GetFixedFrameLength());
    // Done while the holder still owns the block, so an error in copying deletes the unfinished
    // block and no collection ever lists it.
    CopyAndApplyModifierOnNewStreamBlock(txStreamBlock, made.Get());
    // From here on the port's tree and the caller's collections keep track of the block, and
    // DropLearningBlocks or Restore marks it deleted.
    CStreamBlock& learning = *made.Release();
    EnterLearningBlock(learning, *rxPort, {rxPorts, createdStreamBlocks, rxPortStreamBlocks}, rxStreamBlockByPort);
    return &learning;
}

core::CPort* CLearningCommandHelper::GetSourcePortWithTrafficPath(std::vector<l2l3::StreamBlockTrafficPath> paths) {
    return PortOfFirstPath(paths, "GetSourcePortWithTrafficPath", &l2l3::StreamBlockTrafficPath::GetSrc);
}

// Takes the destination end of the first path only; later paths do not influence the port. An
// empty list raises instead of giving null.
core::CPort* CLearningCommandHelper::GetDestinationPortWithTrafficPath(
    std::vector<l2l3::StreamBlockTrafficPath> paths) {
    return PortOfFirstPath(paths, "GetDestinationPortWithTrafficPath", &l2l3::StreamBlockTrafficPath::GetDst);
}

}  // namespace zel::arp
