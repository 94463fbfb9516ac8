// learning_1 requests written by hand, member by member, the way the plug-in is meant to write them, so
// that the endpoint is tested against the message form and not against a writer of our own.
#pragma once

#include <wynrpc/Message.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_scalar.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/CIpAddress.h"
#include "common/CMacAddress.h"

namespace zel::chassis::test {

// Members in order, then one prenamed struct.
class Fields {
public:
    // The type of the argument decides the type in the message, so callers spell out widths:
    // std::uint8_t{24} goes out as an 8-bit value, while a bare 24 would take the 32-bit branch.
    template <typename T>
    Fields& Add(std::string name, T value) {
        return Own(std::move(name), new wynrpc::Rv_simple<T, Kind<T>()>(value));
    }
    Fields& Text(std::string name, std::string value) { return Own(std::move(name), new wynrpc::Rv_string(value)); }
    // Takes ownership of the pointer. Names and values grow together, so index i means the same
    // member in both vectors, and the returned reference lets calls be chained in message order.
    Fields& Own(std::string name, wynrpc::Rv_value* value) {
        m_names.push_back(std::move(name));
        m_values.emplace_back(value);
        return *this;
    }
    // Can be used once per object: it releases the values, after which the vector holds null
    // pointers. The caller owns the result and usually passes it straight on to Own or Structs.
    wynrpc::Rv_prenamed_struct* Build() {
        auto* result = new wynrpc::Rv_prenamed_struct();
        // The names go in first, because the values are then placed by position and not by name.
        result->clear(m_names);
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            // From release on, the struct owns the value and the unique_ptr no longer deletes it.
            result->add_member_and_own(static_cast<int>(i), m_values[i].release());
        }
        return result;
    }

private:
    template <typename T>
    static constexpr wynrpc::RVV Kind() {
        // Signed and unsigned 16-bit values are kept apart, as a VLAN's IdStep is signed and its
        // VlanId is not. Types not named here end up as 32-bit unsigned.
        if constexpr (std::is_same_v<T, bool>) return wynrpc::RVV_BOOL;
        else if constexpr (std::is_same_v<T, std::uint8_t>) return wynrpc::RVV_UINT8;
        else if constexpr (std::is_same_v<T, std::uint16_t>) return wynrpc::RVV_UINT16;
        else if constexpr (std::is_same_v<T, std::int16_t>) return wynrpc::RVV_INT16;
        else return wynrpc::RVV_UINT32;
    }

    std::vector<std::string> m_names;
    std::vector<std::unique_ptr<wynrpc::Rv_value>> m_values;
};

// The element type follows T, so a byte vector and a 16-bit vector give differently typed arrays.
// An empty vector gives an empty array. The caller owns the result.
template <typename T>
wynrpc::Rv_array* List(const std::vector<T>& values) {
    auto* array = new wynrpc::Rv_array();
    for (T value : values) {
        array->add_member(value);
    }
    return array;
}

// Takes over every pointer passed in. Structs({}) is how a list without entries is written.
inline wynrpc::Rv_array* Structs(std::vector<wynrpc::Rv_value*> values) {
    auto* array = new wynrpc::Rv_array();
    for (wynrpc::Rv_value* value : values) {
        array->add_member_and_own(value);
    }
    return array;
}

inline wynrpc::Rv_prenamed_struct* Address(const std::uint8_t* bytes, std::size_t size) {
    return Fields().Own("address", List(std::vector<std::uint8_t>(bytes, bytes + size))).Build();
}
inline wynrpc::Rv_prenamed_struct* Address(const common::CIpAddress& ip) { return Address(ip.Data(), ip.Size()); }
inline wynrpc::Rv_prenamed_struct* Address(const common::CMacAddress& mac) { return Address(mac.Data(), mac.Size()); }

// The part that the IPv4, Ethernet and VLAN interfaces below all begin with. IsRange follows from
// the count: 1 gives false, 2 or more gives true.
inline wynrpc::Rv_prenamed_struct* Head(std::uint32_t totalCount) {
    Fields emulated;
    // NetworkEndpoint is written as a struct without members, not left out. The comparison yields
    // a bool, so IsRange goes out as a boolean.
    emulated.Own("NetworkEndpoint", Fields().Build()).Add("IsRange", totalCount > 1).Add("IsDirectlyConnected", false);
    return Fields()
        .Own("EmulatedIf", emulated.Build())
        .Add("IfCountPerLowerIf", std::uint32_t{1})
        .Add("IfRecycleCount", std::uint32_t{0})
        .Add("TotalCount", totalCount)
        .Add("BllHandle", std::uint32_t{0x1000})
        .Add("AffiliatedInterface", std::uint32_t{0})
        .Build();
}

inline wynrpc::Rv_prenamed_struct* Ipv4Interface(const common::CIpAddress& address, const common::CIpAddress& gateway) {
    return Fields()
        .Own("NetworkInterface", Head(1))
        .Own("Address", Address(address))
        .Own("AddrStep", Address(common::CIpAddress("0.0.0.1")))
        .Own("AddrStepMask", Address(common::CIpAddress("255.255.255.255")))
        .Add("SkipReserved", false)
        .Own("AddrList", Structs({}))
        .Add("AddrRepeatCount", std::uint32_t{0})
        .Add("PrefixLength", std::uint8_t{24})
        .Add("EnableGatewayLearning", true)
        .Own("Gateway", Address(gateway))
        .Own("GatewayStep", Address(common::CIpAddress("0.0.0.0")))
        .Add("GatewayRepeatCount", std::uint32_t{0})
        .Add("GatewayRecycleCount", std::uint32_t{0})
        .Own("GatewayList", Structs({}))
        .Own("GatewayMac", Address(common::CMacAddress()))
        .Add("Ttl", std::uint8_t{64})
        .Add("Tos", std::uint8_t{0})
        .Build();
}

// A single source MAC: the count in the head is 1, the repeat count is 0 and the list is empty, so
// the step has nothing to act on.
inline wynrpc::Rv_prenamed_struct* EthIIInterface(const common::CMacAddress& mac) {
    return Fields()
        .Own("NetworkInterface", Head(1))
        .Own("SourceMac", Address(mac))
        .Own("SrcMacStep", Address(common::CMacAddress("00:00:00:00:00:01")))
        .Own("SrcMacList", Structs({}))
        .Own("SrcMacStepMask", Address(common::CMacAddress("ff:ff:ff:ff:ff:ff")))
        .Add("SrcMacRepeatCount", std::uint32_t{0})
        .Build();
}

// The widths differ from member to member, so each literal carries its type. IdList is built from
// a typed empty vector because List needs an element type even with no elements.
inline wynrpc::Rv_prenamed_struct* VlanInterface(std::uint16_t id) {
    return Fields()
        .Own("NetworkInterface", Head(1))
        .Add("VlanId", id)
        .Add("IdStep", std::int16_t{0})
        .Own("IdList", List(std::vector<std::uint16_t>{}))
        .Add("IdRepeatCount", std::uint16_t{0})
        .Add("Priority", std::uint8_t{0})
        .Add("Cfi", std::uint8_t{0})
        .Add("Tpid", std::uint16_t{0x8100})
        .Build();
}

// The index picks an entry in the interface list of the given type. It is fixed at 0, so it suits
// stacks with at most one interface per type.
inline wynrpc::Rv_prenamed_struct* Descriptor(const char* type) {
    return Fields().Text("ifType", type).Add("indexInList", std::uint32_t{0}).Build();
}

// IPv4 over one VLAN over Ethernet.
inline wynrpc::Rv_prenamed_struct* Ipv4Stack(const common::CMacAddress& mac, std::uint16_t vlan,
                                             const common::CIpAddress& address, const common::CIpAddress& gateway) {
    Fields stack;
    // The descriptors run from the top layer down, and each points at entry 0 of its own list,
    // which is why the three lists below hold exactly one entry.
    stack.Own("ifDescriptors", Structs({Descriptor("IPv4"), Descriptor("VLAN"), Descriptor("ETHII")}))
        .Own("Ipv6InterfaceList", Structs({}))
        .Own("Ipv4InterfaceList", Structs({Ipv4Interface(address, gateway)}))
        .Own("EthIIInterfaceList", Structs({EthIIInterface(mac)}))
        .Own("VlanInterfaceList", Structs({VlanInterface(vlan)}));
    // Interface lists that the stack does not use are still present as empty arrays, so the struct
    // has its full set of members.
    for (const char* empty : {"MplsInterfaceList", "PppInterfaceList", "PppoeInterfaceList", "GreInterfaceList",
                              "HdlcInterfaceList", "WimaxInterfaceList", "L2tpv2InterfaceList", "ItagInterfaceList"}) {
        stack.Own(empty, Structs({}));
    }
    return stack.Build();
}

// Puts the service prefix before the name, so "start" would become "learning_1.start". The caller
// adds the parameters to the returned message.
inline wynrpc::Message Request(const std::string& name) {
    wynrpc::Message message;
    message.clear(1);
    message.set_msg_type(wynrpc::MSG_TYPE_REQUEST);
    message.set_request_name("learning_1." + name);
    return message;
}

inline wynrpc::Rv_prenamed_struct* Ipv4Target(std::uint32_t handle, const common::CIpAddress& target) {
    // Unlike the prenamed structs around it, this one names its member as it is added, and it
    // carries the IPv4 form of the address alone.
    auto* address = new wynrpc::Rv_struct();
    address->add_member_and_own("ipv4", Address(target));
    return Fields().Add("ifHandle", handle).Own("targetAddress", address).Build();
}

// Rate, burst, retries and timeout vary between tests; the other switches are fixed. Gateway
// duplicate detection and replying to requests are on, the rest are off.
inline wynrpc::Rv_prenamed_struct* ArpConfig(std::uint32_t ratePps, std::uint32_t maxBurst, std::uint8_t retries,
                                             std::uint32_t timeoutMs) {
    return Fields()
        .Add("ratePps", ratePps).Add("maxBurst", maxBurst).Add("cyclicAddressExpansion", false)
        .Add("dupGatewayDetection", true).Add("retryCount", retries).Add("retryTimeoutMsec", timeoutMs)
        .Add("replyReqs", true).Add("replyAllReqsUniqueMac", false).Add("uniqueMacPattern", std::uint16_t{0})
        .Add("allowGratuitousRequests", false).Add("allowUnsolicitedReplies", false)
        .Build();
}

// The neighbour discovery counterpart of ArpConfig. It has separate retry settings for router and
// neighbour solicitations, and the same retries and timeout go into both.
inline wynrpc::Rv_prenamed_struct* NdConfig(std::uint32_t ratePps, std::uint32_t maxBurst, std::uint8_t retries,
                                            std::uint32_t timeoutMs) {
    return Fields()
        .Add("ratePps", ratePps).Add("maxBurst", maxBurst).Add("cyclicAddressExpansion", false)
        .Add("dupGatewayDetection", true).Add("rsRetryCount", retries).Add("rsRetryTimeoutMsec", timeoutMs)
        .Add("nsRetryCount", retries).Add("nsRetryTimeoutMsec", timeoutMs).Add("replyReqs", true)
        .Add("replyAllReqsUniqueMac", false).Add("uniqueMacPattern", std::uint16_t{0})
        .Add("allowUnsolicitedReplies", false)
        .Build();
}

}  // namespace zel::chassis::test
