// The rules that decide, for one emulated network interface, whether ARP (IPv4) or Neighbor Discovery
// (IPv6) applies to it, whether it may start now, which gateway address it resolves, and how a result is
// written back; and the text lines of the ARP cache.
//
// The rules read a stack from its last layer (nearest the wire) towards its first; each walks it once,
// top first. Handles that do not resolve to a network interface give false, 0 or no change; nothing
// here logs.
#pragma once

#include "il/Learning1Types.h"

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <core/IfSetupTypes.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

namespace zel::core {
class CNetworkInterface;
}
namespace zel::framework {
class CScriptable;
}
namespace zel::l2l3 {
class CStreamBlock;
}

namespace zel::arp {

class CLearningNiUtils {
public:
    static const common::CMacAddress m_zeroMac;
    static const common::CIpAddress m_zeroIp;
    static const common::CIpv6Address m_zeroIp6;

    static common::CMacAddress IlToBllMac(const ifSetup_1_bll::MacAddress_t& mac);
    static std::string GetIpAsStringFromTargetAddressType(const learning_1_bll::targetAddress_t& target);

    // The network interface of the handle; null when it names none.
    static core::CNetworkInterface* FindInterface(std::uint32_t handle);
    // What an apply records of an interface, from one walk of its stack: its own handle when the stack
    // allows ARP/ND (else 0) and its first IP layer (as GetIpLayer).
    struct StackRoles {
        std::uint32_t capable = 0;
        std::uint32_t ipLayer = 0;
    };
    static StackRoles ExamineStack(const core::CNetworkInterface& interface);
    static StackRoles ExamineStack(std::uint32_t handle);
    // The interface's own handle when its stack allows ARP/ND, else 0.
    static std::uint32_t IsNiArpNdCapable(const core::CNetworkInterface* interface);
    static std::uint32_t IsNiArpNdCapable(std::uint32_t handle);
    // The gateway checks; on success the gateway target is written, otherwise it is left as it was.
    // Reasons are written only to a stream that is given. The target is that of ipLayer, the interface's
    // first IP layer found before (GetIpLayer); 0 finds it.
    static bool CanStartArpNd(const framework::CScriptable* interface, learning_1_bll::targetAddress_t& target,
                              std::ostringstream* reasons, std::uint32_t ipLayer = 0);
    static bool CanStartArpNd(std::uint32_t handle, learning_1_bll::targetAddress_t& target,
                              std::ostringstream* reasons, std::uint32_t ipLayer = 0);
    // What an ARP/ND start makes of an interface, each of its properties read once: it starts (the
    // target written as by CanStartArpNd), it cannot (CanStartArpNd's reason, empty for an object that
    // is no IP layer), or, unless forced, it is not required (IsArpNdRequired's reason).
    enum class StartOutcome { START, CANNOT_START, NOT_REQUIRED };
    struct StartCheck {
        StartOutcome outcome;
        std::string reason;
    };
    static StartCheck CheckArpNdStart(const framework::CScriptable* interface, std::uint32_t ipLayer, bool force,
                                      learning_1_bll::targetAddress_t& target);
    // The gateway target without the checks; true for IPv4 and IPv6 interfaces.
    static bool GetTargetAddress(const core::CNetworkInterface* interface, learning_1_bll::targetAddress_t& target);
    static bool GetTargetAddress(std::uint32_t handle, learning_1_bll::targetAddress_t& target);
    // False only when the gateway MAC of an IPv4 or IPv6 interface is resolved already.
    static bool IsArpNdRequired(const framework::CScriptable* interface, std::ostringstream* reasons);
    static bool IsArpNdRequired(std::uint32_t handle, std::ostringstream* reasons);

    // Writes gateway MAC and resolve state into the interface's first IP layer, keeping that layer
    // unchanged since the last apply when it was.
    static bool UpdateIfState(std::uint32_t handle, std::uint8_t resolveState, const common::CMacAddress& mac);
    // The same write into an IP layer found before (GetIpLayer), then, when given, the gateway learning
    // state into that same layer (as UpdateIfGatewayState): one look-up and one cast for both. True when
    // ipLayer is an IP layer and was written.
    static bool UpdateIpLayerState(std::uint32_t ipLayer, std::uint8_t resolveState, const common::CMacAddress& mac,
                                   std::optional<std::uint8_t> gatewayState = std::nullopt);
    // The handle of the interface's first IP layer, walking the stack from the wire; 0 when none qualifies.
    static std::uint32_t GetIpLayer(std::uint32_t handle);
    // Writes the gateway learning state (for IPv6 only when gateway learning is on); the MAC is not used.
    static bool UpdateIfGatewayState(std::uint32_t handle, std::uint8_t state, const common::CMacAddress& mac);

    // device name TAB address TAB gateway TAB gateway MAC, for a resolved IPv4 or IPv6 interface of an
    // emulated device; false otherwise (line then holds the device part at most).
    static bool GenerateArpCacheString(const core::CNetworkInterface* interface, std::string& line);
    // The same conditions, with the three texts given.
    static bool GenerateArpCacheString(const core::CNetworkInterface* interface, std::string& line,
                                       const std::string& first, const std::string& second,
                                       const std::string& third);

    // "Stream Block" + block index + ":" + index, then TAB a TAB b TAB c; false for no stream block.
    static bool GenerateArpCacheString(const l2l3::CStreamBlock* streamBlock, std::uint32_t index,
                                       const std::string& a, const std::string& b, const std::string& c,
                                       std::string& line);
    // name + " :" + index, then TAB a TAB b TAB c; d is not shown.
    static bool GenerateArpCacheString(const l2l3::CStreamBlock* streamBlock, std::uint32_t index,
                                       const std::string& a, const std::string& b, const std::string& c,
                                       const std::string& d, std::string& line);

private:
    static std::uint32_t GetFirstIpInterfaceFromStack(const core::CNetworkInterface& interface);
    static void GetGatewayAddress(std::uint32_t ipLayer, learning_1_bll::targetAddress_t& target);
    static bool GenerateDevicePart(const core::CNetworkInterface* interface, std::string& line);
    static void FormatCacheEntry(std::string& line, const std::string& first, const std::string& second,
                                 const std::string& third);
};

}  // namespace zel::arp
