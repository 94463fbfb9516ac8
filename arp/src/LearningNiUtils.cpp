/*
 * Works out what ARP/ND needs to know about an interface stack and writes its results back to the
 * IP layers. ExamineStack walks the stack once, feeding StackShape, and yields both whether the
 * stack is capable and which IP layer's gateway is to be resolved. CheckArpNdStart tests the
 * interface's settings and state and, when a start is possible, fills in the target address.
 * UpdateIpLayerState later stores the outcome, and a last group of methods formats tab-separated
 * cache lines. VisitIpLayer is the common way in, letting one piece of code serve IPv4 and IPv6.
 */
#include "LearningNiUtils.h"

#include <core/CEmulatedDevice.h>
#include <core/CEthIIIf.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CNetworkInterface.h>
#include <core/CVlanIf.h>
#include <core/CWimaxIf.h>
#include <framework/CHandleRegistry.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>

#include <algorithm>
#include <vector>

namespace zel::arp {

const common::CMacAddress CLearningNiUtils::m_zeroMac{common::CMacAddress::Bytes_t{}};
// The zero addresses are what CheckStart takes for a gateway that is not set. InvalidGateway
// returns them by reference, so they have to be lasting objects.
const common::CIpAddress CLearningNiUtils::m_zeroIp{std::uint32_t{0}};
const common::CIpv6Address CLearningNiUtils::m_zeroIp6{common::CIpv6Address::Bytes_t{}};

namespace {

using core::CIpv4If;
using core::CIpv6If;
using core::CNetworkInterface;

// For a cast straight to the IP layer's class: one cast, not two.
framework::CScriptable* FindObject(std::uint32_t handle) { return framework::CHandleRegistry::Instance().Find(handle); }

// Calls visit with the object as the IPv4 or the IPv6 layer it is; false, without a call, for any other
// object. The class test comes before the one cast, so an object of the other class costs none.
template <typename Object, typename Visit>
bool VisitIpLayer(Object* object, Visit visit) {
    // The visitor is compiled for both classes, so it may use only what both offer under the same
    // name. Where they differ, overloads such as WriteGatewayTarget and WriteGatewayLearningState
    // make the choice.
    if (auto* v4 = framework::ScriptableCast<CIpv4If>(object)) {
        visit(*v4);
        return true;
    }
    if (auto* v6 = framework::ScriptableCast<CIpv6If>(object)) {
        visit(*v6);
        return true;
    }
    return false;
}

bool IsOf(const CNetworkInterface& layer, framework::ClassId classId) { return layer.IsTypeOf(classId); }

bool IsIpLayer(const CNetworkInterface& layer) { return IsOf(layer, CIpv4If::CLASS_ID) || IsOf(layer, CIpv6If::CLASS_ID); }

// Tests the kind of layer and not its place; the order of the layers is judged by
// StackShape::Next.
bool IsLinkLayer(const CNetworkInterface& layer) {
    return IsOf(layer, core::CEthIIIf::CLASS_ID) || IsOf(layer, core::CVlanIf::CLASS_ID) ||
           IsOf(layer, core::CWimaxIf::CLASS_ID);
}

// Whether ARP/ND is to resolve the gateway of this IP layer: IPv6 never from a link-local address.
bool ResolveFlag(const CNetworkInterface& ipLayer) {
    if (const auto* v4 = framework::ScriptableCast<CIpv4If>(&ipLayer)) return v4->GetResolveGatewayMac();
    // A layer of neither class leaves v6 null and gives false. An IPv6 layer with a link-local
    // address gives false even when resolving is switched on.
    const auto* v6 = framework::ScriptableCast<CIpv6If>(&ipLayer);
    return v6 && v6->GetResolveGatewayMac() && !v6->GetAddress().IsLinkLocalAddr();
}

// What ARP/ND asks of a stack, taken from its layers top first in one walk: its lowest IP layer and
// the layers below that one.
class StackShape {
public:
    // Layers must be added top first. Every IP layer discards what was gathered before it, so in
    // the end only the layers under the lowest one count. For IPv6 over IPv4 over Ethernet, IPv6
    // is noted first, IPv4 replaces it and clears m_below, and Ethernet then moves the run to
    // ETHERNET.
    void Add(const CNetworkInterface& layer) {
        ++m_depth;
        if (IsIpLayer(layer)) {
            m_lowestIp = &layer;
            m_below = {};
            return;
        }
        m_below.linkLayersOnly = m_below.linkLayersOnly && IsLinkLayer(layer);
        m_below.run = Next(m_below.run, layer);
    }
    // ARP/ND runs over VLAN tags on Ethernet, itself on WiMAX or on the wire.
    bool IsArpNdCapable(bool resolve) const {
        // A run still at VLAN_TAGS is not enough: it means that nothing, or nothing but tags, lies
        // below the IP layer.
        return resolve && (m_below.run == Run::ETHERNET || m_below.run == Run::ETHERNET_ON_WIMAX);
    }
    // The lowest IP layer, when only link layers lie below it and the stack has more than it.
    const CNetworkInterface* FirstIpLayer(bool resolve) const {
        // Looser than IsArpNdCapable, as order does not matter here. IP over Ethernet over VLAN
        // ends in run OTHER and is not capable, yet its IP layer is returned, since only link
        // layers lie below. A lone IP layer has depth 1 and gives null.
        return resolve && m_depth >= 2 && m_below.linkLayersOnly ? m_lowestIp : nullptr;
    }
    const CNetworkInterface* LowestIpLayer() const { return m_lowestIp; }

private:
    // How far the layers below the IP layer are VLAN tags, then Ethernet, then WiMAX.
    enum class Run { VLAN_TAGS, ETHERNET, ETHERNET_ON_WIMAX, OTHER };
    // A small state machine over the layers below the IP layer. VLAN, VLAN, Ethernet, WiMAX passes
    // through VLAN_TAGS twice, then ETHERNET, then ETHERNET_ON_WIMAX. Tags are optional, because
    // VLAN_TAGS is also the starting state. OTHER is final: no case leads out of it, so one
    // misplaced layer decides the result until the next IP layer resets it.
    static Run Next(Run run, const CNetworkInterface& layer) {
        if (run == Run::VLAN_TAGS && IsOf(layer, core::CVlanIf::CLASS_ID)) return Run::VLAN_TAGS;
        if (run == Run::VLAN_TAGS && IsOf(layer, core::CEthIIIf::CLASS_ID)) return Run::ETHERNET;
        if (run == Run::ETHERNET && IsOf(layer, core::CWimaxIf::CLASS_ID)) return Run::ETHERNET_ON_WIMAX;
        return Run::OTHER;
    }

    // Held together so that Add can restart it with one assignment. A new value that describes the
    // layers below the IP layer belongs here; m_depth stays outside because it counts the whole
    // stack.
    struct Below {
        Run run = Run::VLAN_TAGS;
        bool linkLayersOnly = true;
    };
    // Points into the stack being walked and is valid only while those layers live; null until an
    // IP layer is met.
    const CNetworkInterface* m_lowestIp = nullptr;
    Below m_below;
    std::size_t m_depth = 0;
};

template <typename IpIf>
void SetGatewayMacKeepState(IpIf& ipIf, std::uint8_t state, const common::CMacAddress& mac) {
    // Read before the setters, which may change the object's state. Putting a clean layer back to
    // clean keeps a learned MAC from looking like a configuration change, while a layer that was
    // not clean is left so and its pending changes stay visible.
    const bool wasClean = ipIf.GetObjectState() == framework::CScriptable::STATE_CLEAN;
    ipIf.SetGatewayMac(mac);
    ipIf.SetGatewayMacResolveState(state);
    if (wasClean) ipIf.SetObjectState(framework::CScriptable::STATE_CLEAN);
}

template <typename IpIf>
bool IsResolved(const IpIf& ipIf) {
    return ipIf.GetGatewayMacResolveState() == IpIf::GATEWAY_MAC_RESOLVED;
}

// The overloads give CheckStart the zero address of the matching family, so that it can be written
// once for both.
const common::CIpAddress& InvalidGateway(const CIpv4If&) { return CLearningNiUtils::m_zeroIp; }
const common::CIpv6Address& InvalidGateway(const CIpv6If&) { return CLearningNiUtils::m_zeroIp6; }

// Kind and address are set together, because a reader such as GetIpAsStringFromTargetAddressType
// needs the kind to interpret the bytes.
void WriteGatewayTarget(const CIpv4If&, const common::CIpAddress& gateway, learning_1_bll::targetAddress_t& target) {
    target.kind = learning_1_bll::TARGET_IPV4;
    gateway.CopyTo(target.address);
}

void WriteGatewayTarget(const CIpv6If& v6, const common::CIpv6Address& gateway,
                        learning_1_bll::targetAddress_t& target) {
    target.kind = learning_1_bll::TARGET_IPV6;
    // With gateway learning on, the target is the unspecified address: the gateway is to be learned.
    (v6.GetEnableGatewayLearning() ? CLearningNiUtils::m_zeroIp6 : gateway).CopyTo(target.address);
}

template <typename IpIf>
void WriteGatewayTarget(const IpIf& ipIf, learning_1_bll::targetAddress_t& target) {
    // For callers that have not read the gateway yet. CheckArpNdStart passes on the one it has
    // tested where it can, so that the tested and the written address are the same.
    WriteGatewayTarget(ipIf, ipIf.GetGateway(), target);
}

using StartCheck = CLearningNiUtils::StartCheck;
using StartOutcome = CLearningNiUtils::StartOutcome;

// The checks in their order, the resolve state read once for two of them; writeTarget is given the
// gateway read for them when ARP/ND is to start.
template <typename IpIf, typename WriteTarget>
StartCheck CheckStart(const IpIf& ipIf, bool force, WriteTarget writeTarget) {
    // The order decides which reason is reported: a resolved interface whose gateway is zero is
    // refused for the gateway, not reported as done. The force flag lifts the last check alone, so
    // a resolution in progress refuses a forced start too.
    if (!ipIf.GetResolveGatewayMac()) return {StartOutcome::CANNOT_START, "ARP/ND is disabled on this interface"};
    const std::uint8_t state = ipIf.GetGatewayMacResolveState();
    if (state == IpIf::GATEWAY_MAC_RESOLVE_IN_PROGRESS)
        return {StartOutcome::CANNOT_START, "ARP/ND is currently in progress on this interface."};
    const auto gateway = ipIf.GetGateway();
    if (const auto& invalid = InvalidGateway(ipIf); gateway == invalid)
        return {StartOutcome::CANNOT_START, "Invalid Gateway address: " + invalid.ToString()};
    if (!force && state == IpIf::GATEWAY_MAC_RESOLVED)
        return {StartOutcome::NOT_REQUIRED, "ARP/ND is already done on this interface."};
    // Reached only when all checks pass; on every other path the caller's target keeps its old
    // content.
    writeTarget(gateway);
    return {StartOutcome::START, {}};
}

void WriteGatewayLearningState(CIpv4If& v4, std::uint8_t state) { v4.SetGatewayLearningState(state); }

void WriteGatewayLearningState(CIpv6If& v6, std::uint8_t state) {
    // Without gateway learning the state is dropped silently, and the callers still report
    // success. The IPv4 overload has no such condition.
    if (v6.GetEnableGatewayLearning()) v6.SetGatewayLearningState(state);
}

}  // namespace

common::CMacAddress CLearningNiUtils::IlToBllMac(const ifSetup_1_bll::MacAddress_t& mac) {
    return common::CMacAddress::FromBytes(mac.address);
}

CNetworkInterface* CLearningNiUtils::FindInterface(std::uint32_t handle) {
    framework::CScriptable* object = FindObject(handle);
    // Most interfaces looked up are IP layers: cast to their own class, no search of the class hierarchy.
    CNetworkInterface* interface = nullptr;
    // The lambda takes the base class, so either IP class converts to it without another cast.
    if (VisitIpLayer(object, [&interface](CNetworkInterface& ipLayer) { interface = &ipLayer; })) return interface;
    // Covers the other interface classes, and gives null for a null object or one that is not a
    // network interface.
    return dynamic_cast<CNetworkInterface*>(object);
}

std::string CLearningNiUtils::GetIpAsStringFromTargetAddressType(const learning_1_bll::targetAddress_t& target) {
    // Any kind other than TARGET_IPV4 is read as IPv6, which fits the two kinds that
    // WriteGatewayTarget writes. The target must have been filled in before.
    if (target.kind == learning_1_bll::TARGET_IPV4) return common::CIpAddress::FromBytes(target.address).ToString();
    return common::CIpv6Address::FromBytes(target.address).ToString();
}

CLearningNiUtils::StackRoles CLearningNiUtils::ExamineStack(const CNetworkInterface& interface) {
    StackShape shape;
    interface.ForEachLayer([&shape](const CNetworkInterface& layer) { shape.Add(layer); });
    // Only the lowest IP layer is asked, so the setting of an IP layer above it has no effect. The
    // null test must come first, for stacks without an IP layer.
    const bool resolve = shape.LowestIpLayer() && ResolveFlag(*shape.LowestIpLayer());
    const CNetworkInterface* ipLayer = shape.FirstIpLayer(resolve);
    // The first role is the handle of the interface passed in, the second that of the IP layer,
    // and 0 means no. IPv6 with handle 10 over IPv4 with handle 11 over Ethernet gives 10 and 11
    // when IPv4 has resolving on.
    return {shape.IsArpNdCapable(resolve) ? interface.GetObjectHandle() : 0, ipLayer ? ipLayer->GetObjectHandle() : 0};
}

CLearningNiUtils::StackRoles CLearningNiUtils::ExamineStack(std::uint32_t handle) {
    const CNetworkInterface* interface = FindInterface(handle);
    return interface ? ExamineStack(*interface) : StackRoles{};
}

// The answer is the interface's own handle, with 0 for not capable or null, so it serves both as a
// test and as a value.
std::uint32_t CLearningNiUtils::IsNiArpNdCapable(const CNetworkInterface* interface) {
    return interface ? ExamineStack(*interface).capable : 0;
}

std::uint32_t CLearningNiUtils::IsNiArpNdCapable(std::uint32_t handle) { return ExamineStack(handle).capable; }

std::uint32_t CLearningNiUtils::GetFirstIpInterfaceFromStack(const CNetworkInterface& interface) {
    // Walks the whole stack for one role; code that needs both calls ExamineStack once instead.
    return ExamineStack(interface).ipLayer;
}

// An object that is not an IP layer leaves the target as it was, and the caller is not told.
void CLearningNiUtils::GetGatewayAddress(std::uint32_t ipLayer, learning_1_bll::targetAddress_t& target) {
    VisitIpLayer(FindObject(ipLayer), [&](const auto& layer) { WriteGatewayTarget(layer, target); });
}

CLearningNiUtils::StartCheck CLearningNiUtils::CheckArpNdStart(const framework::CScriptable* interface,
                                                               std::uint32_t ipLayer, bool force,
                                                               learning_1_bll::targetAddress_t& target) {
    // This refusal without a reason is what an interface that is not an IP layer gets.
    StartCheck check{StartOutcome::CANNOT_START, {}};
    VisitIpLayer(interface, [&](const auto& ipIf) {
        check = CheckStart(ipIf, force, [&](const auto& gateway) {
            // The checks are made on the interface itself, but the target comes from its first IP
            // layer, which may lie lower: for IPv6 over IPv4 it is the IPv4 gateway. A caller that
            // knows that layer passes it in and saves the walk; 0 means that it is not known.
            const std::uint32_t layer = ipLayer != 0 ? ipLayer : GetFirstIpInterfaceFromStack(ipIf);
            // The interface is its own first IP layer in the common stacks: no second look-up then.
            if (layer == ipIf.GetObjectHandle())
                WriteGatewayTarget(ipIf, gateway, target);
            else
                GetGatewayAddress(layer, target);
        });
    });
    return check;
}

bool CLearningNiUtils::CanStartArpNd(const framework::CScriptable* interface, learning_1_bll::targetAddress_t& target,
                                     std::ostringstream* reasons, std::uint32_t ipLayer) {
    // Forced, so an interface that is already resolved may start again; whether that is needed is
    // the separate question of IsArpNdRequired.
    const StartCheck check = CheckArpNdStart(interface, ipLayer, true, target);
    if (reasons) *reasons << check.reason;
    return check.outcome == StartOutcome::START;
}

bool CLearningNiUtils::CanStartArpNd(std::uint32_t handle, learning_1_bll::targetAddress_t& target,
                                     std::ostringstream* reasons, std::uint32_t ipLayer) {
    return CanStartArpNd(FindObject(handle), target, reasons, ipLayer);
}

// Runs none of CheckStart's tests of progress or gateway, so true does not mean that ARP/ND could
// start.
bool CLearningNiUtils::GetTargetAddress(const CNetworkInterface* interface, learning_1_bll::targetAddress_t& target) {
    if (!interface || !IsIpLayer(*interface)) return false;
    GetGatewayAddress(GetFirstIpInterfaceFromStack(*interface), target);
    return true;
}

bool CLearningNiUtils::GetTargetAddress(std::uint32_t handle, learning_1_bll::targetAddress_t& target) {
    return GetTargetAddress(FindInterface(handle), target);
}

// An object that is not an IP layer counts as requiring ARP/ND, because resolved stays false. True
// therefore only says that nothing is resolved yet; CheckArpNdStart decides whether a start is
// possible.
bool CLearningNiUtils::IsArpNdRequired(const framework::CScriptable* interface, std::ostringstream* reasons) {
    bool resolved = false;
    VisitIpLayer(interface, [&](const auto& ipIf) { resolved = IsResolved(ipIf); });
    if (resolved && reasons) *reasons << "ARP/ND is already done on this interface.";
    return !resolved;
}

bool CLearningNiUtils::IsArpNdRequired(std::uint32_t handle, std::ostringstream* reasons) {
    return IsArpNdRequired(FindObject(handle), reasons);
}

std::uint32_t CLearningNiUtils::GetIpLayer(std::uint32_t handle) { return ExamineStack(handle).ipLayer; }

// Takes the handle of the stack's top interface and writes to its lowest IP layer. If that layer
// has resolving switched off, GetIpLayer gives 0 and nothing is written.
bool CLearningNiUtils::UpdateIfState(std::uint32_t handle, std::uint8_t resolveState, const common::CMacAddress& mac) {
    return UpdateIpLayerState(GetIpLayer(handle), resolveState, mac);
}

bool CLearningNiUtils::UpdateIpLayerState(std::uint32_t ipHandle, std::uint8_t resolveState,
                                          const common::CMacAddress& mac, std::optional<std::uint8_t> gatewayState) {
    // 0 is how ExamineStack says that there is no such layer, so it is answered without a registry
    // look-up.
    if (ipHandle == 0) return false;
    return VisitIpLayer(FindObject(ipHandle), [&](auto& ipLayer) {
        SetGatewayMacKeepState(ipLayer, resolveState, mac);
        // An absent gatewayState leaves the learning state as it is, which is different from
        // passing 0.
        if (gatewayState) WriteGatewayLearningState(ipLayer, *gatewayState);
    });
}

// Acts on the very object the handle names, unlike UpdateIfState, which first goes down to the
// lowest IP layer. The MAC is not used.
bool CLearningNiUtils::UpdateIfGatewayState(std::uint32_t handle, std::uint8_t state, const common::CMacAddress&) {
    return VisitIpLayer(FindObject(handle), [&](auto& ipIf) { WriteGatewayLearningState(ipIf, state); });
}

bool CLearningNiUtils::GenerateDevicePart(const CNetworkInterface* interface, std::string& line) {
    // Cleared before the checks, so that a reused string does not keep the text of an earlier call
    // when there is no device.
    line.clear();
    const auto* device = interface ? dynamic_cast<const core::CEmulatedDevice*>(interface->GetParent()) : nullptr;
    if (!device) return false;
    line = device->GetName() + "\t";
    return true;
}

bool CLearningNiUtils::GenerateArpCacheString(const CNetworkInterface* interface, std::string& line) {
    // The device name is already in the line when a later test fails, so callers must go by the
    // result and not by whether the line is empty.
    if (!GenerateDevicePart(interface, line)) return false;
    if (const auto* v4 = dynamic_cast<const CIpv4If*>(interface); v4 && v4->GetAddrResolveState() == 0) {
        FormatCacheEntry(line, v4->GetAddress().ToString(), v4->GetGateway().ToString(), v4->GetGatewayMac().ToString());
        return true;
    }
    if (const auto* v6 = dynamic_cast<const CIpv6If*>(interface); v6 && v6->GetAddrResolveState() == 0) {
        FormatCacheEntry(line, v6->GetAddress().ToString(), v6->GetGateway().ToString(), v6->GetGatewayMac().ToString());
        return true;
    }
    return false;
}

bool CLearningNiUtils::GenerateArpCacheString(const CNetworkInterface* interface, std::string& line,
                                              const std::string& first, const std::string& second,
                                              const std::string& third) {
    // The same conditions as the overload above, but the three columns are the caller's texts
    // instead of the interface's own values.
    if (!GenerateDevicePart(interface, line)) return false;
    const auto* v4 = dynamic_cast<const CIpv4If*>(interface);
    const auto* v6 = dynamic_cast<const CIpv6If*>(interface);
    // One passing family is enough; the interface is refused when neither cast yields a layer with
    // address resolve state 0.
    if (!(v4 && v4->GetAddrResolveState() == 0) && !(v6 && v6->GetAddrResolveState() == 0)) return false;
    FormatCacheEntry(line, first, second, third);
    return true;
}

bool CLearningNiUtils::GenerateArpCacheString(const l2l3::CStreamBlock* streamBlock, std::uint32_t index,
                                              const std::string& a, const std::string& b, const std::string& c,
                                              std::string& line) {
    line.clear();
    if (!streamBlock) return false;
    // No space follows the word Block: block 3 with index 0 becomes "Stream Block3:0" and a tab.
    line = "Stream Block" + std::to_string(streamBlock->GetStreamBlockIndex()) + ":" + std::to_string(index) + "\t";
    FormatCacheEntry(line, a, b, c);
    return true;
}

bool CLearningNiUtils::GenerateArpCacheString(const l2l3::CStreamBlock* streamBlock, std::uint32_t index,
                                              const std::string& a, const std::string& b, const std::string& c,
                                              const std::string&, std::string& line) {
    line.clear();
    if (!streamBlock) return false;
    // Labels the line by name instead of block index: a block named Web with index 2 becomes "Web
    // :2" and a tab. The unnamed string parameter is not read and merely sets this overload apart.
    line = streamBlock->GetName() + " :" + std::to_string(index) + "\t";
    FormatCacheEntry(line, a, b, c);
    return true;
}

void CLearningNiUtils::FormatCacheEntry(std::string& line, const std::string& first, const std::string& second,
                                        const std::string& third) {
    // Appends, so the label that the caller has put in the line stays in front. No line end is
    // added.
    line += first + "\t" + second + "\t" + third;
}

}  // namespace zel::arp
