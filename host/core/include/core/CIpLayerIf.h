// The part that the IPv4 and IPv6 layers share: their address, gateway and the states of gateway
// resolution, read and written by ARP/ND learning. The property ids are the layer class's id plus a
// fixed index; only the gateway's and the gateway MAC's index differ between the two.
#pragma once

#include <core/CEmulatedIf.h>

#include <common/CMacAddress.h>

#include <cstdint>

namespace zel::core {

// Gives the IPv4 and IPv6 layers one set of property ids and typed accessors, with the address
// type, the class id and two indices as template arguments. Each accessor reads or writes one
// property of the object, so the template keeps no data members of its own. AppendToILStack and
// the meta class are left to the derived layer. CIpv4If and CIpv6If derive from separate
// instantiations whose nearest common base is CEmulatedIf, so code that handles both cannot reach
// these accessors through one pointer type.
template <typename AddressT, framework::ClassId ClassIdT, std::uint32_t GatewayIndex, std::uint32_t GatewayMacIndex>
class CIpLayerIf : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = ClassIdT;
    static constexpr framework::PropId PROP_ADDRESS = CLASS_ID + 1;
    static constexpr framework::PropId PROP_ADDR_STEP = CLASS_ID + 2;
    static constexpr framework::PropId PROP_ADDR_STEP_MASK = CLASS_ID + 3;
    static constexpr framework::PropId PROP_SKIP_RESERVED = CLASS_ID + 4;
    static constexpr framework::PropId PROP_ADDR_LIST = CLASS_ID + 5;
    static constexpr framework::PropId PROP_ADDR_REPEAT_COUNT = CLASS_ID + 6;
    static constexpr framework::PropId PROP_PREFIX_LENGTH = CLASS_ID + 7;
    static constexpr framework::PropId PROP_ENABLE_GATEWAY_LEARNING = CLASS_ID + 8;
    static constexpr framework::PropId PROP_RESOLVE_GATEWAY_MAC = CLASS_ID + 9;
    static constexpr framework::PropId PROP_GATEWAY_MAC_RESOLVE_STATE = CLASS_ID + 10;
    static constexpr framework::PropId PROP_ADDR_RESOLVE_STATE = CLASS_ID + 11;
    static constexpr framework::PropId PROP_GATEWAY_LEARNING_STATE = CLASS_ID + 12;
    // IPv4 passes 13, giving 0x0101600D, and IPv6 passes 14, giving 0x0101700E, since IPv6 uses 13
    // for its hop limit. A derived layer must keep its own indices off 1 to 12 and off the two it
    // passes in.
    static constexpr framework::PropId PROP_GATEWAY = CLASS_ID + GatewayIndex;
    static constexpr framework::PropId PROP_GATEWAY_MAC = CLASS_ID + GatewayMacIndex;

    // GatewayMacResolveState values.
    enum : std::uint8_t {
        // Resolved is 0, so a zeroed state reads as resolved; a layer still waiting for its
        // gateway's MAC address has to hold one of the other values.
        GATEWAY_MAC_RESOLVED = 0,
        GATEWAY_MAC_RESOLVE_NEEDED = 1,
        GATEWAY_MAC_RESOLVE_FAILED = 2,
        GATEWAY_MAC_RESOLVE_IN_PROGRESS = 3,
    };

    AddressT GetAddress() const { return GetValue<AddressT>(PROP_ADDRESS); }
    void SetAddress(const AddressT& address) { Set(PROP_ADDRESS, address); }
    AddressT GetGateway() const { return GetValue<AddressT>(PROP_GATEWAY); }
    void SetGateway(const AddressT& gateway) { Set(PROP_GATEWAY, gateway); }
    common::CMacAddress GetGatewayMac() const { return GetMac(PROP_GATEWAY_MAC); }
    // Sets the address property alone; the resolve state is a separate property, which the caller
    // sets through SetGatewayMacResolveState.
    void SetGatewayMac(const common::CMacAddress& mac) { Set(PROP_GATEWAY_MAC, mac); }
    std::uint8_t GetPrefixLength() const { return GetU8(PROP_PREFIX_LENGTH); }
    void SetPrefixLength(std::uint8_t length) { Set(PROP_PREFIX_LENGTH, length); }

    bool GetEnableGatewayLearning() const { return GetBool(PROP_ENABLE_GATEWAY_LEARNING); }
    void SetEnableGatewayLearning(bool enable) { Set(PROP_ENABLE_GATEWAY_LEARNING, enable); }
    bool GetResolveGatewayMac() const { return GetBool(PROP_RESOLVE_GATEWAY_MAC); }
    void SetResolveGatewayMac(bool resolve) { Set(PROP_RESOLVE_GATEWAY_MAC, resolve); }
    std::uint8_t GetGatewayMacResolveState() const { return GetU8(PROP_GATEWAY_MAC_RESOLVE_STATE); }
    void SetGatewayMacResolveState(std::uint8_t state) { Set(PROP_GATEWAY_MAC_RESOLVE_STATE, state); }
    std::uint8_t GetAddrResolveState() const { return GetU8(PROP_ADDR_RESOLVE_STATE); }
    void SetAddrResolveState(std::uint8_t state) { Set(PROP_ADDR_RESOLVE_STATE, state); }
    std::uint8_t GetGatewayLearningState() const { return GetU8(PROP_GATEWAY_LEARNING_STATE); }
    void SetGatewayLearningState(std::uint8_t state) { Set(PROP_GATEWAY_LEARNING_STATE, state); }

protected:
    CIpLayerIf() = default;
};

}  // namespace zel::core
