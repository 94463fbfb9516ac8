// The writers of interface stacks: one stack as a prenamed struct of thirteen lists (the layers'
// descriptors, then one list per layer type), each per-type interface as a struct whose member 0 is the
// shared head. Each writer takes the struct to fill and the copy flag (passed on to every nested writer)
// and returns the struct. The stacks are never read back.
#pragma once

#include <core/IfSetupTypes.h>

#include <wynrpc/Message.h>
#include <wynrpc/Rv_enum.h>
#include <wynrpc/Rv_prenamed_struct.h>

#include <cstdint>
#include <vector>

// {IfType value, name}, ended by {0, nullptr}.
extern const wynrpc::Rvs_enum_pair g_ifTypeNames[];

using InterfaceStackList = std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t>;

// The body that learning_1.ConfigInterfaces and PortInterface_1.ConfigInterfaces share: "ifStackList";
// the caller sets the request name.
void WriteInterfaceStackList(wynrpc::Message& message, const InterfaceStackList& stacks, bool copy);
// The body of learning_1.UpdateInterfaces: "ifHandleList", then "ifStackList".
void WriteUpdateInterfacesBody(wynrpc::Message& message, const std::vector<std::uint32_t>& ilHandles,
                               const InterfaceStackList& stacks, bool copy);

using wynrpc::Rv_prenamed_struct;

Rv_prenamed_struct* WriteNetworkInterfaceStack(Rv_prenamed_struct* s, const IFSETUP_1_bll::NetworkInterfaceStack_t& stack,
                                               bool copy);
Rv_prenamed_struct* WriteIpv6Interface(Rv_prenamed_struct* s, const IFSETUP_1_bll::Ipv6Interface_t& layer, bool copy);
Rv_prenamed_struct* WriteIpv4Interface(Rv_prenamed_struct* s, const IFSETUP_1_bll::Ipv4Interface_t& layer, bool copy);
Rv_prenamed_struct* WriteEthIIInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::EthIIInterface_t& layer, bool copy);
Rv_prenamed_struct* WriteVlanInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::VlanInterface_t& layer, bool copy);
Rv_prenamed_struct* WriteMplsInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::MplsInterface_t& layer, bool copy);
Rv_prenamed_struct* WritePppInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::PppInterface_t& layer, bool copy);
Rv_prenamed_struct* WritePppoeInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::PppoeInterface_t& layer, bool copy);
Rv_prenamed_struct* WriteGreInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::GreInterface_t& layer, bool copy);
Rv_prenamed_struct* WriteHdlcInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::HdlcInterface_t& layer, bool copy);
Rv_prenamed_struct* WriteWimaxInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::WimaxInterface_t& layer, bool copy);
Rv_prenamed_struct* WriteL2tpv2Interface(Rv_prenamed_struct* s, const IFSETUP_1_bll::L2tpv2Interface_t& layer, bool copy);
Rv_prenamed_struct* WriteItagInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::ItagInterface_t& layer, bool copy);
Rv_prenamed_struct* WriteNetworkInterface(Rv_prenamed_struct* s, const IFSETUP_1_bll::NetworkInterface_t& head, bool copy);
Rv_prenamed_struct* WriteEmulatedIf(Rv_prenamed_struct* s, const IFSETUP_1_bll::EmulatedIf_t& value, bool copy);
