/*
 * Turns the handles a user chose into a map from transmit port to the stream blocks to learn for,
 * and decides whether a stream block's layers allow L2 learning or ARP/ND. Handles are resolved
 * one by one: a port adds its own blocks, a stream block adds those found for its port. What is
 * unsuitable is logged and skipped, while a broken handle or object ends the request with a text
 * in the error stream. The capability checks treat raw and bound blocks differently only in how
 * they list the layers; a single walk then judges both lists.
 */
#include "CLearningCommandHelper.h"

#include "InsertTraced.h"
#include "LearningPduFields.h"
#include "LearningCommonUtils.h"
#include "LogCall.h"

#include <core/CEthIIIf.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CNetworkInterface.h>
#include <core/CPhy.h>
#include <core/CPort.h>
#include <core/CVlanIf.h>
#include <core/CWimaxIf.h>
#include <framework/CHandleRegistry.h>
#include <framework/CMetaClass.h>
#include <framework/CZelSystem.h>
#include <framework/CollectionProperty.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/PduClasses.h>
#include <l2l3/PduScriptable.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zel::arp {
namespace {

using framework::CScriptable;
using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::RelationType;
using framework::ScriptableCast;
using framework::ScriptableVec;

constexpr RelationType kChildren{0, framework::PARENT_CHILD};
constexpr RelationType kSourceBinding{0, l2l3::CStreamBlock::RELATION_SOURCE_BINDING};
constexpr RelationType kStackedOn{0, core::CNetworkInterface::RELATION_STACKED_ON};
constexpr framework::ClassId kL2LearningPhyClasses[] = {0x0102A000, 0x01030000, 0x01031000};

constexpr LogToBoth<"content.learning.arp", "user.command"> Both;

// The protected checks of the helper, for the functions of this file.
struct Checks : CLearningCommandHelper {
    using CLearningCommandHelper::InsertPort;
    using CLearningCommandHelper::IsPortActivePhyL2LearningCapable;
    using CLearningCommandHelper::IsRawCustomStrmBlk;
};

template <typename T>
T* Find(std::uint32_t handle) {
    // Callers must test the result: null is how an unknown handle or an object of another class
    // shows up.
    return ScriptableCast<T>(framework::CHandleRegistry::Instance().Find(handle));
}

// ---- the transmit-port map

bool AddPortToTxMap(core::CPort& port, CLearningCommandHelper::PortStreamBlockSetMap& map, std::int32_t& inactive,
                    std::ostringstream& errors) {
    // The return value says whether to go on, not whether anything was added. A port that is
    // skipped still returns true, and false ends the whole request.
    const std::uint32_t handle = port.GetObjectHandle();
    if (!Checks::IsPortActivePhyL2LearningCapable(handle)) {
        Both(LOG_ERROR, "Unsuitable port active phy for L2 Learning - ignored, handle ", handle);
        return true;
    }
    ScriptableVec children;
    port.GetObjects(children, l2l3::CStreamBlock::CLASS_ID, kChildren);
    // A port without stream blocks gets no entry in the map.
    if (children.empty()) return true;
    // The entry is made before the blocks are judged, so a port whose blocks are all inactive or
    // raw custom ends up with an empty set. Code that reads the map has to expect that.
    CLearningCommandHelper::StreamBlockSet& chosen = Checks::InsertPort(map, &port)->second;
    for (CScriptable* child : children) {
        auto* streamBlock = ScriptableCast<l2l3::CStreamBlock>(child);
        if (!streamBlock) {
            errors << "Invalid stream block \n" << '\n';
            return false;
        }
        // Inactive is tested first, so an inactive raw custom block is only counted and causes no
        // log line of its own.
        if (!streamBlock->GetActive()) {
            ++inactive;
        } else if (Checks::IsRawCustomStrmBlk(streamBlock->GetObjectHandle())) {
            Both(LOG_INFO, "Cannot perform L2 Learning on raw custom streamblock - ignored, handle: ",
                 streamBlock->GetObjectHandle(), " on port ", port.GetDisplayName());
        } else {
            chosen.insert(streamBlock);
        }
    }
    return true;
}

bool AddPortStreamBlockToTxMap(l2l3::CStreamBlock& streamBlock, CLearningCommandHelper::PortStreamBlockSetMap& map,
                               std::int32_t& inactive, std::ostringstream& errors) {
    // The port is looked up for each block, and without one there is no key for the map, so this
    // ends the request.
    core::CPort* port = CLearningCommonUtils::GetStreamBlockParentPort(&streamBlock);
    if (!port) {
        errors << "Stream Block ( " << streamBlock.GetObjectHandle() << " ) has invalid parent port";
        return false;
    }
    if (!Checks::IsPortActivePhyL2LearningCapable(port->GetObjectHandle())) {
        Both(LOG_ERROR, "Unsuitable port active phy for L2 Learning - ignored, port handle: ", port->GetObjectHandle(),
             "stream block handle: ", streamBlock.GetObjectHandle());
    } else if (streamBlock.GetActive()) {
        // In contrast to AddPortToTxMap, the port is entered only once an active block is found.
        // The call is repeated for each further block of the port, so it relies on InsertPort
        // giving back the entry that is already there.
        Checks::InsertPort(map, port)->second.insert(&streamBlock);
    } else {
        ++inactive;
    }
    return true;
}

// Naming one block brings in the blocks that GetPortStreamBlocks lists for it, not just the block
// itself. They are collected in sets, so naming two blocks of one port does not enter a block
// twice.
bool AddStreamBlockToTxMap(l2l3::CStreamBlock& streamBlock, CLearningCommandHelper::PortStreamBlockSetMap& map,
                           std::int32_t& inactive, std::ostringstream& errors) {
    const std::uint32_t handle = streamBlock.GetObjectHandle();
    // A named block that is inactive or raw custom ends the work for this handle, and none of its
    // port's other blocks are added. The result is still true, so the next handle is taken.
    if (!streamBlock.GetActive()) {
        ++inactive;
        return true;
    }
    if (Checks::IsRawCustomStrmBlk(handle)) {
        Both(LOG_ERROR, "Cannot perform L2 Learning on raw custom streamblock - ignored, handle: ", handle);
        return true;
    }
    ScriptableVec portBlocks;
    CLearningCommonUtils::GetPortStreamBlocks(&streamBlock, portBlocks);
    for (CScriptable* object : portBlocks) {
        auto* portBlock = ScriptableCast<l2l3::CStreamBlock>(object);
        if (portBlock && !AddPortStreamBlockToTxMap(*portBlock, map, inactive, errors)) return false;
    }
    return true;
}

// ---- the capability checks

// The layers the checks look for, in the spelling of one kind of list.
template <typename Layer>
struct LayerNames {
    Layer wimax;
    Layer ethernet;
    // Empty for raw frames, whose VLAN tags sit inside the Ethernet II header and so do not appear
    // as headers of their own. The walk then skips its VLAN step.
    std::optional<Layer> vlan;
    Layer ipv4;
    Layer ipv6;
};

const LayerNames<std::string> kPduNames{"wimax:wimax", "ethernet:ethernetii", std::nullopt, "ipv4:ipv4", "ipv6:ipv6"};
const LayerNames<std::uint32_t> kInterfaceClasses{core::CWimaxIf::CLASS_ID, core::CEthIIIf::CLASS_ID,
                                                  core::CVlanIf::CLASS_ID, core::CIpv4If::CLASS_ID,
                                                  core::CIpv6If::CLASS_ID};

// Walks the layers from the one nearest the port: an optional WiMAX, then Ethernet II; for ARP/ND then
// any VLANs and an IP layer. Layers above the one that decides are not looked at.
template <typename Iterator, typename Layer>
bool IsLearningStack(Iterator at, Iterator end, const LayerNames<Layer>& names, bool needsIpLayer) {
    // Ethernet II, VLAN, VLAN, IPv4 passes both checks. Ethernet II alone passes for L2 learning
    // but not for ARP/ND, and a list starting with IPv4 fails both. Only one WiMAX layer is passed
    // over.
    if (at != end && *at == names.wimax) ++at;
    if (at == end || *at != names.ethernet) return false;
    if (!needsIpLayer) return true;
    ++at;
    while (names.vlan && at != end && *at == *names.vlan) ++at;
    // The list may end right after Ethernet II or the VLANs, so the end is tested before the layer
    // is read.
    return at != end && (*at == names.ipv4 || *at == names.ipv6);
}

// The class-id texts of the raw stream block's header children, in frame order.
std::vector<std::string> PduClassNames(const l2l3::CStreamBlock& streamBlock) {
    std::vector<std::string> names;
    for (const CScriptable* header : FrameHeaders(streamBlock)) names.push_back(PduClassIdText(*header));
    return names;
}

// An unknown handle answers false, the same as an unsuitable stack.
bool IsRawStackCapable(std::uint32_t handle, bool needsIpLayer) {
    const auto* streamBlock = Find<l2l3::CStreamBlock>(handle);
    if (!streamBlock) return false;
    const std::vector<std::string> names = PduClassNames(*streamBlock);
    return IsLearningStack(names.begin(), names.end(), kPduNames, needsIpLayer);
}

// The classes of the endpoint's interface stack, top first, without the layers the skip query passes
// over; empty for what is no network endpoint. A stack that loops back ends where it would repeat.
CLearningCommandHelper::InterfaceClassList StackClasses(const CScriptable* top) {
    // Follows the stacked-on relation downwards from the endpoint. An IPv4 interface over a VLAN
    // over Ethernet II gives the classes in just that order, so the checks read the list
    // backwards.
    CLearningCommandHelper::InterfaceClassList classes;
    std::set<const CScriptable*> walked;
    // Inserting into the set fails for a layer already walked, which is what ends a stack that
    // loops.
    for (const auto* layer = ScriptableCast<core::CNetworkEndpoint>(top); layer && walked.insert(layer).second;
         layer =
             ScriptableCast<core::CNetworkEndpoint>(layer->GetObject(core::CNetworkInterface::CLASS_ID, kStackedOn))) {
        // A layer to be skipped is left out of the list, but the walk still goes on through it to
        // the layers below.
        if (layer->GetSkipInStack() == 0) classes.push_back(layer->GetClassId());
    }
    return classes;
}

bool IsBoundStackCapable(std::uint32_t handle,
                         bool (*isCombinationCapable)(CLearningCommandHelper::InterfaceClassList)) {
    const auto* streamBlock = Find<l2l3::CStreamBlock>(handle);
    if (!streamBlock) return false;
    ScriptableVec sources;
    streamBlock->GetObjects(sources, 0, kSourceBinding);
    // Every source must qualify, so one unsuitable endpoint rules out the block. The test for an
    // empty list is needed because all_of is true for no elements, which would make a block
    // without sources capable.
    return !sources.empty() && std::all_of(sources.begin(), sources.end(), [&](const CScriptable* source) {
        return isCombinationCapable(StackClasses(source));
    });
}

// An unknown handle counts as not bound. The callers then take the raw check, which does not find
// the block either and answers false.
bool IsBound(std::uint32_t handle) {
    const auto* streamBlock = Find<l2l3::CStreamBlock>(handle);
    return streamBlock && !streamBlock->GetTrafficPaths().empty();
}

// The module of a header's class, the part of its name before the first colon.
std::string PduModule(const CScriptable& pdu) {
    const std::string& name = pdu.GetMetaClass().GetMetaInfo().name;
    // "ipv4:IPv4" gives "ipv4". A name without a colon is returned whole.
    return name.substr(0, name.find(':'));
}

}  // namespace

// Stops at the first handle that fails and returns false with the reason in errors. Entries added
// for earlier handles stay in the map, so it is complete only after a true result.
bool CLearningCommandHelper::GetPortStreamBlockSetMapOnTxSide(
    const framework::CollectionProperty<std::uint32_t>& handles, PortStreamBlockSetMap& map,
    std::ostringstream& errors) {
    // One counter runs through all the handles, so inactive blocks are reported in a single line
    // at the end. They do not make the call fail, and after an error the line is not written.
    std::int32_t inactive = 0;
    for (const std::uint32_t handle : handles.GetVector()) {
        CScriptable* object = framework::CHandleRegistry::Instance().Find(handle);
        if (!object) {
            errors << "L2 Learning: Invalid handle";
            return false;
        }
        bool taken = true;
        if (auto* port = ScriptableCast<core::CPort>(object)) {
            taken = AddPortToTxMap(*port, map, inactive, errors);
        } else if (auto* streamBlock = ScriptableCast<l2l3::CStreamBlock>(object)) {
            taken = AddStreamBlockToTxMap(*streamBlock, map, inactive, errors);
        } else {
            errors << "Invalid type of handle - Only support on Stream Block or Port,  hnd(" << handle << ")\n";
            return false;
        }
        if (!taken) return false;
    }
    if (inactive != 0)
        Log(GetUserLogger(), LOG_ERROR, "L2 learning: ", inactive,
            " inactive stream block(s) ignored for Start L2 Learning");
    return true;
}

CLearningCommandHelper::PortStreamBlockSetMap::iterator CLearningCommandHelper::InsertPort(PortStreamBlockSetMap& map,
                                                                                           core::CPort* port) {
    return InsertTraced(map, port, {}, "InsertPort");
}

CLearningCommandHelper::PortScriptableSetMap::iterator CLearningCommandHelper::InsertPortInPortScriptableSetMap(
    PortScriptableSetMap& map, core::CPort* port) {
    return InsertTraced(map, port, {}, "InsertPortInPortScriptableSetMap");
}

bool CLearningCommandHelper::IsPortActivePhyL2LearningCapable(std::uint32_t handle) {
    // In simulation mode every handle is accepted, even one that belongs to no port, because this
    // comes before the lookup.
    if (framework::CZelSystem::Instance().GetInSimulationMode()) return true;
    const auto* port = Find<core::CPort>(handle);
    if (!port) {
        Log(GetDevLogger(), LOG_DEBUG, "Cannot find object for port handle: ", handle);
        return false;
    }
    const core::CPhy* phy = port->GetCurrentActivePhy();
    if (!phy) {
        Log(GetDevLogger(), LOG_DEBUG, "Couldn't find ActivePhy for port hnd: ", port->GetObjectHandle());
        return false;
    }
    // One matching class is enough. IsTypeOf is asked rather than comparing the class id itself.
    return std::any_of(std::begin(kL2LearningPhyClasses), std::end(kL2LearningPhyClasses),
                       [&](framework::ClassId phyClass) { return phy->IsTypeOf(phyClass); });
}

bool CLearningCommandHelper::IsRawCustomStrmBlk(std::uint32_t handle) {
    const auto* streamBlock = Find<l2l3::CStreamBlock>(handle);
    // A bound block is never raw custom, and neither is an unknown handle.
    if (!streamBlock || !streamBlock->GetTrafficPaths().empty()) return false;
    ScriptableVec children;
    streamBlock->GetObjects(children, 0, kChildren);
    // A stream block can have children that are not headers, so the first child that is one is
    // searched for. It alone decides; later headers are not looked at.
    const auto firstPdu = std::find_if(children.begin(), children.end(), [](const CScriptable* child) {
        return dynamic_cast<const l2l3::PduScriptable*>(child) != nullptr;
    });
    if (firstPdu == children.end()) return false;
    // The definition is looked up by the module of the header's class. If the library has none,
    // the block counts as not custom.
    const common::PduDef* definition =
        common::XmlFrameBuilder::Instance().GetPduLib().FindPduDef(PduModule(**firstPdu));
    return definition && definition->custom;
}

// The kind of block decides the check: a bound one is judged by the interfaces of its source
// endpoints, a raw one by the headers in its frame.
bool CLearningCommandHelper::IsStrmBlkL2LearningCapable(std::uint32_t handle) {
    return IsBound(handle) ? IsBoundStrmBlkL2LearningCapable(handle) : IsRawStrmBlkL2LearningCapable(handle);
}

bool CLearningCommandHelper::IsStrmBlkArpNdCapable(std::uint32_t handle) {
    return IsBound(handle) ? IsBoundStrmBlkArpNdCapable(handle) : IsRawStrmBlkArpNdCapable(handle);
}

bool CLearningCommandHelper::IsRawStrmBlkL2LearningCapable(std::uint32_t handle) {
    return IsRawStackCapable(handle, false);
}

bool CLearningCommandHelper::IsRawStrmBlkArpNdCapable(std::uint32_t handle) { return IsRawStackCapable(handle, true); }

bool CLearningCommandHelper::IsBoundStrmBlkL2LearningCapable(std::uint32_t handle) {
    // The combination check is passed as a plain function pointer, so it must remain static and
    // keep taking its list by value.
    return IsBoundStackCapable(handle, &IsNICombinationL2LearningCapable);
}

bool CLearningCommandHelper::IsBoundStrmBlkArpNdCapable(std::uint32_t handle) {
    return IsBoundStackCapable(handle, &IsNICombinationArpNdCapable);
}

// The list comes top first, so the reverse iterators start at the layer nearest the port, as the
// walk expects. IPv4, VLAN, Ethernet II is read as Ethernet II, VLAN, IPv4.
bool CLearningCommandHelper::IsNICombinationL2LearningCapable(InterfaceClassList classes) {
    return IsLearningStack(classes.rbegin(), classes.rend(), kInterfaceClasses, false);
}

bool CLearningCommandHelper::IsNICombinationArpNdCapable(InterfaceClassList classes) {
    return IsLearningStack(classes.rbegin(), classes.rend(), kInterfaceClasses, true);
}

}  // namespace zel::arp
